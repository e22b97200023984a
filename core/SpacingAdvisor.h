// The spacing advisor: the largest beam spacing at which the bent sheet still
// puts a target share of the light on the tube.
//
// Each spacing goes through the design's own rule (CalculateDesign makes the
// number of spans on a half odd) to give the beams; a solver hands back the
// bent sheet on those beams, and the ray trace measures it. The intercept need
// not fall steadily as the spacing grows, so every spacing of a grid is tried,
// from the largest down, until one meets the target. Every trial traces the
// same rays (the same seed), so that spacings are compared on equal terms; a
// quick trace screens each layout and a full one confirms the one advised.
#pragma once

#include "DesignCalc.h"
#include "RayTrace.h"

#include <QString>

#include <functional>
#include <vector>

// Solves the bent sheet held on beams at beamX (one half, from the centre
// beam at 0 to the edge beam, metres, as the design's beam rows give them)
// into *profile; false when it cannot.
using BentSheetSolver =
    std::function<bool(const std::vector<double>& beamX, SheetProfile* profile)>;

struct SpacingAdvisorInput {
    DesignInput design;    // the design; its own spacing text is replaced by each spacing tried
    RayTraceOptions trace; // tube, sun, optical error, seed and threads of every trace
    double target = 0.95;  // the share of the light the tube must catch
    // The grid of spacings, metres: every `step` from largestSpacing (0: the
    // half width, one span per half) down to smallestSpacing.
    double step = 0.001;
    double smallestSpacing = 0.001;
    double largestSpacing = 0.0;
    long long screeningRays = 32768; // per quick trace
    bool tryEdgeBeam = true;         // also look for one extra beam in the outer span
};

// One layout traced.
struct SpacingTrial {
    double spacing = 0.0;     // the spacing asked for, metres
    double spacingUsed = 0.0; // as the rule placed the beams, metres
    int beamCount = 0;        // beams on one half, centre and edge beams included
    double extraBeamX = 0.0;  // above zero: the extra beam's x, metres
    bool solved = false;      // false: no layout, no bent sheet or no trace
    double intercept = 0.0;   // the quick trace's share
    bool confirmed = false;   // a full trace checked it
    double confirmedIntercept = 0.0;
};

// One beam more in the outer span, where the free edge lets the sheet flatten
// most: reported when it meets the target with fewer beams than the advised
// spacing, or with as many beams and clearly more light.
struct EdgeBeamAdvice {
    bool helps = false;
    double spacing = 0.0;     // the spacing asked for, metres
    double spacingUsed = 0.0; // metres
    double beamX = 0.0;       // where the extra beam goes, metres from the centre line
    int beamCount = 0;        // beams on one half with the extra one
    RayTraceResult trace;     // the full trace of that layout
};

struct SpacingAdvice {
    enum class Status {
        Found,
        NotFound, // no spacing of the grid meets the target
        Refused,  // message says why
        Cancelled,
    };
    Status status = Status::Refused;
    QString message;

    double spacing = 0.0;     // the largest spacing of the grid meeting the target, metres
    double spacingUsed = 0.0; // as the rule placed the beams, metres
    int beamCount = 0;        // beams on one half, centre and edge beams included
    std::vector<double> beamX;
    RayTraceResult trace; // the full trace of the advised layout

    std::vector<SpacingTrial> trials; // every layout traced, in the order tried
    EdgeBeamAdvice edgeBeam;
};

// The beams the design's rule places for a spacing (metres): the x of its
// beam rows, and the spacing as used. False, with the design's reason, when
// the design does not compute or has no beams.
bool BeamLayoutForSpacing(const DesignInput& design, double spacing, std::vector<double>* beamX,
                          double* spacingUsed, QString* error = nullptr);

SpacingAdvice AdviseBeamSpacing(const SpacingAdvisorInput& input, const BentSheetSolver& solver,
                                const RayTraceControl* control = nullptr);
