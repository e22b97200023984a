#include "SpacingAdvisor.h"

#include "RayTraceFixtures.h"
#include "StartDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

DesignInput startDesignInput()
{
    DesignInput input;
    input.sheetWidth = 1000.0;
    input.focalHeightText = QStringLiteral("300,00");
    input.beamSpacingText = QStringLiteral("100,00");
    input.unit = Unit::Millimetres;
    return input;
}

// A stand-in for the bent sheet: the parabola with slope errors that grow
// with the spans. Each inner span ripples by inner(L) radians, the outer span
// (from the last inner beam to the free edge) falls flatter towards the edge
// by outer(L) radians.
struct SyntheticSheet {
    double f = 0.3;
    double edge = SheetEdgeX(0.3, 1.0);
    std::function<double(double)> inner;
    std::function<double(double)> outer;
    mutable int calls = 0;

    bool operator()(const std::vector<double>& beamX, SheetProfile* profile) const
    {
        ++calls;
        // The rule's last beam stands at the calculation's half width, just
        // beyond the sheet's edge: it holds the edge.
        std::vector<double> pins;
        for (double x : beamX)
            if (x < edge - 1e-6)
                pins.push_back(x);
        pins.push_back(edge);
        auto angle = [&](double x) {
            const size_t i = std::min<size_t>(
                std::upper_bound(pins.begin(), pins.end(), x) - pins.begin(), pins.size() - 1);
            const double a = pins[i - 1], b = pins[i], span = b - a, t = (x - a) / span;
            const double base = ParabolaAngle(f, x);
            if (i + 1 == pins.size())
                return base - outer(span) * t * t;
            return base + inner(span) * std::sin(2 * kPi * t);
        };
        *profile = ProfileFromAngles(edge, 2001, angle);
        return true;
    }
};

SpacingAdvisorInput advisorInput()
{
    SpacingAdvisorInput in;
    in.design = startDesignInput();
    in.trace.tubeDiameter = DefaultTubeDiameter(SmallestDiameter(0.3, SheetEdgeX(0.3, 1.0)));
    in.step = 0.002;
    return in;
}

TEST(SpacingAdvisor, LayoutFollowsTheDesignsSpacingRule)
{
    std::vector<double> beams;
    double used = 0;
    ASSERT_TRUE(BeamLayoutForSpacing(startDesignInput(), 0.1, &beams, &used));
    const DesignResult start = StartDesign();
    ASSERT_EQ(beams.size(), start.beamRows.size());
    for (size_t i = 0; i < beams.size(); ++i)
        EXPECT_EQ(beams[i], start.beamRows[i].x);
    EXPECT_EQ(used, start.beamSpacing); // 100 mm made into five spans of 91,7 mm

    QString error;
    EXPECT_FALSE(BeamLayoutForSpacing(startDesignInput(), 1e-7, &beams, &used, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The sheet flattens and ripples more the wider its spans: the advised
// spacing meets the target on a full trace, and every larger spacing tried
// fell short.
TEST(SpacingAdvisor, AdvisesTheLargestSpacingThatMeetsTheTarget)
{
    SyntheticSheet sheet;
    sheet.inner = [](double span) { return 1e-3 * std::pow(span / 0.1, 2); };
    sheet.outer = [](double span) { return 4e-3 * std::pow(span / 0.1, 2); };
    SpacingAdvisorInput in = advisorInput();
    in.tryEdgeBeam = false;
    const SpacingAdvice advice = AdviseBeamSpacing(in, std::cref(sheet));
    ASSERT_EQ(advice.status, SpacingAdvice::Status::Found) << advice.message.toStdString();
    EXPECT_GE(advice.trace.intercept, in.target);
    EXPECT_TRUE(advice.trace.precisionReached);
    EXPECT_LT(advice.spacing, 0.45);
    // Layouts the rule makes alike are solved once.
    EXPECT_LT(sheet.calls, int(advice.trials.size()));

    // The same rays again, and other rays: the share holds.
    std::vector<double> beams;
    double used = 0;
    ASSERT_TRUE(BeamLayoutForSpacing(in.design, advice.spacing, &beams, &used));
    EXPECT_EQ(beams, advice.beamX);
    EXPECT_EQ(int(beams.size()), advice.beamCount);
    EXPECT_EQ(used, advice.spacingUsed);
    SheetProfile profile;
    sheet(beams, &profile);
    EXPECT_EQ(TraceSheetProfile(0.3f, profile, in.trace).intercept, advice.trace.intercept);
    RayTraceOptions other = in.trace;
    other.seed = 12345;
    EXPECT_GE(TraceSheetProfile(0.3f, profile, other).intercept, in.target - 0.002);

    // Tried from the largest spacing down, each larger one short of the target.
    ASSERT_FALSE(advice.trials.empty());
    EXPECT_EQ(advice.trials.back().spacing, advice.spacing);
    for (size_t i = 0; i + 1 < advice.trials.size(); ++i) {
        const SpacingTrial& t = advice.trials[i];
        EXPECT_GT(t.spacing, advice.trials[i + 1].spacing);
        ASSERT_TRUE(t.solved);
        EXPECT_LT(t.confirmed ? t.confirmedIntercept : t.intercept, in.target) << t.spacing;
    }
}

// The outer span flattens badly once it is longer than 4 cm, while inner
// spans stay true up to 12 cm: one beam near the edge then does what closer
// spacing everywhere needs more beams for.
TEST(SpacingAdvisor, FindsWhereOneBeamNearTheEdgeDoesMore)
{
    SyntheticSheet sheet;
    sheet.inner = [](double span) { return span <= 0.12 ? 0.0 : 0.01 * (span - 0.12) / 0.03; };
    sheet.outer = [](double span) { return span <= 0.04 ? 0.0 : 0.005 * (span - 0.04) / 0.02; };
    const SpacingAdvisorInput in = advisorInput();
    const SpacingAdvice advice = AdviseBeamSpacing(in, std::cref(sheet));
    ASSERT_EQ(advice.status, SpacingAdvice::Status::Found) << advice.message.toStdString();
    const EdgeBeamAdvice& e = advice.edgeBeam;
    ASSERT_TRUE(e.helps);
    EXPECT_LT(e.beamCount, advice.beamCount);
    EXPECT_GT(e.spacing, advice.spacing);
    EXPECT_GE(e.trace.intercept, in.target);
    // In the outer span of its layout, within 4 cm of the edge.
    std::vector<double> beams;
    double used = 0;
    ASSERT_TRUE(BeamLayoutForSpacing(in.design, e.spacing, &beams, &used));
    EXPECT_EQ(int(beams.size()) + 1, e.beamCount);
    EXPECT_GT(e.beamX, beams[beams.size() - 2]);
    EXPECT_GT(e.beamX, sheet.edge - 0.04);
    EXPECT_LT(e.beamX, sheet.edge);
    beams.insert(beams.end() - 1, e.beamX);
    SheetProfile profile;
    sheet(beams, &profile);
    EXPECT_EQ(TraceSheetProfile(0.3f, profile, in.trace).intercept, e.trace.intercept);
}

TEST(SpacingAdvisor, SaysWhenNoSpacingMeetsTheTarget)
{
    SyntheticSheet sheet;
    sheet.inner = [](double) { return 0.02; };
    sheet.outer = [](double) { return 0.02; };
    SpacingAdvisorInput in = advisorInput();
    in.step = 0.02;
    const SpacingAdvice advice = AdviseBeamSpacing(in, std::cref(sheet));
    EXPECT_EQ(advice.status, SpacingAdvice::Status::NotFound);
    EXPECT_FALSE(advice.message.isEmpty());
    EXPECT_EQ(advice.trials.size(), size_t(std::floor(0.4586 / 0.02)));

    // A solver that always fails finds nothing either.
    const SpacingAdvice none =
        AdviseBeamSpacing(in, [](const std::vector<double>&, SheetProfile*) { return false; });
    EXPECT_EQ(none.status, SpacingAdvice::Status::NotFound);
}

TEST(SpacingAdvisor, RefusesAndCancels)
{
    SyntheticSheet sheet;
    sheet.inner = [](double) { return 0.0; };
    sheet.outer = [](double) { return 0.0; };
    SpacingAdvisorInput in = advisorInput();
    EXPECT_EQ(AdviseBeamSpacing(in, BentSheetSolver()).status, SpacingAdvice::Status::Refused);
    for (double target : {0.0, 1.0, std::nan("")}) {
        SpacingAdvisorInput bad = in;
        bad.target = target;
        EXPECT_EQ(AdviseBeamSpacing(bad, std::cref(sheet)).status, SpacingAdvice::Status::Refused);
    }
    SpacingAdvisorInput noDesign = in;
    noDesign.design.focalHeightText = QStringLiteral("abc");
    EXPECT_EQ(AdviseBeamSpacing(noDesign, std::cref(sheet)).status, SpacingAdvice::Status::Refused);
    SpacingAdvisorInput noTube = in;
    noTube.trace.tubeDiameter = 0;
    const SpacingAdvice refused = AdviseBeamSpacing(noTube, std::cref(sheet));
    EXPECT_EQ(refused.status, SpacingAdvice::Status::Refused);
    EXPECT_FALSE(refused.message.isEmpty());
    SpacingAdvisorInput noStep = in;
    noStep.step = 0;
    EXPECT_EQ(AdviseBeamSpacing(noStep, std::cref(sheet)).status, SpacingAdvice::Status::Refused);

    std::atomic<bool> cancel{false};
    RayTraceControl control;
    control.cancel = &cancel;
    control.progress = [&](double p) {
        if (p > 0.1)
            cancel = true;
    };
    SyntheticSheet poor = sheet;
    poor.inner = [](double) { return 0.02; };
    EXPECT_EQ(AdviseBeamSpacing(in, std::cref(poor), &control).status,
              SpacingAdvice::Status::Cancelled);
}

} // namespace
