// The workshop inputs of a design ([Build] in a design file, the Build tab's
// fields): one reading of their texts for the file, the window and the
// command line.
#pragma once

#include "Unit.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

struct DesignResult;
struct WorkshopInput;

// The texts: lengths in the design's unit, the optical error in
// milliradians. An empty tube diameter means the design's default.
struct BuildInputTexts {
    QString sheetThickness;
    QString ribDepth;
    QString opticalError;
    QString tubeDiameter;
};

// The numbers of the texts, in the same units.
struct BuildInputValues {
    double sheetThickness = 0.0;
    double ribDepth = 0.0;
    double opticalErrorMrad = 0.0;
    std::optional<double> tubeDiameter; // none: the design's default
};

struct BuildInputsRead {
    enum class Status {
        Read,       // values holds every number
        NotANumber, // field's text is not a number
        TooLarge,   // field's number lies beyond the largest allowed
    };
    Status status = Status::Read;
    QString field; // "sheet thickness", "rib depth", "optical error" or "tube diameter"
    QString text;  // the text of field
    BuildInputValues values;

    // "the sheet thickness 'abc' is not a valid floating point value" or
    // "the rib depth '1e300' is too large"; empty when read.
    QString reason() const;
};

// Reads the four texts in the order above and stops at the first that is no
// number or whose magnitude exceeds largest.
BuildInputsRead ReadBuildInputs(const BuildInputTexts& texts,
                                double largest = std::numeric_limits<double>::infinity());

// The workshop input of a calculated design with these values of the unit,
// with its first mostBeams beams.
WorkshopInput WorkshopInputOf(const DesignResult& result, const BuildInputValues& values, Unit unit,
                              size_t mostBeams = SIZE_MAX);
