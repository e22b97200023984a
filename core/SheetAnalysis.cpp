/*
 * Turns a calculated design into the bent-sheet model's input and the ray trace's options, and
 * runs the optics as a chain of stages. AnalyseOptics checks the request, chooses the tube from
 * the workshop receiver diameter, then traces the ideal parabola, the bent sheet and the spacing
 * advisor in that order, each taking its stretch of one progress bar from StageProgress. A stage
 * that stops writes status and message into the shared OpticsAnalysis and returns false, so the
 * caller returns the analysis as it stands. The remaining functions turn a finished analysis into
 * rows and sentences in the design's unit.
 */
#include "SheetAnalysis.h"

#include "DesignValues.h"
#include "NumText.h"
#include "Parabola.h"
#include "WorkshopData.h"

#include <algorithm>
#include <cmath>

namespace {

// The advisor's grid: every millimetre, or on half widths beyond a metre a
// thousand spacings, so that a large trough costs no more than a metre-sized one.
constexpr double kAdvisorStep = 0.001;
constexpr double kAdvisorSpacings = 1000.0;

// The key is read as Latin-1 and the label as UTF-8; value and unit pass through unchanged.
WorkshopTextRow row(const char* key, const char* label, const QString& value,
                    const QString& unit = QString())
{
    return {QString::fromLatin1(key), QString::fromUtf8(label), value, unit};
}

// A small length to the micrometre: three decimals of millimetres, six of metres.
QString fineLengthText(double metres, Unit unit)
{
    return FormatFixed(FromMetres(metres, unit), unit == Unit::Metres ? 6 : 3);
}

QString percentText(double share, int decimals)
{
    // The multiplication is done in long double before rounding, e.g. a share of 0.9512 at one
    // decimal is 95.12 before FormatFixed rounds it.
    return FormatFixed(share * 100.0L, decimals);
}

// A tube diameter that catches a share, or "none" when no tube does.
QString catchingText(double metres, Unit unit)
{
    // A non-finite diameter means no tube in the trace's range caught that share.
    return std::isfinite(metres) ? WorkshopLengthText(metres, unit) : QStringLiteral("none");
}

// Stops the analysis with status and message; false, so that a stage can
// return it.
bool stop(OpticsAnalysis& analysis, OpticsAnalysis::Status status, const QString& message)
{
    analysis.status = status;
    analysis.message = message;
    return false;
}

bool stopCancelled(OpticsAnalysis& analysis)
{
    return stop(analysis, OpticsAnalysis::Status::Cancelled,
                QStringLiteral("The ray trace was cancelled."));
}

// Why the request cannot be analysed, empty when it can.
QString requestProblem(const DesignResult& result, const OpticsRequest& request)
{
    if (result.status != DesignResult::Status::Done)
        return QStringLiteral("The design must be calculated first.");
    // The target must lie strictly inside (0, 1), so 0 and 1 themselves are refused as well as NaN
    // and infinities.
    if (!std::isfinite(request.target) || !(request.target > 0) || !(request.target < 1))
        return QStringLiteral("The target share must lie between 0 and 100 %.");
    // Zero passes: it asks the trace to choose its own ray count from the confidence it must
    // reach.
    if (request.rays < 0)
        return QStringLiteral("The number of rays must be above zero.");
    return QString();
}

// The smallest receiver diameter as the Build tab shows it (the rib and
// the sheet thickness do not enter it) and the tube to trace: the one
// asked for, else the default for that diameter. The reason when the
// receiver cannot be computed.
QString chooseTube(const DesignResult& result, const OpticsRequest& request,
                   OpticsAnalysis& analysis)
{
    // The smallest receiver diameter as the Build tab shows it; the rib, the
    // sheet thickness and the beams (a million of them, the report's time) do
    // not enter it.
    WorkshopData workshop;
    QString problem;
    if (!ComputeWorkshopData(
            WorkshopInputOf(result, 0.0, kDefaultRibDepthMetres, request.opticalErrorMrad, 0),
            &workshop, &problem))
        return problem;
    analysis.smallestDiameter = workshop.receiverDiameter;
    // When chooseTube fails it returns before these fields are set, so a refused analysis keeps
    // their defaults.
    analysis.tubeIsDefault = !request.tubeDiameter.has_value();
    analysis.tubeDiameter =
        request.tubeDiameter ? *request.tubeDiameter : DefaultTubeDiameter(workshop);
    return QString();
}

// Reads the tube from the analysis, so it must run after chooseTube has filled tubeDiameter.
RayTraceOptions traceOptions(const OpticsAnalysis& analysis, const OpticsRequest& request)
{
    RayTraceOptions options;
    options.tubeDiameter = analysis.tubeDiameter;
    options.sun = request.sun;
    options.opticalErrorMrad = request.opticalErrorMrad;
    options.fixedRays = request.rays;
    options.threads = request.threads;
    options.curvePoints = request.curvePoints;
    return options;
}

// Shares the progress out among the stages, each by its share of the total.
class StageProgress {
public:
    // total is the sum of all stage shares; AnalyseOptics always asks for at least the ideal or
    // the bent surface, so it is never zero there.
    StageProgress(const RayTraceControl* control, double total) : control_(control), total_(total)
    {
    }

    // The next stage's control: the cancel flag and its stretch of the progress.
    RayTraceControl stage(double share)
    {
        RayTraceControl stageControl;
        stageControl.cancel = control_ ? control_->cancel : nullptr;
        if (control_ && control_->progress) {
            // With shares 1, 1 and 8 (total 10) the stages map to 0–0.1, 0.1–0.2 and 0.2–1; a
            // value of 0.5 from the advisor reports 0.2 + 0.8 × 0.5 = 0.6.
            const double start = done_ / total_, width = share / total_;
            // The lambda keeps the caller's control pointer, so that control must outlive every
            // stage control handed out.
            stageControl.progress = [start, width, control = control_](double value) {
                control->progress(std::clamp(start + width * value, 0.0, 1.0));
            };
        }
        // done_ advances even without a progress callback, keeping later stages' starts right.
        done_ += share;
        return stageControl;
    }

private:
    const RayTraceControl* control_;
    double total_;
    double done_ = 0.0;
};

// What the stages of the analysis share.
struct OpticsStages {
    // Every member is a reference into AnalyseOptics' locals, so an OpticsStages lives only for
    // that call.
    const DesignInput& input;
    const DesignResult& result;
    const OpticsRequest& request;
    const RayTraceOptions& options;
    StageProgress& progress;
    std::atomic<bool>* cancel;
};

// The ideal parabola traced; false when stopped.
bool traceIdeal(const OpticsStages& run, double share, OpticsAnalysis& analysis)
{
    // The stage is claimed before the trace so that its progress starts where the previous stage
    // ended.
    const RayTraceControl stageControl = run.progress.stage(share);
    analysis.ideal =
        TraceIdealTrough(run.result.focalHeight, analysis.edgeX, run.options, &stageControl);
    if (analysis.ideal.status == RayTraceResult::Status::Refused)
        return stop(analysis, OpticsAnalysis::Status::Refused, analysis.ideal.message);
    if (analysis.ideal.status == RayTraceResult::Status::Cancelled)
        return stopCancelled(analysis);
    analysis.idealTraced = true;
    return true;
}

// The bent sheet, solved unless given, traced; false when stopped. A sheet
// that cannot be solved leaves its reason instead.
bool traceBent(const OpticsStages& run, double share, const SheetAnalysis* sheet,
               OpticsAnalysis& analysis)
{
    // solved lives for the whole function so that sheet may point at it after the branch.
    SheetAnalysis solved;
    if (!sheet) {
        BentSheetControl sheetControl;
        sheetControl.cancel = run.cancel;
        solved = AnalyseBentSheet(run.result, &sheetControl);
        sheet = &solved;
    }
    // The flag is checked even for a sheet passed in, so a cancel during an earlier stage stops
    // here.
    if (sheet->sheet.status == BentSheetResult::Status::Cancelled ||
        (run.cancel && run.cancel->load()))
        return stopCancelled(analysis);
    // The stage is claimed before the solvability check so its share of the progress is used up
    // either way and the advisor's stretch still starts in the right place.
    const RayTraceControl stageControl = run.progress.stage(share);
    // An unsolvable sheet is not a stop: bentTraced stays false, bentMessage carries the reason,
    // and the advisor still runs.
    if (!sheet->solved()) {
        analysis.bentMessage = sheet->sheet.message;
        return true;
    }
    analysis.bent =
        TraceSheetProfile(run.result.focalHeight, sheet->sheet.profile, run.options, &stageControl);
    if (analysis.bent.status == RayTraceResult::Status::Refused)
        return stop(analysis, OpticsAnalysis::Status::Refused, analysis.bent.message);
    if (analysis.bent.status == RayTraceResult::Status::Cancelled)
        return stopCancelled(analysis);
    analysis.bentTraced = true;
    return true;
}

// The widest beam spacing whose bent sheet reaches the target; false when
// stopped.
bool adviseSpacing(const OpticsStages& run, double share, OpticsAnalysis& analysis)
{
    const RayTraceControl stageControl = run.progress.stage(share);
    // Set before the early return so that SpacingAdviceText shows the NotFound message too.
    analysis.advised = true;
    SpacingAdvice& advice = analysis.advice;
    const double target = run.request.target;
    // Uses the upper end of the ideal trace's confidence interval: intercept 0.93 with half-width
    // 0.001 against target 0.95 gives 0.931 < 0.95, so the advisor is skipped. A run without the
    // ideal trace always goes to the advisor.
    if (analysis.idealTraced &&
        analysis.ideal.intercept + analysis.ideal.interceptHalfWidth < target) {
        // The bent sheet does no better than the parabola: no spacing can.
        advice.status = SpacingAdvice::Status::NotFound;
        advice.message = QStringLiteral("Even the ideal parabola puts only %1 % on this tube: no "
                                        "beam spacing reaches %2 %.")
                             .arg(FormatFixed(analysis.ideal.intercept * 100.0, 1),
                                  FormatFixed(target * 100.0, 1));
        return true;
    }
    SpacingAdvisorInput in;
    in.design = run.input;
    in.trace = run.options;
    in.target = target;
    // The step is the half width over 1000 rounded up to a whole millimetre, never below 1 mm: a
    // half width of 2.5 m gives ceil(2.5) × 0.001 = 3 mm, one of 0.8 m gives 1 mm.
    in.step =
        std::max(kAdvisorStep,
                 std::ceil(run.result.halfWidth / kAdvisorSpacings / kAdvisorStep) * kAdvisorStep);
    in.smallestSpacing = in.step;
    // The solver carries the same cancel flag, so the advisor's many solves stop with the run.
    advice = AdviseBeamSpacing(in, BentSheetSolverFor(run.result, run.cancel), &stageControl);
    if (advice.status == SpacingAdvice::Status::Cancelled)
        return stopCancelled(analysis);
    return true;
}

} // namespace

BentSheetInput BentSheetInputOf(const DesignResult& result)
{
    BentSheetInput input;
    input.focalHeight = result.focalHeight;
    input.sheetWidth = result.sheetWidth;
    // Without a beam table beamX stays empty and the model reports that there are no beams.
    if (result.hasBeams) {
        input.beamX.reserve(result.beamRows.size());
        for (const TableRow& row : result.beamRows)
            input.beamX.push_back(row.x);
    }
    return input;
}

SheetAnalysis AnalyseBentSheet(const DesignResult& result, const BentSheetControl* control)
{
    SheetAnalysis analysis;
    analysis.sheet = SolveBentSheet(BentSheetInputOf(result), control);
    return analysis;
}

OpticsRequest OpticsRequestOf(const DesignFileRead& read)
{
    OpticsRequest request;
    // The file's tube diameter is in the file's unit; it is converted to metres and narrowed to
    // double.
    if (read.build.tubeDiameter)
        request.tubeDiameter =
            static_cast<double>(ToMetres(*read.build.tubeDiameter, read.data.unit));
    request.opticalErrorMrad = read.build.opticalErrorMrad;
    return request;
}

BentSheetSolver BentSheetSolverFor(const DesignResult& result, std::atomic<bool>* cancel)
{
    // Focal height and width are copied into the lambda, so the solver does not refer to result
    // once it is gone.
    const double focalHeight = result.focalHeight;
    const double sheetWidth = result.sheetWidth;
    return
        [focalHeight, sheetWidth, cancel](const std::vector<double>& beamX, SheetProfile* profile) {
            BentSheetInput input;
            input.focalHeight = focalHeight;
            input.sheetWidth = sheetWidth;
            input.beamX = beamX;
            BentSheetControl control;
            control.cancel = cancel;
            // A control is passed only when there is a cancel flag to carry.
            BentSheetResult sheet = SolveBentSheet(input, cancel ? &control : nullptr);
            // Any status other than Solved, cancelled included, yields false and leaves *profile
            // untouched.
            if (sheet.status != BentSheetResult::Status::Solved)
                return false;
            *profile = std::move(sheet.profile);
            return true;
        };
}

OpticsAnalysis AnalyseOptics(const DesignInput& input, const DesignResult& result,
                             const SheetAnalysis* sheet, const OpticsRequest& request,
                             const RayTraceControl* control)
{
    OpticsAnalysis analysis;
    // Copied before any check so that even a refused analysis reports what was asked for.
    analysis.opticalErrorMrad = request.opticalErrorMrad;
    analysis.sun = request.sun;
    analysis.target = request.target;
    const QString refusal = requestProblem(result, request);
    if (!refusal.isEmpty()) {
        stop(analysis, OpticsAnalysis::Status::Refused, refusal);
        return analysis;
    }
    const QString problem = chooseTube(result, request, analysis);
    if (!problem.isEmpty()) {
        stop(analysis, OpticsAnalysis::Status::Refused, problem);
        return analysis;
    }
    // The half width at which the parabola's arc length from the vertex is half the sheet width,
    // computed in long double; both surfaces are traced out to this x.
    analysis.edgeX = static_cast<double>(
        Parabola(result.focalHeight).xAtArcLength(static_cast<long double>(result.sheetWidth) / 2));
    const RayTraceOptions options = traceOptions(analysis, request);

    const bool ideal = request.surfaces != OpticsSurfaces::Bent;
    const bool bent = request.surfaces != OpticsSurfaces::Ideal;
    const bool advise = bent && request.advise;
    // Shares of the progress: the advisor traces far more than the two surfaces.
    const double idealShare = ideal ? 1.0 : 0.0;
    const double bentShare = bent ? 1.0 : 0.0;
    // The advisor's weight of 8 against 1 per surface gives it 80 % of the bar when all three run.
    const double adviseShare = advise ? 8.0 : 0.0;
    StageProgress progress(control, idealShare + bentShare + adviseShare);
    const OpticsStages run{input,   result,   request,
                           options, progress, control ? control->cancel : nullptr};
    if (ideal && !traceIdeal(run, idealShare, analysis))
        return analysis;
    if (bent && !traceBent(run, bentShare, sheet, analysis))
        return analysis;
    if (advise && !adviseSpacing(run, adviseShare, analysis))
        return analysis;
    // Reports the end explicitly, as the stages' own last values need not reach exactly 1.
    if (control && control->progress)
        control->progress(1.0);
    analysis.status = OpticsAnalysis::Status::Done;
    return analysis;
}

std::vector<WorkshopTextRow> BentSheetNumberTexts(const SheetAnalysis& sheet, Unit unit)
{
    const BentSheetResult& r = sheet.sheet;
    // A sheet the model did not solve gives one row with its message instead of the five numbers.
    if (!sheet.solved())
        return {row("bentSheet", "Bent sheet", r.message)};
    const QString unitText = UnitName(unit);
    return {
        row("maxDeviation", "Largest distance from parabola", fineLengthText(r.maxDeviation, unit),
            unitText),
        row("maxDeviationX", "  at x", WorkshopLengthText(r.maxDeviationX, unit), unitText),
        row("maxSlopeError", "Largest slope error", FormatFixed(r.maxSlopeErrorMrad, 2),
            QStringLiteral("mrad")),
        row("maxSlopeErrorX", "  at x", WorkshopLengthText(r.maxSlopeErrorX, unit), unitText),
        row("rmsSlopeError", "Slope error, root mean square", FormatFixed(r.rmsSlopeErrorMrad, 2),
            QStringLiteral("mrad")),
    };
}

QString ShortLengthText(double metres, Unit unit)
{
    // Trailing zeros are stripped only when the text has a decimal comma, so 22.0 mm becomes "22"
    // and 91.8 mm stays "91,8", while a whole number such as "100" keeps its zeros.
    QString text = FormatFixed(FromMetres(metres, unit), unit == Unit::Metres ? 4 : 1);
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text + QLatin1Char(' ') + UnitName(unit);
}

QString SunShapeText(const SunShape& sun)
{
    switch (sun.kind) {
    case SunShapeKind::Disc:
        // The disc always shows the fixed solar half-angle; no field of sun enters it.
        return QStringLiteral("disc, %1 mrad").arg(FormatFixed(kSunHalfAngleMrad, 2));
    case SunShapeKind::Buie:
        return QStringLiteral("Buie (circumsolar ratio %1)")
            .arg(FormatFixed(sun.circumsolarRatio, 3));
    case SunShapeKind::Point:
        return QStringLiteral("point");
    }
    // Reached only for a kind outside the three enumerators.
    return QString();
}

QString SpacingAdviceText(const OpticsAnalysis& a, double designSpacing, Unit unit)
{
    // Nothing to say when the bent sheet was neither traced nor explained and the advisor did not
    // run, i.e. the bent sheet was not asked for.
    if (!a.bentTraced && a.bentMessage.isEmpty() && !a.advised)
        return QString();
    const QString tube = ShortLengthText(a.tubeDiameter, unit);
    QString text;
    if (a.bentTraced)
        text =
            QStringLiteral("Beams every %1: %2 % on a %3 tube.")
                .arg(ShortLengthText(designSpacing, unit), percentText(a.bent.intercept, 1), tube);
    else
        text = a.bentMessage;
    if (!a.advised)
        return text;
    const SpacingAdvice& advice = a.advice;
    // A whole percentage drops its ",0": 95.0 reads "95", 99.5 stays "99,5".
    QString target = FormatFixed(a.target * 100.0L, 1);
    if (target.endsWith(QStringLiteral(",0")))
        target.chop(2);
    if (advice.status == SpacingAdvice::Status::Found) {
        // The share need not fall steadily with the spacing, so the advice
        // names the widest spacing that keeps the target, not a range.
        text += QStringLiteral(" The widest spacing that keeps %1 %: %2, %3 beams a half.")
                    .arg(target, ShortLengthText(advice.spacing, unit))
                    .arg(advice.beamCount);
        const EdgeBeamAdvice& edge = advice.edgeBeam;
        // The edge-beam sentence is added only when the advisor found that the extra beam helps.
        if (edge.helps)
            text += QStringLiteral(" Or beams every %1 with one more at x = %2 near the edge: "
                                   "%3 % with %4 beams a half.")
                        .arg(ShortLengthText(edge.spacing, unit), ShortLengthText(edge.beamX, unit),
                             percentText(edge.trace.intercept, 1))
                        .arg(edge.beamCount);
    } else {
        // NotFound and other statuses append the advisor's own message.
        text += QLatin1Char(' ') + advice.message;
    }
    // Trimming removes the leading space when the first sentence was empty.
    return text.trimmed();
}

std::vector<WorkshopTextRow> OpticsNumberTexts(const OpticsAnalysis& a, double designSpacing,
                                               Unit unit)
{
    const QString unitText = UnitName(unit);
    std::vector<WorkshopTextRow> rows{
        row("tubeDiameter", a.tubeIsDefault ? "Tube diameter (default)" : "Tube diameter",
            WorkshopLengthText(a.tubeDiameter, unit), unitText),
        row("sunShape", "Sun", SunShapeText(a.sun)),
    };
    // Adds two rows per traced surface: the intercept with its confidence half-width and ray
    // count, and the tube diameters that catch 90, 95 and 99 %.
    const auto surface = [&](const char* key, const char* catchKey, const char* label,
                             const char* catchLabel, const RayTraceResult& r) {
        rows.push_back(row(key, label,
                           QStringLiteral("%1 ± %2").arg(percentText(r.intercept, 2),
                                                         percentText(r.interceptHalfWidth, 2)),
                           QStringLiteral("% (%1 rays)").arg(r.rays)));
        rows.push_back(
            row(catchKey, catchLabel,
                QStringLiteral("%1 / %2 / %3")
                    .arg(catchingText(r.diameter90, unit), catchingText(r.diameter95, unit),
                         catchingText(r.diameter99, unit)),
                unitText));
    };
    if (a.idealTraced)
        surface("interceptIdeal", "tubeForIdeal", "Intercept, ideal parabola",
                "Tube for 90/95/99 %, parabola", a.ideal);
    if (a.bentTraced)
        surface("interceptBent", "tubeForBent", "Intercept, bent sheet",
                "Tube for 90/95/99 %, bent sheet", a.bent);
    else if (!a.bentMessage.isEmpty())
        rows.push_back(row("interceptBent", "Intercept, bent sheet", a.bentMessage));
    // Concentration and shadow appear once, taken from the ideal trace when there is one, else
    // from the bent trace.
    const RayTraceResult& any = a.idealTraced ? a.ideal : a.bent;
    if (a.idealTraced || a.bentTraced) {
        rows.push_back(
            row("concentration", "Geometric concentration", FormatFixed(any.concentration, 1)));
        rows.push_back(row("shadow", "Shadow of the tube", percentText(any.shadowShare, 2),
                           QStringLiteral("%")));
    }
    const QString advice = SpacingAdviceText(a, designSpacing, unit);
    if (!advice.isEmpty())
        rows.push_back(row("spacingAdvice", "Beam spacing", advice));
    return rows;
}
