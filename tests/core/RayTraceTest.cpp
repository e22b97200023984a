#include "RayTrace.h"

#include "RayTraceFixtures.h"
#include "StartDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDisc = kSunHalfAngleMrad * 1e-3; // radians

struct Trough {
    const char* name;
    double f;          // focal height, metres
    double sheetWidth; // metres
    double edge() const { return SheetEdgeX(f, sheetWidth); }
    double smallest() const { return SmallestDiameter(f, edge()); }
};

const Trough kTroughs[] = {
    {"start", 0.3, 1.0},
    {"deep, rim angle over 90°", 0.1, 1.0},
    {"metres", 1.5, 5.0},
};

// The transverse angle of the even disc: its distribution function and the
// running integral of angle * density, both from -half-angle up to a.
double discCdf(double a)
{
    const double t = std::clamp(a / kDisc, -1.0, 1.0);
    return 0.5 + (t * std::sqrt(1.0 - t * t) + std::asin(t)) / kPi;
}
double discMoment(double a)
{
    const double t = std::clamp(a / kDisc, -1.0, 1.0);
    return -2.0 * kDisc / (3.0 * kPi) * std::pow(1.0 - t * t, 1.5);
}

// The share of the sun's light at a hit point of slope g' with transverse
// angles in [a, b], per unit of aperture: rays start evenly across the
// aperture, so a ray tilted by th meets the sheet at a spacing (1 + g' tan th)
// times the even one; tan th is th to 1e-5.
double lightBetween(double a, double b, double slope)
{
    if (!(b > a))
        return 0.0;
    return discCdf(b) - discCdf(a) + slope * (discMoment(b) - discMoment(a));
}

// The intercept of the ideal parabola without optical error, given the
// sun's light between two transverse angles at a hit point of slope g'. A
// ray reflected at x with transverse angle th passes the focal line at
// r sin|th|, so it is caught when |th| <= a = asin(R / r); the tube shades it
// on its way down when its angle lies within the same a of the direction th_c
// from x to the focal line.
template <class Light> double sunClosedForm(double f, double edge, double diameter, Light light)
{
    const double radius = 0.5 * diameter;
    const int steps = 200000; // the integrand is even in x
    double caught = 0, unshaded = 0;
    for (int i = 0; i < steps; ++i) {
        const double x = (i + 0.5) / steps * edge;
        const double y = x * x / (4.0 * f);
        const double a = std::asin(std::min(1.0, radius / (f + y)));
        const double toFocus = std::atan2(x, f - y);
        const double slope = x / (2.0 * f);
        const double hit = light(-a, a, slope);
        const double shade = light(toFocus - a, toFocus + a, slope);
        const double both = light(std::max(-a, toFocus - a), std::min(a, toFocus + a), slope);
        caught += hit - both;
        unshaded += 1.0 - shade;
    }
    return caught / unshaded;
}

double discClosedForm(double f, double edge, double diameter)
{
    return sunClosedForm(f, edge, diameter, lightBetween);
}

// The intercept under a point sun with a normal optical error sigma: only
// the rays at |x| <= R are shaded, and the reflected ray is caught when its
// error stays within asin(R / r).
double opticalErrorClosedForm(double f, double edge, double diameter, double sigma)
{
    const double radius = 0.5 * diameter;
    const int steps = 200000;
    double caught = 0;
    for (int i = 0; i < steps; ++i) {
        const double x = radius + (i + 0.5) / steps * (edge - radius);
        const double a = std::asin(std::min(1.0, radius / (f + x * x / (4.0 * f))));
        caught += std::erf(a / (sigma * std::sqrt(2.0)));
    }
    return caught / steps;
}

double standardError(double p, long long n)
{
    return std::sqrt(p * (1.0 - p) / static_cast<double>(n));
}

RayTraceOptions withTube(double diameter)
{
    RayTraceOptions o;
    o.tubeDiameter = diameter;
    return o;
}

// Every number of two traces, the curve included.
void expectIdentical(const RayTraceResult& a, const RayTraceResult& b)
{
    EXPECT_EQ(a.rays, b.rays);
    EXPECT_EQ(a.shadedRays, b.shadedRays);
    EXPECT_EQ(a.caughtRays, b.caughtRays);
    EXPECT_EQ(a.intercept, b.intercept);
    EXPECT_EQ(a.diameter90, b.diameter90);
    EXPECT_EQ(a.diameter95, b.diameter95);
    EXPECT_EQ(a.diameter99, b.diameter99);
    ASSERT_EQ(a.curve.size(), b.curve.size());
    for (size_t i = 0; i < a.curve.size(); ++i) {
        EXPECT_EQ(a.curve[i].diameter, b.curve[i].diameter);
        EXPECT_EQ(a.curve[i].intercept, b.curve[i].intercept);
    }
}

TEST(RayTraceIdeal, DiscSunMatchesClosedForm)
{
    for (const Trough& t : kTroughs) {
        const double smallest = t.smallest();
        for (double diameter : {0.4 * smallest, 0.8 * smallest, 0.97 * smallest, 1.02 * smallest,
                                DefaultTubeDiameter(smallest)}) {
            SCOPED_TRACE(testing::Message() << t.name << ", tube " << diameter * 1000 << " mm");
            const RayTraceResult r = TraceIdealTrough(t.f, t.edge(), withTube(diameter));
            ASSERT_EQ(r.status, RayTraceResult::Status::Done) << r.message.toStdString();
            const double expected = discClosedForm(t.f, t.edge(), diameter);
            if (diameter > smallest) {
                // Every reflected ray: nothing may be lost to rounding.
                EXPECT_EQ(expected, 1.0);
                EXPECT_EQ(r.caughtRays, r.reflectedRays);
            }
            EXPECT_NEAR(r.intercept, expected,
                        3.0 * standardError(expected, r.reflectedRays) + 1e-12);
        }
    }
}

// Any sun shape obeys the same closed form with its own projected
// distribution (here tabulated from SunTransverseCdf, which the sun's own
// tests check). The tilt's weight 1 + g' tan th changes these intercepts by
// less than 1e-7 and is left out.
TEST(RayTraceIdeal, BuieSunMatchesTheClosedFormOfItsProjection)
{
    const Trough& t = kTroughs[0];
    for (double chi : {0.05, 0.2}) {
        const SunShape sun{SunShapeKind::Buie, chi};
        constexpr int kTable = 40000;
        std::vector<double> cdf(kTable + 1);
        for (int i = 0; i <= kTable; ++i)
            cdf[size_t(i)] = SunTransverseCdf(sun, kSunAureoleMrad * (2.0 * i / kTable - 1.0));
        auto cdfAt = [&](double angle) {
            const double p = std::clamp((angle * 1e3 / kSunAureoleMrad + 1.0) * 0.5 * kTable, 0.0,
                                        double(kTable) - 1e-9);
            const int i = static_cast<int>(p);
            return cdf[size_t(i)] + (p - i) * (cdf[size_t(i) + 1] - cdf[size_t(i)]);
        };
        auto light = [&](double a, double b, double) { return b > a ? cdfAt(b) - cdfAt(a) : 0.0; };
        for (double diameter :
             {0.8 * t.smallest(), DefaultTubeDiameter(t.smallest()), 4 * t.smallest()}) {
            SCOPED_TRACE(testing::Message() << chi << ", tube " << diameter * 1000 << " mm");
            RayTraceOptions o = withTube(diameter);
            o.sun = sun;
            const RayTraceResult r = TraceIdealTrough(t.f, t.edge(), o);
            const double expected = sunClosedForm(t.f, t.edge(), diameter, light);
            EXPECT_NEAR(r.intercept, expected, 3.0 * standardError(expected, r.reflectedRays));
        }
    }
    // Without the tilt's weight the even disc's closed form moves by less than that.
    const double diameter = 0.8 * t.smallest();
    const double unweighted =
        sunClosedForm(t.f, t.edge(), diameter,
                      [](double a, double b, double) { return lightBetween(a, b, 0.0); });
    EXPECT_NEAR(unweighted, discClosedForm(t.f, t.edge(), diameter), 1e-7);
}

TEST(RayTraceIdeal, OpticalErrorMatchesErrorFunctionIntegral)
{
    for (const Trough& t : kTroughs) {
        for (double sigmaMrad : {1.0, 3.0, 8.0}) {
            const double diameter = DefaultTubeDiameter(t.smallest());
            SCOPED_TRACE(testing::Message() << t.name << ", " << sigmaMrad << " mrad");
            RayTraceOptions o = withTube(diameter);
            o.sun.kind = SunShapeKind::Point;
            o.opticalErrorMrad = sigmaMrad;
            const RayTraceResult r = TraceIdealTrough(t.f, t.edge(), o);
            ASSERT_EQ(r.status, RayTraceResult::Status::Done);
            const double expected =
                opticalErrorClosedForm(t.f, t.edge(), diameter, sigmaMrad * 1e-3);
            EXPECT_NEAR(r.intercept, expected, 3.0 * standardError(expected, r.reflectedRays));
            // A point sun is shaded exactly where |x| <= R.
            EXPECT_NEAR(r.shadowShare, 0.5 * diameter / t.edge(),
                        3.0 * standardError(0.5 * diameter / t.edge(), r.rays));
        }
    }
}

TEST(RayTraceIdeal, ReachesTheAskedPrecisionAndSaysHowManyRays)
{
    const Trough& t = kTroughs[0];
    // About half the light on a small tube needs the most rays, nearly all
    // of it the fewest.
    const RayTraceResult half = TraceIdealTrough(t.f, t.edge(), withTube(0.35 * t.smallest()));
    const RayTraceResult most = TraceIdealTrough(t.f, t.edge(), withTube(0.97 * t.smallest()));
    for (const RayTraceResult* r : {&half, &most}) {
        ASSERT_EQ(r->status, RayTraceResult::Status::Done);
        EXPECT_TRUE(r->precisionReached);
        EXPECT_LE(r->interceptHalfWidth, 0.001);
        EXPECT_LE(1.96 * standardError(r->intercept, r->reflectedRays), 0.001);
        EXPECT_EQ(r->rays % (kRayTraceBlock * kRayTraceRoundBlocks), 0);
        EXPECT_EQ(r->reflectedRays, r->rays - r->shadedRays);
    }
    EXPECT_GT(half.rays, 900000);
    EXPECT_LT(most.rays, 300000);

    RayTraceOptions o = withTube(0.35 * t.smallest());
    o.fixedRays = 10000;
    const RayTraceResult quick = TraceIdealTrough(t.f, t.edge(), o);
    EXPECT_EQ(quick.rays, 3 * kRayTraceBlock);
    EXPECT_FALSE(quick.precisionReached);
}

TEST(RayTraceIdeal, CurveDiametersAndConcentrationAgree)
{
    const Trough& t = kTroughs[0];
    RayTraceOptions o = withTube(DefaultTubeDiameter(t.smallest()));
    o.opticalErrorMrad = 3.0;
    const RayTraceResult r = TraceIdealTrough(t.f, t.edge(), o);
    ASSERT_EQ(r.status, RayTraceResult::Status::Done);
    EXPECT_DOUBLE_EQ(r.aperture, 2.0 * t.edge());
    EXPECT_DOUBLE_EQ(r.concentration, r.aperture / (kPi * o.tubeDiameter));
    EXPECT_EQ(r.tubeDiameter, o.tubeDiameter);

    ASSERT_EQ(r.curve.size(), 101u);
    EXPECT_EQ(r.curve.front().diameter, 0.0);
    EXPECT_EQ(r.curve.front().intercept, 0.0);
    EXPECT_NEAR(r.curve.back().diameter, std::max(2.0 * o.tubeDiameter, 1.25 * r.diameter99),
                1e-12);
    // The curve point at twice the chosen radius, traced with that tube.
    RayTraceOptions twice = o;
    twice.tubeDiameter = r.curve.back().diameter;
    const RayTraceResult wide = TraceIdealTrough(t.f, t.edge(), twice);
    EXPECT_NEAR(r.curve.back().intercept, wide.intercept, 2.0 * wide.interceptHalfWidth);

    // Each diameter that catches a share does, and one 0,1 % smaller does not
    // (the distances are binned 0,07 % wide).
    ASSERT_TRUE(r.diameter90 < r.diameter95 && r.diameter95 < r.diameter99);
    for (auto [diameter, share] : {std::pair{r.diameter90, 0.90}, std::pair{r.diameter95, 0.95},
                                   std::pair{r.diameter99, 0.99}}) {
        RayTraceOptions at = o;
        at.tubeDiameter = diameter;
        at.maxRays = r.rays;
        at.fixedRays = r.rays;
        at.tubeDiameter = diameter * (1.0 + 1e-3);
        EXPECT_GE(TraceIdealTrough(t.f, t.edge(), at).intercept, share);
        at.tubeDiameter = diameter * (1.0 - 1e-3);
        EXPECT_LT(TraceIdealTrough(t.f, t.edge(), at).intercept, share);
    }
    // The tube shades a strip about as wide as itself.
    EXPECT_NEAR(r.shadowShare, o.tubeDiameter / r.aperture, 0.0005);
}

TEST(RayTraceProfile, DenseParabolaGivesTheIdealAnswer)
{
    struct Case {
        const char* name;
        Trough trough;
        double diameterOfSmallest; // 0: the default diameter
        SunShape sun;
        double errorMrad;
    };
    const Case cases[] = {
        {"start, small tube", kTroughs[0], 0.8, {}, 0.0},
        {"start, default tube, optical error", kTroughs[0], 0.0, {}, 2.0},
        {"start, Buie sun", kTroughs[0], 0.0, {SunShapeKind::Buie, 0.1}, 1.0},
        // Many reflected rays miss the small tube and strike the far side.
        {"deep, small tube", kTroughs[1], 0.3, {}, 30.0},
        {"metres", kTroughs[2], 0.0, {}, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double edge = c.trough.edge();
        RayTraceOptions o;
        o.tubeDiameter = c.diameterOfSmallest > 0 ? c.diameterOfSmallest * c.trough.smallest()
                                                  : DefaultTubeDiameter(c.trough.smallest());
        o.sun = c.sun;
        o.opticalErrorMrad = c.errorMrad;
        const RayTraceResult ideal = TraceIdealTrough(c.trough.f, edge, o);
        const RayTraceResult dense =
            TraceSheetProfile(c.trough.f, ParabolaProfile(c.trough.f, edge, 20001), o);
        ASSERT_EQ(dense.status, RayTraceResult::Status::Done) << dense.message.toStdString();
        // The same rays on nearly the same surface: only rays grazing the
        // tube may change sides.
        EXPECT_EQ(dense.rays, ideal.rays);
        EXPECT_NEAR(dense.intercept, ideal.intercept, 1e-4);
        EXPECT_NEAR(dense.shadowShare, ideal.shadowShare, 1e-5);
        for (auto [a, b] : {std::pair{dense.diameter90, ideal.diameter90},
                            std::pair{dense.diameter95, ideal.diameter95},
                            std::pair{dense.diameter99, ideal.diameter99}})
            EXPECT_NEAR(a, b, 1e-4 * b);
        for (size_t i = 0; i < dense.curve.size(); ++i)
            EXPECT_NEAR(dense.curve[i].intercept, ideal.curve[i].intercept, 1e-4);
    }
}

TEST(RayTraceProfile, PerturbedSheetNeverBeatsTheParabola)
{
    const Trough& t = kTroughs[0];
    const double f = t.f, edge = t.edge();
    const double x1 = 0.6 * edge;
    auto flattened = [&](double k) {
        return [=](double x) {
            const double a1 = ParabolaAngle(f, x1);
            return x <= x1 ? ParabolaAngle(f, x) : a1 + k * (ParabolaAngle(f, x) - a1);
        };
    };
    struct Perturbation {
        const char* name;
        std::function<double(double)> angle;
    };
    const Perturbation perturbations[] = {
        {"outer part 10 % flatter", flattened(0.9)},
        {"outer part half as curved", flattened(0.5)},
        {"focal length 3 % long", [&](double x) { return ParabolaAngle(1.03 * f, x); }},
        {"slope ripple of 1 mrad",
         [&](double x) { return ParabolaAngle(f, x) + 1e-3 * std::sin(2 * kPi * x / 0.05); }},
    };
    for (double diameter :
         {0.6 * t.smallest(), 0.9 * t.smallest(), DefaultTubeDiameter(t.smallest())}) {
        RayTraceOptions o = withTube(diameter);
        o.opticalErrorMrad = 1.0;
        const RayTraceResult ideal = TraceIdealTrough(f, edge, o);
        for (const Perturbation& p : perturbations) {
            SCOPED_TRACE(testing::Message() << p.name << ", tube " << diameter * 1000 << " mm");
            const RayTraceResult r =
                TraceSheetProfile(f, ProfileFromAngles(edge, 8001, p.angle), o);
            ASSERT_EQ(r.status, RayTraceResult::Status::Done) << r.message.toStdString();
            EXPECT_LE(r.intercept,
                      ideal.intercept + 3.0 * standardError(ideal.intercept, ideal.reflectedRays));
        }
    }
    // A sheet half as curved outside loses a clear share even on the large tube.
    RayTraceOptions o = withTube(DefaultTubeDiameter(t.smallest()));
    const RayTraceResult flat =
        TraceSheetProfile(f, ProfileFromAngles(edge, 8001, flattened(0.5)), o);
    EXPECT_LT(flat.intercept, TraceIdealTrough(f, edge, o).intercept - 0.05);
}

// A dent far too small to change any ray but enough to make the sheet curve
// both ways sends the trace down its general search, which must find what
// the fast one finds.
TEST(RayTraceProfile, GeneralSearchAgreesWithTheFastOne)
{
    // A coarse profile too: the fast path's tangents, interpolated between
    // few points, are made unit length per cell for its reflection.
    for (const auto& [t, points] :
         {std::pair{kTroughs[0], 4001}, std::pair{kTroughs[1], 4001}, std::pair{kTroughs[0], 41}}) {
        SCOPED_TRACE(testing::Message() << t.name << ", " << points << " points");
        const SheetProfile smooth = ParabolaProfile(t.f, t.edge(), points);
        SheetProfile dented = smooth;
        dented.half[size_t(points / 2)].y += 1e-11L;
        RayTraceOptions o = withTube(0.5 * t.smallest());
        o.opticalErrorMrad = 20.0;
        const RayTraceResult fast = TraceSheetProfile(t.f, smooth, o);
        const RayTraceResult general = TraceSheetProfile(t.f, dented, o);
        ASSERT_EQ(general.status, RayTraceResult::Status::Done);
        EXPECT_EQ(general.rays, fast.rays);
        EXPECT_NEAR(general.intercept, fast.intercept, 1e-5);
        EXPECT_EQ(general.shadedRays, fast.shadedRays);
        EXPECT_NEAR(general.diameter99, fast.diameter99, 1e-6 * fast.diameter99);
    }
}

// A sheet with a hump at its centre and a true parabola beyond it, lowered by
// the hump: the general search must send the hump's light from its flanks
// into the sheet, and the rest to the lowered focal line.
TEST(RayTraceProfile, SheetCurvingBothWaysLosesWhatStrikesItAgain)
{
    const Trough& t = kTroughs[0];
    const double edge = t.edge();
    const double hump = 0.05; // the hump spans |x| < 5 cm
    auto angle = [&](double x) {
        const double base = ParabolaAngle(t.f, x);
        return x < hump ? base - 0.6 * std::sin(kPi * x / hump) : base;
    };
    const SheetProfile humped = ProfileFromAngles(edge, 8001, angle);
    const ProfilePoint& beyond = humped.half[1000];
    ASSERT_GT(beyond.x, hump);
    const double lowered =
        static_cast<double>(beyond.x * beyond.x / (4.0L * t.f) - beyond.y); // about 19 mm
    const RayTraceOptions o = withTube(DefaultTubeDiameter(t.smallest()));
    const RayTraceResult r = TraceSheetProfile(t.f - lowered, humped, o);
    ASSERT_EQ(r.status, RayTraceResult::Status::Done) << r.message.toStdString();
    // Everything from beyond the hump is caught; of the hump's own share of
    // the aperture, its steep flanks lose a good part.
    const double beyondShare = (edge - hump) / edge;
    EXPECT_GE(r.intercept, beyondShare - 0.002);
    EXPECT_LT(r.intercept, 1.0 - 0.02);
    // At the design focal line, 19 mm above, hardly anything is caught.
    EXPECT_LT(TraceSheetProfile(t.f, humped, o).intercept, 0.3);
}

TEST(RayTrace, SameSeedGivesTheSameNumbersOnAnyNumberOfThreads)
{
    const Trough& t = kTroughs[0];
    RayTraceOptions o = withTube(0.8 * t.smallest());
    o.opticalErrorMrad = 2.0;
    o.sun = {SunShapeKind::Buie, 0.05};
    SheetProfile dented = ParabolaProfile(t.f, t.edge(), 4001);
    dented.half[1000].y += 1e-11L;
    const SheetProfile surfaces[] = {ParabolaProfile(t.f, t.edge(), 4001), dented};
    o.threads = 1;
    const RayTraceResult ideal1 = TraceIdealTrough(t.f, t.edge(), o);
    std::vector<RayTraceResult> profile1;
    for (const SheetProfile& s : surfaces)
        profile1.push_back(TraceSheetProfile(t.f, s, o));
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        o.threads = threads;
        expectIdentical(ideal1, TraceIdealTrough(t.f, t.edge(), o));
        for (size_t i = 0; i < profile1.size(); ++i)
            expectIdentical(profile1[i], TraceSheetProfile(t.f, surfaces[i], o));
    }
    o.seed ^= 1;
    EXPECT_NE(TraceIdealTrough(t.f, t.edge(), o).caughtRays, ideal1.caughtRays);
}

// A trace for comparing instruction paths: the ideal parabola, a profile of
// `points` points curving one way, or (points < 0) one with a hump at the
// centre, which curves both ways.
struct PathCase {
    const char* name;
    Trough trough;
    SunShape sun;
    double errorMrad;
    int points; // 0: the ideal parabola
};

// The first index where two rows differ in any bit (-1: none; the shorter
// row's length when one is longer), so that a failure names one entry and
// not a hundred thousand.
template <class T> long long firstDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return static_cast<long long>(i);
    return a.size() == b.size() ? -1 : static_cast<long long>(n);
}

RayTraceResult traceOnPath(const PathCase& c, RayTracePath path, RayTraceDetail* detail)
{
    const Trough& t = c.trough;
    RayTraceOptions o = withTube(0.7 * t.smallest());
    o.sun = c.sun;
    o.opticalErrorMrad = c.errorMrad;
    o.fixedRays = 100000;
    o.threads = 2;
    o.path = path;
    RayTraceControl control;
    control.detail = detail;
    if (c.points == 0)
        return TraceIdealTrough(t.f, t.edge(), o, &control);
    const SheetProfile profile =
        c.points > 0
            ? ParabolaProfile(t.f, t.edge(), c.points)
            : ProfileFromAngles(t.edge(), 4001, [&](double x) {
                  return ParabolaAngle(t.f, x) - (x < 0.05 ? 0.6 * std::sin(kPi * x / 0.05) : 0.0);
              });
    return TraceSheetProfile(t.f, profile, o, &control);
}

// The wider instruction paths run the same operations in the same order as
// the baseline: every count and every bin agree to the bit, on each surface's
// common and rare cases (tails of the optical error beyond the series,
// reflections away from the tube, sheets curving both ways).
TEST(RayTrace, WiderPathsGiveTheBaselinesNumbersToTheBit)
{
    const PathCase cases[] = {
        {"ideal, disc", kTroughs[0], {}, 0.0, 0},
        {"ideal deep, Buie, large error", kTroughs[1], {SunShapeKind::Buie, 0.3}, 80.0, 0},
        {"profile one way, Buie", kTroughs[0], {SunShapeKind::Buie, 0.05}, 2.0, 4001},
        {"coarse profile, large error", kTroughs[1], {}, 60.0, 41},
        {"profile both ways, point sun", kTroughs[0], {SunShapeKind::Point, 0}, 3.0, -1},
    };
    bool compared = false;
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        RayTraceDetail base;
        const RayTraceResult baseline = traceOnPath(c, RayTracePath::Baseline, &base);
        ASSERT_EQ(baseline.status, RayTraceResult::Status::Done);
        // Every ray in each histogram; no more rays have both distances
        // within a radius than have their way down within it.
        for (const std::vector<std::uint32_t>* h : {&base.out, &base.in, &base.both})
            EXPECT_EQ(std::accumulate(h->begin(), h->end(), 0LL), baseline.rays);
        long long in = 0, both = 0;
        for (size_t b = 0; b < base.in.size(); ++b) {
            in += base.in[b];
            both += base.both[b];
            ASSERT_LE(both, in) << "bucket " << b;
        }
        for (RayTracePath path : {RayTracePath::Avx2, RayTracePath::Avx512}) {
            if (!RayTracePathAvailable(path))
                continue;
            SCOPED_TRACE(path == RayTracePath::Avx2 ? "AVX2" : "AVX-512");
            RayTraceDetail wide;
            expectIdentical(baseline, traceOnPath(c, path, &wide));
            EXPECT_EQ(firstDifference(wide.out, base.out), -1);
            EXPECT_EQ(firstDifference(wide.in, base.in), -1);
            EXPECT_EQ(firstDifference(wide.both, base.both), -1);
            // Each ray's distances too, which a rounding apart would seldom
            // move into another bin.
            ASSERT_EQ(wide.rayOut.size(), size_t(baseline.rays));
            EXPECT_EQ(firstDifference(wide.rayIn, base.rayIn), -1);
            EXPECT_EQ(firstDifference(wide.rayOut, base.rayOut), -1);
            compared = true;
        }
    }
    if (!compared)
        GTEST_SKIP() << "the processor has no wider path";
}

TEST(RayTrace, ReportsProgressAndStopsWhenCancelled)
{
    const Trough& t = kTroughs[0];
    const RayTraceOptions o = withTube(0.35 * t.smallest());
    std::vector<double> seen;
    RayTraceControl control;
    control.progress = [&](double p) { seen.push_back(p); };
    ASSERT_EQ(TraceIdealTrough(t.f, t.edge(), o, &control).status, RayTraceResult::Status::Done);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);

    std::atomic<bool> cancel{true};
    control.cancel = &cancel;
    EXPECT_EQ(TraceIdealTrough(t.f, t.edge(), o, &control).status,
              RayTraceResult::Status::Cancelled);
    // Cancelled half-way, from the progress report as a window would.
    cancel = false;
    seen.clear();
    control.progress = [&](double p) {
        seen.push_back(p);
        if (p > 0.2)
            cancel = true;
    };
    EXPECT_EQ(TraceSheetProfile(t.f, ParabolaProfile(t.f, t.edge(), 1001), o, &control).status,
              RayTraceResult::Status::Cancelled);
    EXPECT_LT(seen.back(), 0.5);
}

TEST(RayTrace, RefusesWhatCannotBeTraced)
{
    const Trough& t = kTroughs[0];
    const SheetProfile good = ParabolaProfile(t.f, t.edge(), 101);
    const RayTraceOptions ok = withTube(0.03);
    auto profileWith = [&](auto change) {
        SheetProfile p = good;
        change(p);
        return p;
    };
    auto optionsWith = [&](auto change) {
        RayTraceOptions o = ok;
        change(o);
        return o;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double f;
        SheetProfile profile;
        RayTraceOptions options;
    };
    const Case cases[] = {
        {"focal height zero", 0.0, good, ok},
        {"focal height NaN", nan, good, ok},
        {"tube of zero diameter", t.f, good, optionsWith([](auto& o) { o.tubeDiameter = 0; })},
        {"tube touching the sheet", t.f, good, optionsWith([](auto& o) { o.tubeDiameter = 0.6; })},
        {"negative optical error", t.f, good,
         optionsWith([](auto& o) { o.opticalErrorMrad = -1; })},
        {"circumsolar ratio too large", t.f, good, optionsWith([](auto& o) {
             o.sun = {SunShapeKind::Buie, 0.5};
         })},
        {"no curve points", t.f, good, optionsWith([](auto& o) { o.curvePoints = 1; })},
        {"one point", t.f, profileWith([](auto& p) { p.half.resize(1); }), ok},
        {"not from the centre line", t.f, profileWith([](auto& p) { p.half[0].x = 0.001L; }), ok},
        {"x not rising", t.f, profileWith([](auto& p) { p.half[50].x = p.half[49].x; }), ok},
        {"y not finite", t.f, profileWith([&](auto& p) { p.half[10].y = nan; }), ok},
        {"vertical tangent", t.f, profileWith([](auto& p) { p.half[10].angle = kPi / 2; }), ok},
        {"focal line below the sheet's centre", t.f, profileWith([](auto& p) {
             for (ProfilePoint& q : p.half)
                 q.y += 1.0L;
         }),
         ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RayTraceResult r = TraceSheetProfile(c.f, c.profile, c.options);
        EXPECT_EQ(r.status, RayTraceResult::Status::Refused);
        EXPECT_FALSE(r.message.isEmpty());
    }
    EXPECT_EQ(TraceIdealTrough(t.f, 0.0, ok).status, RayTraceResult::Status::Refused);
    EXPECT_EQ(TraceIdealTrough(t.f, t.edge(), withTube(2 * t.f)).status,
              RayTraceResult::Status::Refused);
}

TEST(RayTrace, DefaultTubeDiameterIsTheNextWholeMillimetre)
{
    const struct {
        double smallest, expected; // metres
    } cases[] = {
        {0.0270001, 0.028},     {0.0279999, 0.028}, {0.028, 0.028},
        {0.028 + 1e-15, 0.028}, {0.0281, 0.029},    {0.0004, 0.001},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DefaultTubeDiameter(c.smallest), c.expected) << c.smallest;

    WorkshopData data;
    ASSERT_TRUE(ComputeWorkshopData(WorkshopInputOf(StartDesign(), 0.0, 0.05, 0.0), &data));
    EXPECT_DOUBLE_EQ(DefaultTubeDiameter(data), std::ceil(data.receiverDiameter * 1000.0) / 1000.0);
    EXPECT_GE(DefaultTubeDiameter(data), data.receiverDiameter);
}

TEST(RayTrace, NormalQuantileInvertsTheNormalDistribution)
{
    for (double p : {1e-12, 1e-6, 0.001, 0.02, 0.02425, 0.1, 0.3, 0.5, 0.7, 0.9, 0.97575, 0.99,
                     1 - 1e-6, 1 - 1e-12}) {
        // The tail beyond z, compared where it is small and exact.
        const double z = NormalQuantile(p);
        const double tail = std::min(p, 1 - p);
        EXPECT_EQ(z < 0, p < 0.5) << p;
        EXPECT_NEAR(0.5 * std::erfc(std::abs(z) / std::sqrt(2.0)), tail, 1e-7 * tail) << p;
    }
}

} // namespace
