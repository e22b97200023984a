/*
 * Checks the sampled parabola y = a·x² that SampleRange builds at kSampleStep, the walk by
 * FindHalfWidth and HalfWidthWalk to where the arc length reaches half the sheet width, and
 * EvaluateCurve. The helper sampled fills a vector and passes the coefficient back through an
 * out-parameter, so every check compares exact floats rather than tolerances.
 */
#include "CurveWalk.h"

#include "DesignCalc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Samples count points from index 0 and writes focalHeight's coefficient to a; a count of 1 gives
// only the origin, which is enough for the coefficient checks.
std::vector<CurvePoint> sampled(float focalHeight, int count, float& a)
{
    std::vector<CurvePoint> points(static_cast<size_t>(count));
    a = SampledCoefficient(focalHeight);
    SampleRange(a, points.data(), 0, count, kSampleStep);
    return points;
}

TEST(SampledCurve, CoefficientIsTheFloatOfTheExtendedQuotient)
{
    float a = 0;
    sampled(0.3f, 1, a);
    // 1/(4·0.3) ≈ 0.8333, rounded once to float; the sign follows focalHeight, and 0.5 gives
    // exactly 0.5.
    EXPECT_EQ(a, 0.833333313f);
    sampled(-0.3f, 1, a);
    EXPECT_EQ(a, -0.833333313f);
    sampled(0.5f, 1, a);
    EXPECT_EQ(a, 0.5f);
}

TEST(SampledCurve, SampleSquaresTheUnroundedStep)
{
    float a = 0;
    const auto points = sampled(0.3f, 12, a);
    EXPECT_EQ(points[0].x, 0.0f);
    EXPECT_EQ(points[0].y, 0.0f);
    EXPECT_EQ(points[1].x, kSampleStep);
    // At i = 3 the square of the stored x would give 7.49999981e-06.
    EXPECT_EQ(points[3].x, 0.00300000003f);
    // y comes from i times the step, not from the stored x: 0.8333·0.003² = 7.5e-6, and at i = 11,
    // 0.8333·0.000121 ≈ 0.00010083.
    EXPECT_EQ(points[3].y, 7.50000072e-06f);
    EXPECT_EQ(points[11].y, 0.000100833342f);
}

TEST(SampledCurve, SampleOfNoPointsLeavesTheArrayAlone)
{
    CurvePoint point{7.0f, 8.0f};
    // A count of zero or below writes nothing, so the preset 7 and 8 survive both calls.
    SampleRange(1.0f, &point, 0, 0, kSampleStep);
    SampleRange(1.0f, &point, 0, -5, kSampleStep);
    EXPECT_EQ(point.x, 7.0f);
    EXPECT_EQ(point.y, 8.0f);
}

// One row of the table: reached is FindHalfWidth's return value, steps is the index where
// HalfWidthWalk stops, and halfWidth is the x that both must give.
struct HalfWidthCase {
    const char* name;
    float focalHeight;
    int count;
    float sheetWidth;
    bool reached;
    int steps;
    float halfWidth;
};

TEST(SampledCurve, FindHalfWidthWalksUntilHalfTheSheet)
{
    // When half the sheet is not reached, halfWidth is the last point's x (0.999 in the one-chunk
    // case); a width of 0 or below stops at index 0.
    const HalfWidthCase cases[] = {
        // The arc length to x = 0.459 is just over 0.5.
        {"start design", 0.3f, 1000, 1.0f, true, 459, 0.459000021f},
        {"opening downward", -0.3f, 1000, 1.0f, true, 459, 0.459000021f},
        // The arc length to x = 0.999 is about 1.146, short of 1.5.
        {"3 m sheet, one chunk", 0.5f, 1000, 3.0f, false, 999, 0.999000072f},
        {"3 m sheet, two chunks", 0.5f, 2000, 3.0f, true, 1235, 1.23500001f},
        {"zero width", 0.3f, 1000, 0.0f, true, 0, 0.0f},
        {"negative width", 0.3f, 2, -1.0f, true, 0, 0.0f},
        {"one point is its own last point", 0.3f, 1, 1.0f, false, 0, 0.0f},
    };
    for (const auto& c : cases) {
        float a = 0;
        const auto points = sampled(c.focalHeight, c.count, a);
        // Preset to -1 so that cases expecting 0 prove FindHalfWidth wrote the value.
        float halfWidth = -1;
        EXPECT_EQ(FindHalfWidth(points.data(), c.count, c.sheetWidth, halfWidth), c.reached)
            << c.name;
        EXPECT_EQ(halfWidth, c.halfWidth) << c.name;
        HalfWidthWalk walk;
        walk.Run(points.data(), c.count, c.sheetWidth);
        EXPECT_EQ(walk.index, c.steps) << c.name;
        EXPECT_EQ(walk.halfWidth, halfWidth) << c.name;
    }
}

TEST(SampledCurve, FindHalfWidthLooksOnlyAtTheIndex)
{
    // Flat polyline with unit segments: the arc length is exactly the x walked.
    const CurvePoint line[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    float halfWidth = 0;
    // Reaching half the sheet (2) on the last point still counts as too short.
    EXPECT_FALSE(FindHalfWidth(line, 3, 4.0f, halfWidth));
    EXPECT_EQ(halfWidth, 2.0f);
    // One point more and the walk stops there before it: the sum is not
    // strictly below half the sheet.
    EXPECT_TRUE(FindHalfWidth(line, 4, 4.0f, halfWidth));
    EXPECT_EQ(halfWidth, 2.0f);
    // Half of 3.98 is 1.99; the sum first reaches it at x = 2, and that point's x is returned
    // without interpolation.
    EXPECT_TRUE(FindHalfWidth(line, 4, 3.98f, halfWidth));
    EXPECT_EQ(halfWidth, 2.0f);
}

TEST(SampledCurve, WalkContinuedOverALongerArrayMatchesAFreshWalk)
{
    float a = 0;
    const auto points = sampled(0.5f, 3000, a);
    for (const float width : {3.0f, 4.2f, 6.0f}) {
        HalfWidthWalk continued;
        bool reached = false;
        // Each Run resumes from the state left by the previous one over a prefix 1000 points
        // longer, and must end where a single pass over 3000 points does.
        for (int count = 1000; count <= 3000 && !reached; count += 1000)
            reached = continued.Run(points.data(), count, width);
        HalfWidthWalk fresh;
        const bool freshReached = fresh.Run(points.data(), 3000, width);
        EXPECT_EQ(reached, freshReached) << width;
        EXPECT_EQ(continued.index, fresh.index) << width;
        EXPECT_EQ(continued.arcLength, fresh.arcLength) << width;
        EXPECT_EQ(continued.halfWidth, fresh.halfWidth) << width;
    }
}

TEST(SampledCurve, EvaluateGivesTheSlopePairAndKeepsX)
{
    CurvePoint pair[2] = {{0.459000021f, -1.0f}, {0.460000008f, -1.0f}};
    // y is recomputed as a·x² from the kept x: 0.8333·0.459² ≈ 0.17557. The -1 preset shows that
    // it is overwritten.
    EvaluateCurve(0.833333313f, pair, 2);
    EXPECT_EQ(pair[0].x, 0.459000021f);
    EXPECT_EQ(pair[1].x, 0.460000008f);
    EXPECT_EQ(pair[0].y, 0.175567508f);
    EXPECT_EQ(pair[1].y, 0.176333338f);
    EvaluateCurve(-0.833333313f, pair, 2);
    EXPECT_EQ(pair[0].y, -0.175567508f);
}

} // namespace
