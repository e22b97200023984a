#include "Parabola.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The arc length by Simpson's rule over the line element, independent of
// the closed form.
long double arcBySimpson(long double f, long double x)
{
    const int n = 20000;
    const long double h = x / n;
    const auto element = [f](long double t) {
        const long double u = t / (2 * f);
        return std::sqrt(1 + u * u);
    };
    long double sum = element(0) + element(x);
    for (int i = 1; i < n; ++i)
        sum += (i % 2 ? 4 : 2) * element(i * h);
    return sum * h / 3;
}

} // namespace

TEST(Parabola, HeightSlopeAndCurvature)
{
    const Parabola p(0.25L); // y = x^2
    EXPECT_EQ(p.height(3), 9);
    EXPECT_EQ(p.height(-3), 9);
    EXPECT_EQ(p.slope(3), 6);
    EXPECT_NEAR(double(p.slopeAngle(0.5L)), M_PI / 4, 1e-15);
    EXPECT_EQ(p.radiusOfCurvature(0), 0.5L); // 2f at the vertex
    // y = x^2 at x = 1: (1 + 4)^1.5 / 2.
    EXPECT_NEAR(double(p.radiusOfCurvature(1)), std::pow(5.0, 1.5) / 2, 1e-14);
}

TEST(Parabola, ArcLengthAgainstTheClosedFormAndSimpson)
{
    // y = x^2 from 0 to 1: (2 sqrt 5 + asinh 2) / 4.
    EXPECT_NEAR(double(Parabola(0.25L).arcLength(1)), (2 * std::sqrt(5.0) + std::asinh(2.0)) / 4,
                1e-15);
    const struct {
        long double f, x;
    } cases[] = {{0.3L, 0.459L}, {0.1L, 0.5L}, {1.5L, 2.3L}, {1000.0L, 4.0L}, {0.0005L, 0.4L}};
    for (const auto& c : cases) {
        const Parabola p(c.f);
        const long double s = p.arcLength(c.x);
        EXPECT_NEAR(double(s), double(arcBySimpson(c.f, c.x)), 1e-12 * double(s)) << double(c.f);
        EXPECT_EQ(p.arcLength(-c.x), -s);
    }
}

TEST(Parabola, XAtArcLengthInvertsTheArcLength)
{
    const long double fs[] = {1e-4L, 0.1L, 0.3L, 1.5L, 1e6L};
    const long double xs[] = {1e-9L, 1e-3L, 0.459L, 1.0L, 37.0L, 2046.0L, 1e5L};
    for (long double f : fs)
        for (long double x : xs) {
            const Parabola p(f);
            const long double back = p.xAtArcLength(p.arcLength(x));
            EXPECT_NEAR(double(back / x), 1.0, 1e-15) << double(f) << " " << double(x);
            EXPECT_EQ(p.xAtArcLength(-p.arcLength(x)), -back);
        }
    EXPECT_EQ(Parabola(0.3L).xAtArcLength(0), 0);
    EXPECT_TRUE(std::isnan(Parabola(0.3L).xAtArcLength(NAN)));
}

// The offset curve straight above x: its foot's offset point lands on x, to
// rounding, on flat and steep stretches, for thin and thick offsets.
TEST(Parabola, OffsetPointAboveAnX)
{
    for (long double f : {0.3L, 0.02L, 1000.0L}) {
        const Parabola p(f);
        for (long double d : {0.0L, 0.0015L, 0.003L, 0.5L})
            for (long double x : {0.0L, 1e-9L, 0.0918L, -0.459L, 2.5L, 600.0L}) {
                const long double foot = p.offsetFootAt(x, d);
                const ParabolaPoint q = p.offsetPointAbove(x, d);
                EXPECT_NEAR(double(q.x), double(x), 1e-15 * std::max(1.0L, std::fabs(x)))
                    << f << " " << d << " " << x;
                EXPECT_LE(std::fabs(foot), std::fabs(x)) << "the offset leans outwards";
                EXPECT_EQ(q.y, p.offsetPoint(foot, d).y);
            }
    }
}

TEST(Parabola, NormalAndOffsetPoint)
{
    const Parabola p(0.3L);
    for (long double x : {0.0L, 0.2L, -0.45L, 3.0L}) {
        const ParabolaPoint n = p.normal(x);
        EXPECT_NEAR(double(n.x * n.x + n.y * n.y), 1.0, 1e-18);
        // Across the tangent (1, slope) and away from the focus: downward.
        EXPECT_NEAR(double(n.x + n.y * p.slope(x)), 0.0, 1e-18);
        EXPECT_LT(n.y, 0);
        const ParabolaPoint q = p.offsetPoint(x, 0.002L);
        EXPECT_NEAR(double(std::hypot(q.x - x, q.y - p.height(x))), 0.002, 1e-18);
        EXPECT_NEAR(double(q.x - x), double(0.002L * n.x), 1e-18);
    }
}
