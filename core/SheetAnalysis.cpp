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

OpticsAnalysis stopped(OpticsAnalysis analysis, OpticsAnalysis::Status status,
                       const QString& message)
{
    analysis.status = status;
    analysis.message = message;
    return analysis;
}

} // namespace

BentSheetInput BentSheetInputOf(const DesignResult& result)
{
    BentSheetInput input;
    input.focalHeight = result.focalHeight;
    input.sheetWidth = result.sheetWidth;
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
    if (read.tubeDiameter)
        request.tubeDiameter =
            static_cast<double>(ToMetres(*read.tubeDiameter, read.data.unitIndex));
    request.opticalErrorMrad = read.opticalErrorMrad;
    return request;
}

BentSheetSolver BentSheetSolverFor(const DesignResult& result, std::atomic<bool>* cancel)
{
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
            BentSheetResult sheet = SolveBentSheet(input, cancel ? &control : nullptr);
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
    using Status = OpticsAnalysis::Status;
    OpticsAnalysis analysis;
    analysis.opticalErrorMrad = request.opticalErrorMrad;
    analysis.sun = request.sun;
    analysis.target = request.target;
    if (result.status != DesignResult::Status::Done)
        return stopped(analysis, Status::Refused,
                       QStringLiteral("The design must be calculated first."));
    if (!std::isfinite(request.target) || !(request.target > 0) || !(request.target < 1))
        return stopped(analysis, Status::Refused,
                       QStringLiteral("The target share must lie between 0 and 100 %."));
    if (request.rays < 0)
        return stopped(analysis, Status::Refused,
                       QStringLiteral("The number of rays must be above zero."));

    // The smallest receiver diameter as the Build tab shows it; the rib and
    // the sheet thickness do not enter it.
    WorkshopData workshop;
    QString problem;
    if (!ComputeWorkshopData(
            WorkshopInputOf(result, 0.0, kDefaultRibDepthMetres, request.opticalErrorMrad),
            &workshop, &problem))
        return stopped(analysis, Status::Refused, problem);
    analysis.smallestDiameter = workshop.receiverDiameter;
    analysis.tubeIsDefault = !request.tubeDiameter.has_value();
    analysis.tubeDiameter =
        request.tubeDiameter ? *request.tubeDiameter : DefaultTubeDiameter(workshop);

    const double f = result.focalHeight;
    analysis.edgeX = static_cast<double>(
        Parabola(f).xAtArcLength(static_cast<long double>(result.sheetWidth) / 2));

    RayTraceOptions options;
    options.tubeDiameter = analysis.tubeDiameter;
    options.sun = request.sun;
    options.opticalErrorMrad = request.opticalErrorMrad;
    options.fixedRays = request.rays;
    options.threads = request.threads;
    options.curvePoints = request.curvePoints;

    const bool ideal = request.surfaces != OpticsSurfaces::Bent;
    const bool bent = request.surfaces != OpticsSurfaces::Ideal;
    const bool advise = bent && request.advise;
    // Shares of the progress: the advisor traces far more than the two surfaces.
    const double idealShare = ideal ? 1.0 : 0.0;
    const double bentShare = bent ? 1.0 : 0.0;
    const double adviseShare = advise ? 8.0 : 0.0;
    const double total = idealShare + bentShare + adviseShare;
    double done = 0.0;
    std::atomic<bool>* cancel = control ? control->cancel : nullptr;
    auto stage = [&](double share) {
        RayTraceControl stageControl;
        stageControl.cancel = cancel;
        if (control && control->progress) {
            const double start = done / total, width = share / total;
            stageControl.progress = [start, width, control](double value) {
                control->progress(std::clamp(start + width * value, 0.0, 1.0));
            };
        }
        done += share;
        return stageControl;
    };
    const auto cancelled = [&] { return cancel && cancel->load(); };

    if (ideal) {
        const RayTraceControl stageControl = stage(idealShare);
        analysis.ideal = TraceIdealTrough(f, analysis.edgeX, options, &stageControl);
        if (analysis.ideal.status == RayTraceResult::Status::Refused)
            return stopped(analysis, Status::Refused, analysis.ideal.message);
        if (analysis.ideal.status == RayTraceResult::Status::Cancelled)
            return stopped(analysis, Status::Cancelled,
                           QStringLiteral("The ray trace was cancelled."));
        analysis.idealTraced = true;
    }

    if (bent) {
        SheetAnalysis solved;
        if (!sheet) {
            BentSheetControl sheetControl;
            sheetControl.cancel = cancel;
            solved = AnalyseBentSheet(result, &sheetControl);
            sheet = &solved;
        }
        if (sheet->sheet.status == BentSheetResult::Status::Cancelled || cancelled())
            return stopped(analysis, Status::Cancelled,
                           QStringLiteral("The ray trace was cancelled."));
        const RayTraceControl stageControl = stage(bentShare);
        if (!sheet->solved()) {
            analysis.bentMessage = sheet->sheet.message;
        } else {
            analysis.bent = TraceSheetProfile(f, sheet->sheet.profile, options, &stageControl);
            if (analysis.bent.status == RayTraceResult::Status::Refused)
                return stopped(analysis, Status::Refused, analysis.bent.message);
            if (analysis.bent.status == RayTraceResult::Status::Cancelled)
                return stopped(analysis, Status::Cancelled,
                               QStringLiteral("The ray trace was cancelled."));
            analysis.bentTraced = true;
        }
    }

    if (advise) {
        const RayTraceControl stageControl = stage(adviseShare);
        analysis.advised = true;
        SpacingAdvice& advice = analysis.advice;
        if (analysis.idealTraced &&
            analysis.ideal.intercept + analysis.ideal.interceptHalfWidth < request.target) {
            // The bent sheet does no better than the parabola: no spacing can.
            advice.status = SpacingAdvice::Status::NotFound;
            advice.message =
                QStringLiteral("Even the ideal parabola puts only %1 % on this tube: no beam "
                               "spacing reaches %2 %.")
                    .arg(FormatFixed(analysis.ideal.intercept * 100.0, 1),
                         FormatFixed(request.target * 100.0, 1));
        } else {
            SpacingAdvisorInput in;
            in.design = input;
            in.trace = options;
            in.target = request.target;
            in.step = std::max(kAdvisorStep,
                               std::ceil(result.halfWidth / kAdvisorSpacings / kAdvisorStep) *
                                   kAdvisorStep);
            in.smallestSpacing = in.step;
            advice = AdviseBeamSpacing(in, BentSheetSolverFor(result, cancel), &stageControl);
            if (advice.status == SpacingAdvice::Status::Cancelled)
                return stopped(analysis, Status::Cancelled,
                               QStringLiteral("The ray trace was cancelled."));
        }
    }
    if (control && control->progress)
        control->progress(1.0);
    analysis.status = Status::Done;
    return analysis;
}
