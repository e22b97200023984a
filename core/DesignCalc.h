// The design calculation behind "OK": aperture, beams, table rows and plot range.
#pragma once

#include "CurveTypes.h"

#include <QString>

#include <vector>

struct DesignInput {
    double reflectorWidth = 0.0;  // the stored design value, display unit
    QString focalPointHeightText; // the field texts as shown, display unit
    QString samplingText;
    int unitIndex = 0; // 1 = metres, anything else millimetres
};

// The sample step, the 32-bit float nearest 0.001 m.
inline constexpr float kSampleStep = 0.001f;
inline constexpr int kSamplesPerChunk = 1000;
// Bounds that keep the work finite (see DesignCalc.cpp for why these values).
inline constexpr int kMaxChunks = 1024;
inline constexpr int kMaxBeams = 1000000;

struct DesignResult {
    enum class Status {
        Done,            // everything below is set
        NothingToDo,     // sheet width or focal height is zero: change nothing
        ConversionError, // a field text is not a number: show message, change nothing
        Refused,         // the input is outside what can be computed: show message
    };
    Status status = Status::NothingToDo;
    QString message; // for ConversionError and Refused

    // Working values in metres.
    float W = 0, f = 0, s = 0, a = 0, h = 0;
    int chunks = 0;    // k
    int beamCount = 0; // n, 0 when there is no beam list

    // Aperture in the display unit and its field text.
    double parabolaWidth = 0.0;
    QString parabolaWidthText;

    // Adjusted spacing in the display unit, when the count was made odd.
    bool samplingAdjusted = false;
    double sampling = 0.0;
    QString samplingText;

    bool hasBeams = false; // false: the beam table keeps its old rows
    std::vector<TableRow> beamRows;
    std::vector<TableRow> curveRows;

    // What the plot draws: the range of the coordinate system and the curve.
    int xMin = 0, xMax = 0, yMin = 0, yMax = 0, step = 1;
    float labelScale = 1.0f;
    std::vector<CurvePoint> curve; // all chunks * 1000 samples
};

// Runs the calculation. Pure: reads only its input.
DesignResult CalculateDesign(const DesignInput& input);
