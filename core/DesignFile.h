// Design files: the unit and the three input texts of a design, kept in a
// profile (INI) file under [General], [Material] and [Parabolar].
#pragma once

#include "BuildInputs.h"
#include "DesignCalc.h"

#include <QString>

#include <optional>

// What a design file holds. The texts are the fields as shown, in the unit,
// with the decimal comma; the file keeps the unit as its number (0 mm, 1 m).
struct DesignFileData {
    int typeIndex = 0; // 0 = "Metric", the only scaling type
    Unit unit = Unit::Millimetres;
    QString sheetWidthText;
    QString beamSpacingText;
    QString focalHeightText;
    // The workshop inputs under [Build]: sheet thickness and rib depth in the
    // unit, the optical error in milliradians. An empty text is the default.
    QString sheetThicknessText;
    QString ribDepthText;
    QString opticalErrorText;
    // The receiver tube's diameter in the unit. Empty: none chosen, so the
    // smallest receiver diameter rounded up to a whole millimetre is traced
    // (DefaultTubeDiameter in core/RayTrace.h).
    QString tubeDiameterText;
};

// The defaults of the workshop inputs: no thickness, a rib 50 mm deep below
// the vertex, no optical error.
inline constexpr double kDefaultRibDepthMetres = 0.05;
// Their texts in the unit, as the fields show them.
QString DefaultSheetThicknessText(Unit unit);
QString DefaultRibDepthText(Unit unit);
QString DefaultOpticalErrorText();

struct DesignFileRead {
    enum class Status {
        Read,            // data and the three numbers are set
        Missing,         // no file at the path
        FileError,       // the file cannot be read or is not a design file
        ConversionError, // a length text is not a number
    };
    Status status = Status::Missing;
    QString message; // for every status but Read
    DesignFileData data;
    // The three lengths of the texts, in the file's unit.
    double sheetWidth = 0.0;
    double beamSpacing = 0.0;
    double focalHeight = 0.0;
    // The workshop inputs (defaults where the file has none): lengths in the
    // file's unit, the optical error in milliradians, the tube diameter when
    // the file chooses one.
    BuildInputValues build;
};

// Reads the file at path once and checks all of it: a "Type" other than 0 or
// a "Unit" other than 0 or 1 is a FileError, a text that is not a number a
// ConversionError. Missing keys read as 0 and the empty text.
DesignFileRead ReadDesignFile(const QString& path);

// Writes the seven keys (VersionMajor and VersionMinor 1, Type, Unit and the
// three texts) into the file at path in one replacement, keeping every other
// line of an existing file. The [Build] keys are written only when an input
// differs from its default or the file has them already, so that a design
// without workshop inputs keeps its ten lines. TubeDiameter, whose default
// depends on the design, is written only when a diameter is chosen, or
// (empty, meaning the default again) when the file has the key already.
// Returns false, with a one-line message naming the
// file in *error when given, if the file was not changed.
bool WriteDesignFile(const QString& path, const DesignFileData& data, QString* error = nullptr);

// The calculation's input for a design read from a file, as the window has
// it after opening that file: the stored width, the texts of the spacing and
// the focal height, the file's unit.
DesignInput DesignInputOf(const DesignFileRead& read);
