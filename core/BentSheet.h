// The bent sheet: the shape a flat elastic reflector sheet really takes when it
// is fastened to the beams, against the parabola it is meant to follow.
//
// The sheet is an inextensible strip of constant bending stiffness, pinned at
// each beam's mark (it passes through the beam's point on the parabola and may
// turn there), with the marked length of parabola arc between neighbouring
// beams, held at its edge where it lands on the parabola, free of bending
// moment at the edge and symmetric about the centre line. Between pins it is
// an elastica; tangent and bending moment are continuous across every pin.
// Without gravity the shape does not depend on stiffness or material.
#pragma once

#include "SheetProfile.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// The edge is held where it lands on the parabola, at x_e with S(x_e) = W/2.
// The design calculation puts its last beam at its half width, up to a
// millimetre sample beyond x_e (and on the largest sheets up to 5e-5 of x_e
// short of it): a last beam within 1 mm + 1e-4 x_e of x_e is taken as the
// edge beam and any other beam at or beyond x_e, where there is no sheet,
// is left out. A beam further beyond is
// refused; without a beam near the edge the edge is held all the same.
// Without a beam at 0 the centre line is held by symmetry alone.
struct BentSheetInput {
    double focalHeight = 0.0;  // f of y = x^2/(4f), metres
    double sheetWidth = 0.0;   // W, the flat sheet, metres
    std::vector<double> beamX; // one half, increasing from 0, metres, as the design's beam rows
};

// Lets a caller run the model off the window's thread.
struct BentSheetControl {
    std::atomic<bool>* cancel = nullptr;  // set to true to stop; the result is then Cancelled
    std::function<void(double)> progress; // called with 0 .. 1 on the solving thread
    // Nearly straight spans are solved in closed form as beam-columns; true
    // integrates them like every other span (slower, and not for a million
    // beams; to check the one by the other).
    bool integrateEverySpan = false;
    // The large arrays hinted for huge pages (LargeArrays.h): one solve of a
    // million beams takes a fifth less time. Not where solves follow one
    // another on other threads while the user works (the window's
    // analyses): the kernel's compaction behind the hints then slowed the
    // window's own work threefold.
    bool hugePageHints = false;
};

// A beam's fastening point on the sheet. Metres.
struct BentSheetPin {
    double x = 0; // on the parabola, from the centre line
    double y = 0; // x^2/(4f)
    double s = 0; // the mark on the flat sheet from its centre line: S(x)
};

// One point of the deviation curve. Metres.
struct BentSheetDeviationPoint {
    double x = 0;         // across the trough, from the centre line
    double deviation = 0; // along the parabola's normal, positive towards the focus
};

struct BentSheetResult {
    enum class Status {
        Solved,    // everything below is set
        NoBeams,   // nothing holds the sheet, so the model does not apply; message says so
        Refused,   // the input cannot be modelled; message says why
        Cancelled, // stopped through BentSheetControl::cancel
    };
    Status status = Status::Refused;
    QString message; // one line, for every status but Solved

    long double edgeX = 0;          // x_e where the sheet's edge lands: S(x_e) = W/2
    std::vector<BentSheetPin> pins; // from the centre out; the last is the edge

    // The half sheet from the centre line to the edge: every pin is a point
    // and the points lie close enough that a linear interpolation in s
    // between neighbours stays within 0.25 um per metre of sheet width of the
    // computed curve and within 1 urad of its angle (SheetProfileAt's cubic
    // Hermite one, far closer). The computed curve itself lies within about
    // 1e-9 of the sheet width of the model's exact solution.
    SheetProfile profile;
    // Per profile point: the curvature (1/m, positive bending towards the
    // focus), the distance from the parabola along its normal (metres,
    // positive towards the focus) and the slope error, the angle between the
    // sheet's normal and the parabola's normal at the foot of that normal
    // (radians, positive when the sheet's tangent is turned anticlockwise).
    std::vector<double> curvature;
    std::vector<double> deviation;
    std::vector<double> slopeError;

    double maxDeviation = 0;      // largest |deviation|, metres
    double maxDeviationX = 0;     // where it is, metres
    double maxSlopeErrorMrad = 0; // largest |slope error|
    double maxSlopeErrorX = 0;    // where it is, metres
    double rmsSlopeErrorMrad = 0; // root mean square over the aperture, uniform in x
    int iterations = 0;           // Newton steps of the solve
};

// Solves the bent sheet. Throws nothing of its own; an input it cannot
// model gives Refused with the reason, and so does a design it cannot solve
// within a bounded amount of work (so far only troughs with rim angles
// beyond about 150 degrees and one or two spans a half). Time and memory
// grow linearly with the beams.
BentSheetResult SolveBentSheet(const BentSheetInput& input,
                               const BentSheetControl* control = nullptr);

// The deviation across the half aperture for a plot, from the centre out:
// the profile's points and, between them, the peaks of the deviation's cubic
// Hermite interpolation (with its rate, the sine of the slope error), which
// show where points are sparse. With maxPoints of 2 or more and more points
// than that, they are thinned to the smallest and largest deviation of each
// of maxPoints / 2 equal stretches of x, so no peak is lost.
std::vector<BentSheetDeviationPoint> BentSheetDeviationCurve(const BentSheetResult& result,
                                                             int maxPoints = 0);

// The profile at arc length s from the centre line by cubic Hermite
// interpolation of x and y with the tangent angles, and the angle of that
// interpolation's tangent; s outside the profile is clamped to its ends.
// The profile must not be empty.
ProfilePoint SheetProfileAt(const SheetProfile& profile, long double s);
