#include "SunShape.h"

#include "WorkshopData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

const SunShape kDisc{SunShapeKind::Disc, 0.0};
const SunShape kBuie[] = {{SunShapeKind::Buie, 0.0},
                          {SunShapeKind::Buie, 0.05},
                          {SunShapeKind::Buie, 0.2},
                          {SunShapeKind::Buie, 0.4}};

// The even disc seen edge-on: the transverse density is a half ellipse.
double discCdf(double angleMrad)
{
    const double t = std::clamp(angleMrad / kSunHalfAngleMrad, -1.0, 1.0);
    return 0.5 + (t * std::sqrt(1.0 - t * t) + std::asin(t)) / kPi;
}

// The numerical projection of the round sun, checked where the answer is
// known in closed form.
TEST(SunShape, ProjectedDiscMatchesItsClosedForm)
{
    for (double a :
         {-5.0, -4.65, -4.6, -3.0, -1e-3, 0.0, 1e-6, 0.01, 1.0, 2.5, 4.0, 4.64, 4.6499, 4.65, 10.0})
        EXPECT_NEAR(SunTransverseCdf(kDisc, a), discCdf(a), 1e-10) << a;
}

// Buie's profile, radiance exp(kappa) theta^gamma outside the disc with
// kappa = 0.9 ln(13.5 chi) chi^-0.3 and gamma = 2.2 ln(0.52 chi) chi^0.43 - 0.1,
// gives about the circumsolar share it is asked for; exp(13.5 chi) chi^-0.3 as
// the factor would put several times as much light outside the disc.
TEST(SunShape, BuieGivesAboutTheCircumsolarRatioAskedFor)
{
    EXPECT_EQ(SunCircumsolarShare(kBuie[0]), 0.0);
    for (const SunShape& sun : kBuie) {
        if (sun.circumsolarRatio == 0)
            continue;
        EXPECT_NEAR(SunCircumsolarShare(sun), sun.circumsolarRatio, 0.25 * sun.circumsolarRatio)
            << sun.circumsolarRatio;
    }
    // Limb darkening: the edge of the disc is darker than its centre.
    EXPECT_EQ(SunRadiance(kBuie[1], 0.0), 1.0);
    EXPECT_LT(SunRadiance(kBuie[1], 4.6), 0.5);
    // A falling aureole, brighter with more circumsolar light.
    EXPECT_GT(SunRadiance(kBuie[1], 5.0), SunRadiance(kBuie[1], 20.0));
    EXPECT_GT(SunRadiance(kBuie[2], 10.0), SunRadiance(kBuie[1], 10.0));
    EXPECT_EQ(SunRadiance(kBuie[2], 44.0), 0.0);
    EXPECT_EQ(SunRadiance(kBuie[0], 5.0), 0.0);
}

TEST(SunShape, CdfRisesFromZeroToOneSymmetrically)
{
    for (const SunShape& sun : {kDisc, kBuie[1], kBuie[3]}) {
        double previous = 0.0;
        for (double a = -45.0; a <= 45.0; a += 0.05) {
            const double p = SunTransverseCdf(sun, a);
            EXPECT_GE(p, previous - 1e-15) << a;
            EXPECT_NEAR(p + SunTransverseCdf(sun, -a), 1.0, 1e-12) << a;
            previous = p;
        }
        EXPECT_EQ(SunTransverseCdf(sun, -kSunAureoleMrad), 0.0);
        EXPECT_EQ(SunTransverseCdf(sun, kSunAureoleMrad), 1.0);
    }
}

// Drawing at evenly spread u gives the distribution the sampler was built from.
TEST(SunShape, SamplerDrawsTheProjectedDistribution)
{
    for (const SunShape& sun : {kDisc, kBuie[0], kBuie[1], kBuie[3]}) {
        SCOPED_TRACE(testing::Message() << "circumsolar " << sun.circumsolarRatio);
        const SunAngleSampler sampler(sun);
        constexpr int kDraws = 1000000;
        std::vector<double> angles(kDraws);
        for (int i = 0; i < kDraws; ++i)
            angles[size_t(i)] = sampler.angle((i + 0.5) / kDraws);
        EXPECT_TRUE(std::is_sorted(angles.begin(), angles.end()));
        for (double a : {-20.0, -4.65, -4.0, -2.0, -0.5, 0.0, 0.3, 1.0, 3.0, 4.5, 4.7, 8.0, 30.0}) {
            const double share =
                double(std::upper_bound(angles.begin(), angles.end(), a * 1e-3) - angles.begin()) /
                kDraws;
            EXPECT_NEAR(share, SunTransverseCdf(sun, a), 2e-5) << a;
        }
        const double outer = sun.kind == SunShapeKind::Buie && sun.circumsolarRatio > 0
                                 ? kSunAureoleMrad
                                 : kSunHalfAngleMrad;
        EXPECT_DOUBLE_EQ(sampler.largestAngle(), outer * 1e-3);
        EXPECT_DOUBLE_EQ(sampler.angle(1.0), outer * 1e-3);
        EXPECT_DOUBLE_EQ(sampler.angle(0.0), -outer * 1e-3);
        EXPECT_EQ(sampler.angle(0.5), 0.0);
    }
    EXPECT_EQ(SunAngleSampler({SunShapeKind::Point, 0}).angle(0.9), 0.0);
}

// Towards the disc's edge and the aureole's end the table's nodes crowd into
// few cells of the sampler's guide, where one step no longer finds the node
// of u: there the angle still inverts the distribution. A node missed there
// would put the distribution off by up to 5e-3.
TEST(SunShape, SamplerInvertsTheDistributionInItsFarTails)
{
    for (const SunShape& sun : {kDisc, kBuie[0], kBuie[2]}) {
        SCOPED_TRACE(testing::Message() << "circumsolar " << sun.circumsolarRatio);
        const SunAngleSampler sampler(sun);
        for (int i = 0; i <= 4000; ++i) {
            const double tail = std::pow(10.0, -9.0 + 7.0 * i / 4000); // 1e-9 to 1e-2
            for (const double u : {tail, 1.0 - tail}) {
                const double cdf = SunTransverseCdf(sun, sampler.angle(u) * 1e3);
                ASSERT_NEAR(cdf, u, 1e-6) << u;
            }
        }
    }
}

TEST(SunShape, RefusesCircumsolarRatiosOutsideBuiesFit)
{
    for (double chi : {-0.01, 0.41, std::nan("")})
        EXPECT_FALSE(CheckSunShape({SunShapeKind::Buie, chi}).isEmpty()) << chi;
    for (double chi : {0.0, 0.1, 0.4})
        EXPECT_TRUE(CheckSunShape({SunShapeKind::Buie, chi}).isEmpty()) << chi;
}

} // namespace
