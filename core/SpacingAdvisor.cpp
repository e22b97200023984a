#include "SpacingAdvisor.h"

#include "DesignValues.h"
#include "NumText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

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

namespace {

SpacingAdvice cancelledAdvice()
{
    return stopped(SpacingAdvice::Status::Cancelled,
                   QStringLiteral("The spacing advice was cancelled."));
}

void report(const RayTraceControl* control, double value)
{
    if (control && control->progress)
        control->progress(std::clamp(value, 0.0, 1.0));
}

// A refusal of the search's own numbers, none when they hold.
std::optional<SpacingAdvice> checkInput(const SpacingAdvisorInput& input,
                                        const BentSheetSolver& solver)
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
    return std::nullopt;
}

// The spacings to try: k step for k from kMax down to kMin.
struct SpacingRange {
    long long kMin = 0, kMax = 0;
};

// The design as the input gives it, checked to compute and to trace, and
// the spacings to try on it; a refusal when it does not.
std::optional<SpacingAdvice> prepare(const SpacingAdvisorInput& input, DesignResult& base,
                                     SpacingRange& range)
{
    using Status = SpacingAdvice::Status;
    base = CalculateDesign(input.design);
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
    range.kMax = static_cast<long long>(std::floor(largest / input.step + 1e-9));
    range.kMin =
        std::max(1LL, static_cast<long long>(std::ceil(input.smallestSpacing / input.step - 1e-9)));
    if (range.kMax < range.kMin)
        return stopped(Status::Refused, QStringLiteral("No spacing lies in the range to try."));
    if (range.kMax - range.kMin > 10000000)
        return stopped(Status::Refused, QStringLiteral("Too many spacings to try: take a larger "
                                                       "step."));
    return std::nullopt;
}

// What the search keeps from trial to trial.
struct Search {
    const SpacingAdvisorInput& input;
    const Advisor& advisor;
    const RayTraceControl* control;
    SpacingAdvice advice;
    std::vector<double> previousBeams; // the last layout traced
    SpacingTrial previous;             // and its trial
    QString lastProblem;
    std::vector<Candidate> fewerBeams; // layouts above the advised spacing
};

enum class Tried { Next, Found, Cancelled };

// Keeps a confirmed layout that reaches the target as the advice.
void found(Search& search, const SpacingTrial& trial, const std::vector<double>& beams,
           const RayTraceResult& full)
{
    SpacingAdvice& advice = search.advice;
    advice.status = SpacingAdvice::Status::Found;
    advice.spacing = trial.spacing;
    advice.spacingUsed = trial.spacingUsed;
    advice.beamCount = trial.beamCount;
    advice.beamX = beams;
    advice.trace = full;
}

// Tries the spacing k step: its layout traced quickly and, when the quick
// share comes near the target, in full.
Tried trySpacing(Search& search, long long k)
{
    const SpacingAdvisorInput& input = search.input;
    SpacingAdvice& advice = search.advice;
    SpacingTrial trial;
    trial.spacing = static_cast<double>(k) * input.step;
    std::vector<double> beams;
    if (!BeamLayoutForSpacing(input.design, trial.spacing, &beams, &trial.spacingUsed,
                              &search.lastProblem)) {
        advice.trials.push_back(trial);
        return Tried::Next;
    }
    trial.beamCount = int(beams.size());
    // Spacings the rule rounds to one layout need tracing once.
    if (beams == search.previousBeams) {
        const double asked = trial.spacing;
        trial = search.previous;
        trial.spacing = asked;
        advice.trials.push_back(trial);
        return Tried::Next;
    }
    const Layout layout = search.advisor.trace(beams);
    if (cancelled(search.control))
        return Tried::Cancelled;
    trial.solved = layout.solved;
    if (!layout.solved && layout.quick.status == RayTraceResult::Status::Refused)
        search.lastProblem = layout.quick.message;
    if (layout.solved) {
        trial.intercept = layout.quick.intercept;
        if (search.advisor.worthConfirming(layout.quick)) {
            const RayTraceResult full = search.advisor.confirm(layout);
            if (full.status == RayTraceResult::Status::Cancelled)
                return Tried::Cancelled;
            trial.confirmed = true;
            trial.confirmedIntercept = full.intercept;
            if (full.intercept >= input.target) {
                found(search, trial, beams, full);
                advice.trials.push_back(trial);
                return Tried::Found;
            }
        }
        search.fewerBeams.push_back({trial.spacing, trial.spacingUsed, beams,
                                     static_cast<double>(layout.profile.half.back().x),
                                     trial.intercept});
    }
    advice.trials.push_back(trial);
    search.previousBeams = beams;
    search.previous = trial;
    return Tried::Next;
}

// Tries the spacings from the widest down until one reaches the target;
// false when cancelled.
bool scanSpacings(Search& search, const SpacingRange& range, double scanShare)
{
    for (long long k = range.kMax; k >= range.kMin; --k) {
        if (cancelled(search.control))
            return false;
        report(search.control,
               scanShare * double(range.kMax - k) / double(range.kMax - range.kMin + 1));
        const Tried tried = trySpacing(search, k);
        if (tried == Tried::Cancelled)
            return false;
        if (tried == Tried::Found)
            break;
    }
    return true;
}

QString notFoundMessage(const Search& search, const SpacingRange& range)
{
    const SpacingAdvisorInput& input = search.input;
    QString message = QStringLiteral("No spacing from %1 to %2 mm puts %3 % of the light on "
                                     "the tube.")
                          .arg(FormatFixed(range.kMin * input.step * 1000.0, 1),
                               FormatFixed(range.kMax * input.step * 1000.0, 1),
                               FormatFixed(input.target * 100.0, 1));
    if (!search.lastProblem.isEmpty())
        message += QStringLiteral(" Last problem: ") + search.lastProblem;
    return message;
}

// The best layout of each of the (up to three) largest beam counts below
// the advised one, the largest count first.
std::vector<Candidate> edgeBeamCandidates(const Search& search)
{
    std::map<int, Candidate> bestOfCount;
    for (const Candidate& c : search.fewerBeams) {
        const int count = int(c.beamX.size());
        if (count + 1 > search.advice.beamCount)
            continue;
        auto it = bestOfCount.find(count);
        if (it == bestOfCount.end() || c.intercept > it->second.intercept)
            bestOfCount[count] = c;
    }
    std::vector<Candidate> tries;
    for (auto it = bestOfCount.rbegin(); it != bestOfCount.rend() && tries.size() < 3; ++it)
        tries.push_back(it->second);
    return tries;
}

// The best place found for one beam more in a candidate's outer span.
struct ExtraBeam {
    double share = -1, fraction = 0, x = 0;
    size_t trial = 0; // its trial in the advice
    Layout layout;
};

// Traces candidate c with one beam more at the fraction of its outer span
// from lastInner; keeps it as best when its quick share is the highest yet.
void tryExtraBeam(Search& search, const Candidate& c, double lastInner, double span,
                  double fraction, ExtraBeam& best)
{
    const double x = lastInner + fraction * span;
    std::vector<double> beams = c.beamX;
    beams.insert(std::upper_bound(beams.begin(), beams.end(), x), x);
    Layout layout = search.advisor.trace(beams);
    SpacingTrial trial;
    trial.spacing = c.spacing;
    trial.spacingUsed = c.spacingUsed;
    trial.beamCount = int(beams.size());
    trial.extraBeamX = x;
    trial.solved = layout.solved;
    trial.intercept = layout.solved ? layout.quick.intercept : 0.0;
    search.advice.trials.push_back(trial);
    const double share = layout.solved ? layout.quick.intercept : -1.0;
    if (share > best.share) {
        best.share = share;
        best.fraction = fraction;
        best.x = x;
        best.trial = search.advice.trials.size() - 1;
        best.layout = std::move(layout);
    }
}

// Keeps a confirmed extra beam as the edge-beam advice when it needs fewer
// beams than the advice, or as many and catches clearly more, and beats
// the edge beam found so far.
void considerEdgeBeam(Search& search, const Candidate& c, const ExtraBeam& best,
                      const RayTraceResult& full)
{
    const SpacingAdvice& advice = search.advice;
    const int count = int(c.beamX.size()) + 1;
    const bool fewer = count < advice.beamCount;
    const bool brighter =
        count == advice.beamCount && full.intercept > advice.trace.intercept +
                                                          advice.trace.interceptHalfWidth +
                                                          full.interceptHalfWidth;
    if (!fewer && !brighter)
        return;
    EdgeBeamAdvice& e = search.advice.edgeBeam;
    const bool better = !e.helps || count < e.beamCount ||
                        (count == e.beamCount && full.intercept > e.trace.intercept);
    if (better) {
        e.helps = true;
        e.spacing = c.spacing;
        e.spacingUsed = c.spacingUsed;
        e.beamX = best.x;
        e.beamCount = count;
        e.trace = full;
    }
}

// Tries candidate c with one beam more in its outer span: first at eighths
// of the span, then at the sixteenths beside the best eighth; the best
// confirmed in full. False when cancelled.
bool tryEdgeBeam(Search& search, const Candidate& c)
{
    double lastInner = 0;
    for (double x : c.beamX)
        if (x < c.edge - 1e-6)
            lastInner = std::max(lastInner, x);
    const double span = c.edge - lastInner;
    if (!(span > 0))
        return true;
    ExtraBeam best;
    for (int j = 1; j <= 7; ++j)
        tryExtraBeam(search, c, lastInner, span, j / 8.0, best);
    const double centre = best.fraction;
    tryExtraBeam(search, c, lastInner, span, centre - 1.0 / 16.0, best);
    tryExtraBeam(search, c, lastInner, span, centre + 1.0 / 16.0, best);
    if (cancelled(search.control))
        return false;
    if (!best.layout.solved || !search.advisor.worthConfirming(best.layout.quick))
        return true;
    const RayTraceResult full = search.advisor.confirm(best.layout);
    if (full.status == RayTraceResult::Status::Cancelled)
        return false;
    search.advice.trials[best.trial].confirmed = true;
    search.advice.trials[best.trial].confirmedIntercept = full.intercept;
    if (full.intercept >= search.input.target)
        considerEdgeBeam(search, c, best, full);
    return true;
}

} // namespace

SpacingAdvice AdviseBeamSpacing(const SpacingAdvisorInput& input, const BentSheetSolver& solver,
                                const RayTraceControl* control)
{
    if (std::optional<SpacingAdvice> refusal = checkInput(input, solver))
        return *refusal;
    DesignResult base;
    SpacingRange range;
    if (std::optional<SpacingAdvice> refusal = prepare(input, base, range))
        return *refusal;
    const Advisor advisor(input, solver, base.focalHeight, control);
    const double scanShare = input.tryEdgeBeam ? 0.85 : 1.0;
    Search search{input, advisor, control, SpacingAdvice(), {}, SpacingTrial(), QString(), {}};
    search.advice.status = SpacingAdvice::Status::NotFound;
    if (!scanSpacings(search, range, scanShare))
        return cancelledAdvice();
    if (search.advice.status == SpacingAdvice::Status::NotFound) {
        search.advice.message = notFoundMessage(search, range);
        report(control, 1.0);
        return search.advice;
    }
    if (input.tryEdgeBeam) {
        const std::vector<Candidate> tries = edgeBeamCandidates(search);
        int done = 0;
        for (const Candidate& c : tries) {
            report(control, scanShare + (1.0 - scanShare) * done++ / double(tries.size()));
            if (!tryEdgeBeam(search, c))
                return cancelledAdvice();
        }
    }
    report(control, 1.0);
    return search.advice;
}
