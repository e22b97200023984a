#include "SpacingAdvisor.h"

#include "DesignValues.h"
#include "NumText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

SpacingAdvice stopped(SpacingAdvice::Status status, const QString& message)
{
    SpacingAdvice advice;
    advice.status = status;
    advice.message = message;
    return advice;
}

bool cancelled(const RayTraceControl* control)
{
    return control && control->cancel && control->cancel->load();
}

// A layout solved and traced.
struct Layout {
    bool solved = false;
    SheetProfile profile;
    RayTraceResult quick;
};

class Advisor {
public:
    Advisor(const SpacingAdvisorInput& input, const BentSheetSolver& solver, double focalHeight,
            const RayTraceControl* control)
        : input_(input), solver_(solver), f_(focalHeight)
    {
        quickOptions_ = input.trace;
        quickOptions_.fixedRays = input.screeningRays;
        if (control)
            traceControl_.cancel = control->cancel;
    }

    Layout trace(const std::vector<double>& beamX) const
    {
        Layout layout;
        if (!solver_(beamX, &layout.profile))
            return layout;
        layout.quick = TraceSheetProfile(f_, layout.profile, quickOptions_, &traceControl_);
        layout.solved = layout.quick.status == RayTraceResult::Status::Done;
        return layout;
    }

    RayTraceResult confirm(const Layout& layout) const
    {
        return TraceSheetProfile(f_, layout.profile, input_.trace, &traceControl_);
    }

    // A quick share close enough to the target that only a full trace can tell.
    bool worthConfirming(const RayTraceResult& quick) const
    {
        const double p = std::clamp(quick.intercept, 1e-6, 1.0 - 1e-6);
        const double standardError = std::sqrt(p * (1.0 - p) / double(quick.reflectedRays));
        return quick.intercept >= input_.target - 3.0 * standardError;
    }

private:
    const SpacingAdvisorInput& input_;
    const BentSheetSolver& solver_;
    double f_;
    RayTraceOptions quickOptions_;
    RayTraceControl traceControl_;
};

struct Candidate {
    double spacing = 0, spacingUsed = 0;
    std::vector<double> beamX;
    double edge = 0; // the sheet's edge x in the bent profile
    double intercept = 0;
};

} // namespace

bool BeamLayoutForSpacing(const DesignInput& design, double spacing, std::vector<double>* beamX,
                          double* spacingUsed, QString* error)
{
    DesignInput input = design;
    input.beamSpacingText = FormatFixed(FromMetres(spacing, design.unit), 9);
    const DesignResult result = CalculateDesign(input);
    if (result.status != DesignResult::Status::Done || !result.hasBeams) {
        if (error)
            *error = result.status == DesignResult::Status::Done || result.message.isEmpty()
                         ? QStringLiteral("The design has no beams.")
                         : result.message;
        return false;
    }
    beamX->clear();
    beamX->reserve(result.beamRows.size());
    for (const TableRow& row : result.beamRows)
        beamX->push_back(row.x);
    *spacingUsed = result.beamSpacing;
    return true;
}

SpacingAdvice AdviseBeamSpacing(const SpacingAdvisorInput& input, const BentSheetSolver& solver,
                                const RayTraceControl* control)
{
    using Status = SpacingAdvice::Status;
    if (!solver)
        return stopped(Status::Refused, QStringLiteral("No bent-sheet solver is given."));
    if (!std::isfinite(input.target) || !(input.target > 0) || !(input.target < 1))
        return stopped(Status::Refused,
                       QStringLiteral("The target share must lie between 0 and 100 %."));
    if (!std::isfinite(input.step) || !(input.step > 0) || !std::isfinite(input.smallestSpacing) ||
        !(input.smallestSpacing > 0) || !std::isfinite(input.largestSpacing) ||
        input.largestSpacing < 0)
        return stopped(Status::Refused,
                       QStringLiteral("The spacings to try must be above zero, with a step above "
                                      "zero."));
    if (input.screeningRays < 1)
        return stopped(Status::Refused, QStringLiteral("The quick traces need rays."));
    const DesignResult base = CalculateDesign(input.design);
    if (base.status != DesignResult::Status::Done)
        return stopped(Status::Refused, base.message.isEmpty()
                                            ? QStringLiteral("The design does not compute.")
                                            : base.message);
    const double halfWidth = base.halfWidth;
    // The trace's own refusals (tube, sun, optical error) hold for every
    // layout: a look at the parabola with one block of rays finds them first.
    RayTraceOptions probe = input.trace;
    probe.fixedRays = 1;
    probe.threads = 1;
    const RayTraceResult look = TraceIdealTrough(base.focalHeight, halfWidth, probe);
    if (look.status == RayTraceResult::Status::Refused)
        return stopped(Status::Refused, look.message);
    const double largest =
        input.largestSpacing > 0 ? std::min(input.largestSpacing, halfWidth) : halfWidth;
    const long long kMax = static_cast<long long>(std::floor(largest / input.step + 1e-9));
    const long long kMin =
        std::max(1LL, static_cast<long long>(std::ceil(input.smallestSpacing / input.step - 1e-9)));
    if (kMax < kMin)
        return stopped(Status::Refused, QStringLiteral("No spacing lies in the range to try."));
    if (kMax - kMin > 10000000)
        return stopped(Status::Refused, QStringLiteral("Too many spacings to try: take a larger "
                                                       "step."));

    const Advisor advisor(input, solver, base.focalHeight, control);
    auto report = [&](double value) {
        if (control && control->progress)
            control->progress(std::clamp(value, 0.0, 1.0));
    };
    const double scanShare = input.tryEdgeBeam ? 0.85 : 1.0;

    SpacingAdvice advice;
    advice.status = Status::NotFound;
    std::vector<double> previousBeams;
    SpacingTrial previous;
    QString lastProblem;
    std::vector<Candidate> fewerBeams; // layouts above the advised spacing
    for (long long k = kMax; k >= kMin; --k) {
        if (cancelled(control))
            return stopped(Status::Cancelled, QStringLiteral("The spacing advice was cancelled."));
        report(scanShare * double(kMax - k) / double(kMax - kMin + 1));
        SpacingTrial trial;
        trial.spacing = static_cast<double>(k) * input.step;
        std::vector<double> beams;
        if (!BeamLayoutForSpacing(input.design, trial.spacing, &beams, &trial.spacingUsed,
                                  &lastProblem)) {
            advice.trials.push_back(trial);
            continue;
        }
        trial.beamCount = int(beams.size());
        // Spacings the rule rounds to one layout need tracing once.
        if (beams == previousBeams) {
            const double asked = trial.spacing;
            trial = previous;
            trial.spacing = asked;
            advice.trials.push_back(trial);
            continue;
        }
        const Layout layout = advisor.trace(beams);
        if (cancelled(control))
            return stopped(Status::Cancelled, QStringLiteral("The spacing advice was cancelled."));
        trial.solved = layout.solved;
        if (!layout.solved && layout.quick.status == RayTraceResult::Status::Refused)
            lastProblem = layout.quick.message;
        if (layout.solved) {
            trial.intercept = layout.quick.intercept;
            if (advisor.worthConfirming(layout.quick)) {
                const RayTraceResult full = advisor.confirm(layout);
                if (full.status == RayTraceResult::Status::Cancelled)
                    return stopped(Status::Cancelled,
                                   QStringLiteral("The spacing advice was cancelled."));
                trial.confirmed = true;
                trial.confirmedIntercept = full.intercept;
                if (full.intercept >= input.target) {
                    advice.status = Status::Found;
                    advice.spacing = trial.spacing;
                    advice.spacingUsed = trial.spacingUsed;
                    advice.beamCount = trial.beamCount;
                    advice.beamX = beams;
                    advice.trace = full;
                    advice.trials.push_back(trial);
                    break;
                }
            }
            fewerBeams.push_back({trial.spacing, trial.spacingUsed, beams,
                                  static_cast<double>(layout.profile.half.back().x),
                                  trial.intercept});
        }
        advice.trials.push_back(trial);
        previousBeams = beams;
        previous = trial;
    }
    if (advice.status == Status::NotFound) {
        advice.message = QStringLiteral("No spacing from %1 to %2 mm puts %3 % of the light on "
                                        "the tube.")
                             .arg(FormatFixed(kMin * input.step * 1000.0, 1),
                                  FormatFixed(kMax * input.step * 1000.0, 1),
                                  FormatFixed(input.target * 100.0, 1));
        if (!lastProblem.isEmpty())
            advice.message += QStringLiteral(" Last problem: ") + lastProblem;
        report(1.0);
        return advice;
    }

    if (input.tryEdgeBeam) {
        // The best layout of each of the (up to three) largest beam counts
        // below the advised one, each tried with one beam more in its outer
        // span: first at eighths of the span, then at the sixteenths beside
        // the best eighth.
        std::map<int, Candidate> bestOfCount;
        for (const Candidate& c : fewerBeams) {
            const int count = int(c.beamX.size());
            if (count + 1 > advice.beamCount)
                continue;
            auto it = bestOfCount.find(count);
            if (it == bestOfCount.end() || c.intercept > it->second.intercept)
                bestOfCount[count] = c;
        }
        std::vector<Candidate> tries;
        for (auto it = bestOfCount.rbegin(); it != bestOfCount.rend() && tries.size() < 3; ++it)
            tries.push_back(it->second);
        int done = 0;
        for (const Candidate& c : tries) {
            report(scanShare + (1.0 - scanShare) * done++ / double(tries.size()));
            double lastInner = 0;
            for (double x : c.beamX)
                if (x < c.edge - 1e-6)
                    lastInner = std::max(lastInner, x);
            const double span = c.edge - lastInner;
            if (!(span > 0))
                continue;
            auto tryAt = [&](double fraction, Layout* layout, double* x) {
                *x = lastInner + fraction * span;
                std::vector<double> beams = c.beamX;
                beams.insert(std::upper_bound(beams.begin(), beams.end(), *x), *x);
                *layout = advisor.trace(beams);
                SpacingTrial trial;
                trial.spacing = c.spacing;
                trial.spacingUsed = c.spacingUsed;
                trial.beamCount = int(beams.size());
                trial.extraBeamX = *x;
                trial.solved = layout->solved;
                trial.intercept = layout->solved ? layout->quick.intercept : 0.0;
                advice.trials.push_back(trial);
                return layout->solved ? layout->quick.intercept : -1.0;
            };
            double bestShare = -1, bestFraction = 0, bestX = 0;
            size_t bestTrial = 0;
            Layout best;
            auto consider = [&](double fraction) {
                Layout layout;
                double x = 0;
                const double share = tryAt(fraction, &layout, &x);
                if (share > bestShare) {
                    bestShare = share;
                    bestFraction = fraction;
                    bestX = x;
                    bestTrial = advice.trials.size() - 1;
                    best = std::move(layout);
                }
            };
            for (int j = 1; j <= 7; ++j)
                consider(j / 8.0);
            const double centre = bestFraction;
            consider(centre - 1.0 / 16.0);
            consider(centre + 1.0 / 16.0);
            if (cancelled(control))
                return stopped(Status::Cancelled,
                               QStringLiteral("The spacing advice was cancelled."));
            if (!best.solved || !advisor.worthConfirming(best.quick))
                continue;
            const RayTraceResult full = advisor.confirm(best);
            if (full.status == RayTraceResult::Status::Cancelled)
                return stopped(Status::Cancelled,
                               QStringLiteral("The spacing advice was cancelled."));
            advice.trials[bestTrial].confirmed = true;
            advice.trials[bestTrial].confirmedIntercept = full.intercept;
            if (full.intercept < input.target)
                continue;
            const int count = int(c.beamX.size()) + 1;
            const bool fewer = count < advice.beamCount;
            const bool brighter =
                count == advice.beamCount && full.intercept > advice.trace.intercept +
                                                                  advice.trace.interceptHalfWidth +
                                                                  full.interceptHalfWidth;
            if (!fewer && !brighter)
                continue;
            EdgeBeamAdvice& e = advice.edgeBeam;
            const bool better = !e.helps || count < e.beamCount ||
                                (count == e.beamCount && full.intercept > e.trace.intercept);
            if (better) {
                e.helps = true;
                e.spacing = c.spacing;
                e.spacingUsed = c.spacingUsed;
                e.beamX = bestX;
                e.beamCount = count;
                e.trace = full;
            }
        }
    }
    report(1.0);
    return advice;
}
