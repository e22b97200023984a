// Build numbers for the workshop: trough depth, rim angle, arc length, receiver
// size and the beam marks on the flat sheet and on the rib, from the design in metres.
#pragma once

#include "DesignCalc.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The sun's half-angle as seen from the earth, milliradians.
inline constexpr double kSunHalfAngleMrad = 4.65;

// The largest rib depth and sheet thickness the build data take, metres:
// beyond them a value is a slip of the keyboard (a depth of 10^8 mm gave a
// drawing 100 km tall without a word), not a part a workshop makes.
inline constexpr double kMaxRibDepth = 10.0;
inline constexpr double kMaxSheetThickness = 0.1;

// What the build numbers are computed from. Lengths in metres.
struct WorkshopInput {
    double focalHeight = 0.0;      // f, focus above the vertex of y = x^2/(4f); must be above zero
    double halfWidth = 0.0;        // h, the curve runs from -h to h; the aperture is 2h
    double sheetWidth = 0.0;       // W, the flat sheet before bending
    std::vector<double> beamX;     // beam positions on one half, each from 0 to h
    double sheetThickness = 0.0;   // t, the rib carries the sheet's back face
    double ribDepth = 0.05;        // the rib's base line lies this far below the vertex
    double opticalErrorMrad = 0.0; // added to the sun's half-angle
};

// One beam; lengths in metres.
struct WorkshopBeam {
    double x = 0.0; // on the curve, from the axis
    double y = 0.0; // x^2/(4f), above the vertex
    // S(x), the beam's mark on the flat sheet from its centre line, and
    // W/2 - S(x) from the sheet's edge. The edge beam stands under the
    // sheet's edge, so its marks are W/2 and 0; a beam the walk's last
    // millimetre puts past the edge is marked at the edge too: no mark lies
    // off the sheet.
    double markFromCentre = 0.0;
    double markFromEdge = 0.0;
    double ribHeight = 0.0; // the cutting line above the rib's base line, straight above x
    // Where the beam's tick (along the normal at x) meets the cutting line,
    // from the axis, and the cutting line's height there; the sheet's
    // thickness moves it outwards from x.
    double tickX = 0.0;
    double tickHeight = 0.0;
};

// The build numbers. Lengths in metres, angles as named.
struct WorkshopData {
    WorkshopInput input;
    double aperture = 0.0;      // 2h
    double troughDepth = 0.0;   // d = h^2/(4f), the rim above the vertex
    double focusAboveRim = 0.0; // f - d; below zero when the focus lies below the rim
    double rimAngleDeg = 0.0;   // atan2(h, f - d); above 90 when the focus lies below the rim
    double rimDistance = 0.0;   // r = f + d, from the focus to the rim
    double arcLength = 0.0;     // 2 S(h), the length of the bent sheet's curve
    // Where the sheet's edge lands: the x with S(x) = W/2. The half width h
    // is where the design's walk stopped, at the first millimetre sample
    // past it, so the curve (and the table) end a little further out.
    double sheetEdgeX = 0.0;
    double curvePastEdge = 0.0;      // h - sheetEdgeX; below zero when the curve stops short
    double ribEndX = 0.0;            // the rib's end edge, from the axis
    double ribPastEdge = 0.0;        // ribEndX beyond where the sheet's edge rests on the rib
    double acceptanceMrad = 0.0;     // the sun's half-angle plus the optical error
    double receiverDiameter = 0.0;   // D = 2 r sin(acceptance): catches the whole sun from the rim
    double concentration = 0.0;      // aperture / (pi D)
    std::vector<WorkshopBeam> beams; // one per input.beamX where kept
    bool beamsKept = true;           // false: beams is empty; WorkshopBeamAt makes them
};

// Whether the build numbers keep every beam's numbers (the window's tables)
// or only check them, to make them again one at a time where they are read
// (a report of a million beams, which need not stand in memory at once).
enum class WorkshopBeams { Kept, MadeWhenRead };

// Why the input cannot give build data, or the empty text when it can.
QString CheckWorkshopInput(const WorkshopInput& input);

// The workshop input of a calculated design: its focal height, half width,
// sheet width and beams (the first mostBeams of them), with the three
// workshop inputs (lengths in metres, the optical error in milliradians).
WorkshopInput WorkshopInputOf(const DesignResult& result, double sheetThickness, double ribDepth,
                              double opticalErrorMrad, size_t mostBeams = SIZE_MAX);

// Computes the build numbers. Returns false, with the reason in *error when
// given, for an input that CheckWorkshopInput refuses or a result that would
// not be finite; *out is then unchanged.
bool ComputeWorkshopData(const WorkshopInput& input, WorkshopData* out, QString* error = nullptr,
                         WorkshopBeams beams = WorkshopBeams::Kept);

// Beam i (of data.input.beamX) of computed build numbers, kept or made
// again: the same numbers either way.
WorkshopBeam WorkshopBeamAt(const WorkshopData& data, size_t i);
size_t WorkshopBeamCount(const WorkshopData& data);

// One shown build number: a stable key (for reports), the label, the value
// text with the decimal comma and the unit ("" for a plain ratio).
struct WorkshopTextRow {
    QString key;
    QString label;
    QString value;
    QString unit;
};

// A length given in metres in the display unit, with the unit's
// LengthDecimals; never "-0,00".
QString WorkshopLengthText(long double metres, Unit unit);

// The inputs and the build numbers, one row each, in the display unit; angles
// in degrees with two decimals, milliradians with two, the ratio with one.
std::vector<WorkshopTextRow> WorkshopNumberTexts(const WorkshopData& data, Unit unit);

// The beam table's column titles with their unit, e.g. "x [mm]".
QStringList WorkshopBeamHeaders(Unit unit);

// The texts of one beam's row, numbered from 1 at the centre: number, x, y,
// mark from the centre line, mark from the edge, rib height at x, tick x,
// rib height at the tick; lengths as WorkshopLengthText.
QStringList WorkshopBeamRowTexts(const WorkshopBeam& beam, int number, Unit unit);

// The text of one column of that row (0 the number, 1 x, ... 7 the rib height
// at the tick); empty for a column beyond them.
QString WorkshopBeamCellText(const WorkshopBeam& beam, int number, int column, Unit unit);

// One row per beam, as WorkshopBeamRowTexts.
std::vector<QStringList> WorkshopBeamTexts(const WorkshopData& data, Unit unit);

// One line on where the sheet's edge lands and how far the curve and the rib
// run past it, in the display unit.
QString WorkshopEdgeText(const WorkshopData& data, Unit unit);
