// The bent sheet and the light on the tube for a calculated design: the one
// place that turns a design into the bent-sheet model's input and the ray
// trace's options, so that the report, `vardelo optics`, the build sheet and
// the window show the same numbers.
#pragma once

#include "BentSheet.h"
#include "DesignCalc.h"
#include "DesignFile.h"
#include "RayTrace.h"
#include "SpacingAdvisor.h"
#include "SunShape.h"
#include "WorkshopData.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The bent sheet of a design's beams.
struct SheetAnalysis {
    // Solved, or the model's status with its one-line message (no beams,
    // refused, cancelled).
    BentSheetResult sheet;
    bool solved() const { return sheet.status == BentSheetResult::Status::Solved; }
};

// The model's input for a calculated design (status Done): its focal height,
// sheet width and beam rows, metres. A design whose beam table is not set
// (hasBeams false) has no beams.
BentSheetInput BentSheetInputOf(const DesignResult& result);

// Solves the bent sheet of a calculated design.
SheetAnalysis AnalyseBentSheet(const DesignResult& result,
                               const BentSheetControl* control = nullptr);

// The surfaces to trace.
enum class OpticsSurfaces {
    Both,
    Ideal, // the parabola alone: no bent sheet, no spacing advice
    Bent,  // the bent sheet alone (with the spacing advice)
};

// What the optics are asked for. Lengths in metres.
struct OpticsRequest {
    // The tube; none: DefaultTubeDiameter of the design's smallest receiver
    // diameter (with the optical error, as the Build tab shows it).
    std::optional<double> tubeDiameter;
    double opticalErrorMrad = 0.0; // the Build input
    SunShape sun;
    double target = 0.95; // the share the spacing advice asks of the tube
    OpticsSurfaces surfaces = OpticsSurfaces::Both;
    // Above zero: exactly this many rays per trace (whole blocks); zero: as
    // many as the 95 % confidence half-width of 0,1 percentage point needs
    // (RayTraceOptions::confidenceHalfWidth), at most RayTraceOptions::maxRays.
    long long rays = 0;
    bool advise = true; // run the spacing advisor on the bent sheet
    int threads = 0;    // 0: one per core
    int curvePoints = 101;
};

// The request a design file makes: its tube diameter and optical error.
OpticsRequest OpticsRequestOf(const DesignFileRead& read);

struct OpticsAnalysis {
    enum class Status {
        Done,      // every surface asked for was traced, or says below why not
        Refused,   // message says why (the tube, the sun, the optical error, the design)
        Cancelled, // stopped through the control
    };
    Status status = Status::Refused;
    QString message;

    double tubeDiameter = 0.0;     // the tube traced, metres
    bool tubeIsDefault = false;    // no tube was chosen: the default
    double smallestDiameter = 0.0; // the design's smallest receiver diameter, metres
    double edgeX = 0.0;            // x_e, the half width both surfaces are traced to
    double opticalErrorMrad = 0.0;
    SunShape sun;
    double target = 0.95;

    bool idealTraced = false;
    RayTraceResult ideal;
    bool bentTraced = false;
    RayTraceResult bent;
    QString bentMessage; // when the bent sheet was asked for but not traced: why

    bool advised = false; // the advisor ran; advice holds its result
    SpacingAdvice advice;
};

// A bent-sheet solver for the spacing advisor on the design's sheet.
BentSheetSolver BentSheetSolverFor(const DesignResult& result, std::atomic<bool>* cancel = nullptr);

// Traces the ideal parabola and the bent sheet of the design (input and its
// calculated result) as asked, and advises the beam spacing; sheet is the
// design's bent sheet when already solved (null: solved here when needed).
// Progress runs from 0 to 1 over the whole analysis on the calling thread;
// the traces use every core. The same design and request give the same
// numbers on every run.
OpticsAnalysis AnalyseOptics(const DesignInput& input, const DesignResult& result,
                             const SheetAnalysis* sheet, const OpticsRequest& request,
                             const RayTraceControl* control = nullptr);

// The bent sheet's numbers as the Build tab, the report and the build sheet
// show them (key, label, value, unit): the largest distance from the
// parabola (to the micrometre) and where, the largest slope error and where,
// the root mean square slope error (mrad, two decimals). A sheet the model
// does not apply to gives one row "bentSheet" with the model's message.
std::vector<WorkshopTextRow> BentSheetNumberTexts(const SheetAnalysis& sheet, Unit unit);

// A length for a sentence: millimetres with one decimal, metres with four,
// trailing zeros dropped ("91,8 mm", "22 mm", "0,14 m").
QString ShortLengthText(double metres, Unit unit);

// The advisor's line: "Beams every 91,8 mm: 99,4 % on a 22 mm tube. The
// widest spacing that keeps 95 %: 140 mm, 5 beams a half." with the design's
// spacing as used (metres), and, when
// one more beam near the edge does more for the light, a sentence naming its
// position. Empty when the bent sheet was not asked for.
QString SpacingAdviceText(const OpticsAnalysis& optics, double designSpacing, Unit unit);

// The optics' numbers (key, label, value, unit): the tube, the sun, the
// intercept of each surface traced with its rays and confidence, the tube
// diameters for 90, 95 and 99 %, the geometric concentration, the tube's
// shadow, and the advisor's line. For an analysis that is Done.
std::vector<WorkshopTextRow> OpticsNumberTexts(const OpticsAnalysis& optics, double designSpacing,
                                               Unit unit);

// The name of the sun shape as the texts give it: "disc", "Buie (CSR 0,05)", "point".
QString SunShapeText(const SunShape& sun);
