// The design calculation behind "OK": aperture, beams, table rows and plot range.
#pragma once

#include "CurveTypes.h"
#include "Unit.h"

#include <QString>

#include <vector>

struct DesignInput {
    double sheetWidth = 0.0; // the stored design value, display unit
    QString focalHeightText; // the field texts as shown, display unit
    QString beamSpacingText;
    Unit unit = Unit::Millimetres;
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
    float sheetWidth = 0;
    float focalHeight = 0;
    float beamSpacing = 0; // as used for the beams, after any adjustment
    float coefficient = 0; // a of y = a * x * x, 1 / (4 * focalHeight)
    float halfWidth = 0;   // x of the sheet edge
    int chunkCount = 0;    // chunks of kSamplesPerChunk samples in curve
    int beamCount = 0;     // 0 when there is no beam list

    // Aperture in the display unit and its field text.
    double apertureWidth = 0.0;
    QString apertureWidthText;

    // Adjusted spacing in the display unit, when the count was made odd.
    bool spacingAdjusted = false;
    double adjustedSpacing = 0.0;
    QString adjustedSpacingText;

    bool hasBeams = false; // false: the beam table keeps its old rows
    std::vector<TableRow> beamRows;
    std::vector<TableRow> curveRows;

    // What the plot draws: the range of the coordinate system and the curve.
    int xMin = 0, xMax = 0, yMin = 0, yMax = 0, step = 1;
    float labelScale = 1.0f;
    std::vector<CurvePoint> curve; // all chunks * 1000 samples
};

// What the search for the sheet edge gives: the sampled curve of chunkCount
// chunks, the coefficient and the half width, metres.
struct CurveSearch {
    bool found = false; // false: more than kMaxChunks chunks would be needed
    std::vector<CurvePoint> points;
    float coefficient = 0;
    float halfWidth = 0;
    int chunkCount = 0;
};

// Samples chunk after chunk until the walk from the vertex reaches half the
// sheet width, keeping the samples and the walk of the chunks before.
// focalHeight must be finite and not zero.
CurveSearch SearchCurve(float sheetWidth, float focalHeight);

using CurveSearchFunction = CurveSearch (*)(float sheetWidth, float focalHeight);

// Degrees of the slope dy / dx as every table row holds it: the long-double
// arctangent of the quotient, converted to degrees and rounded to float.
// NaN when dy / dx is NaN.
float AngleOfSlopeReference(double dy, double dx);

// The same float, bit for bit, mostly from the double arctangent: only when
// that lies too close to a rounding boundary between floats does it take the
// long-double way.
float AngleOfSlope(double dy, double dx);

// The angle in degrees of the curve y = coefficient * x * x at x, taken
// towards the sample 0.001 m further out, all in long double: what each row's
// angle must equal.
float SlopeAngleReference(float coefficient, float x);

// Runs the calculation. Pure: reads only its input. Tests and benchmarks may
// pass another search that must give the same curve.
DesignResult CalculateDesign(const DesignInput& input, CurveSearchFunction search = SearchCurve);
