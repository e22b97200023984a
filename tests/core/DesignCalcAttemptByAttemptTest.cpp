// The chunked search must give exactly what sampling and walking every
// attempt afresh gives, bit for bit.
#include "DesignCalcAttemptByAttempt.h"
#include "CurveWalk.h"
#include "DesignCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Compares vectors by raw bytes, so 0.0 and -0.0 differ while identical NaNs match; empty vectors
// are equal without memcmp touching their data pointers.
template <typename T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Single-value byte comparison, with the same NaN and signed-zero behaviour as the vector form.
template <typename T> bool sameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Floating fields and row vectors are compared by bytes, every other field with ==, and each
// failure is tagged with the design name.
void expectIdentical(const DesignResult& got, const DesignResult& want, const std::string& name)
{
    EXPECT_EQ(got.status, want.status) << name;
    EXPECT_EQ(got.message, want.message) << name;
    EXPECT_TRUE(sameBytes(got.sheetWidth, want.sheetWidth)) << name;
    EXPECT_TRUE(sameBytes(got.focalHeight, want.focalHeight)) << name;
    EXPECT_TRUE(sameBytes(got.beamSpacing, want.beamSpacing)) << name;
    EXPECT_TRUE(sameBytes(got.coefficient, want.coefficient)) << name;
    EXPECT_TRUE(sameBytes(got.halfWidth, want.halfWidth)) << name;
    EXPECT_EQ(got.chunkCount, want.chunkCount) << name;
    EXPECT_EQ(got.beamCount, want.beamCount) << name;
    EXPECT_TRUE(sameBytes(got.apertureWidth, want.apertureWidth)) << name;
    EXPECT_EQ(got.apertureWidthText, want.apertureWidthText) << name;
    EXPECT_EQ(got.spacingAdjusted, want.spacingAdjusted) << name;
    EXPECT_TRUE(sameBytes(got.adjustedSpacing, want.adjustedSpacing)) << name;
    EXPECT_EQ(got.adjustedSpacingText, want.adjustedSpacingText) << name;
    EXPECT_EQ(got.hasBeams, want.hasBeams) << name;
    EXPECT_TRUE(sameBytes(got.beamRows, want.beamRows)) << name;
    EXPECT_TRUE(sameBytes(got.curveRows, want.curveRows)) << name;
    EXPECT_EQ(got.xMin, want.xMin) << name;
    EXPECT_EQ(got.xMax, want.xMax) << name;
    EXPECT_EQ(got.yMin, want.yMin) << name;
    EXPECT_EQ(got.yMax, want.yMax) << name;
    EXPECT_EQ(got.step, want.step) << name;
    EXPECT_TRUE(sameBytes(got.labelScale, want.labelScale)) << name;
    EXPECT_TRUE(sameBytes(got.curve, want.curve)) << name;
}

// Arc length walked over all `count` samples of the curve for f, as the
// largest float not above it: half a sheet of twice that is reached exactly
// on the last sample and not before.
float arcLengthOf(float focalHeight, int count)
{
    HalfWidthWalk walk;
    // An infinite target keeps the walk from stopping early, so arcLength is the total over all
    // count samples.
    walk.RunSampled(SampledCoefficient(focalHeight), kSampleStep, count,
                    std::numeric_limits<float>::infinity());
    float arc = static_cast<float>(walk.arcLength);
    // The float cast may round up past the double; one step toward zero then gives the largest
    // float not above it, so a half sheet of that size cannot overshoot the walked length.
    if (arc > walk.arcLength)
        arc = std::nextafter(arc, 0.0f);
    return arc;
}

// One test case: the sheet width as a number, and focal height and spacing as text, some with
// decimal commas and some deliberately invalid.
struct Design {
    std::string name;
    double width;
    std::string focal;
    std::string spacing;
    Unit unit;
};

TEST(DesignCalcAttemptByAttempt, ChunkedSearchMatchesTheAttemptByAttemptLoop)
{
    std::vector<Design> designs = {
        {"start design mm", 1000.0, "300,00", "100,00", Unit::Millimetres},
        {"start design m", 1.0, "0,30", "0,10", Unit::Metres},
        {"second run m", 1.0, "0,30", "0,09", Unit::Metres},
        {"3 m / 0.5 m", 3.0, "0,5", "0,25", Unit::Metres},
        {"3000 mm / 500 mm", 3000.0, "500,00", "250,00", Unit::Millimetres},
        {"10 m / 2 m", 10.0, "2", "0,3", Unit::Metres},
        {"40 m / 100 m", 40.0, "100", "0", Unit::Metres},
        {"100 m / 0.5 m", 100.0, "0,5", "1", Unit::Metres},
        {"200 m nearly flat", 200.0, "1000000", "7", Unit::Metres},
        {"downward 10 m", 10.0, "-2", "0,3", Unit::Metres},
        {"odd count kept", 1000.0, "300,00", "150,00", Unit::Millimetres},
        {"spacing beyond edge", 1000.0, "300,00", "1000,00", Unit::Millimetres},
        {"no spacing", 3.0, "0,3", "0", Unit::Metres},
        {"negative spacing", 3.0, "0,3", "-1", Unit::Metres},
        {"negative sheet", -1.0, "0,3", "0,1", Unit::Metres},
        {"unit -1 as mm", 5000.0, "700", "333", UnitOfNumber(-1)},
        {"zero sheet", 0.0, "0,3", "0,1", Unit::Metres},
        {"bad text", 1.0, "abc", "0,1", Unit::Metres},
        {"focal height too small", 1.0, "1e-30", "0,1", Unit::Metres},
        {"steep but finite", 1.0, "1e-12", "0,1", Unit::Metres},
        // The largest design: 1,024 chunks, every row's angle from the
        // double arctangent or its long-double fallback.
        {"largest design", 2046.0, "1000000", "0", Unit::Metres},
    };
    // Sheets whose half is exactly, just under and just over the arc length
    // at the last point of the first one and two chunks: the walk stands on
    // the old last point when the next chunk arrives.
    for (const int count : {1000, 2000}) {
        // At focal height 0.3 the last sample is index 999 or 1999, the final point of the first
        // one or two chunks.
        const float arc = arcLengthOf(0.3f, count);
        // Twice the arc, then one float below and one above it, so the half sheet lands exactly
        // on, just short of and just past that last point.
        const float sheets[] = {2 * arc, std::nextafter(2 * arc, 0.0f),
                                std::nextafter(2 * arc, 1e9f)};
        const char* kinds[] = {"exactly", "just under", "just over"};
        for (int i = 0; i < 3; ++i)
            designs.push_back(
                {std::string("half sheet ") + kinds[i] + " the arc at " + std::to_string(count - 1),
                 sheets[i], "0,3", "0,1", Unit::Metres});
    }

    for (const Design& d : designs) {
        const DesignInput input{d.width, QString::fromStdString(d.focal),
                                QString::fromStdString(d.spacing), d.unit};
        // The default chunked search and SearchCurveAttemptByAttempt get the same input, and every
        // field of the two results must match.
        expectIdentical(CalculateDesign(input), CalculateDesign(input, SearchCurveAttemptByAttempt),
                        d.name);
    }
}

TEST(DesignCalcAttemptByAttempt, ArcReachedOnTheOldLastPointEndsTheNextAttemptThere)
{
    const float arc = arcLengthOf(0.3f, 1000);
    // A sheet of exactly twice the 1000-sample arc with no spacing, which makes the search end on
    // index 999.
    const DesignResult r = CalculateDesign({2.0 * arc, "0,3", "0", Unit::Metres});
    ASSERT_EQ(r.status, DesignResult::Status::Done);
    // One chunk falls short by the index alone; the second stops at once.
    EXPECT_EQ(r.chunkCount, 2);
    EXPECT_EQ(r.curveRows.size(), 1000u);
    HalfWidthWalk walk;
    // An independent 2000-sample walk to the same target must stop on index 999, and its half
    // width, cast to float, must equal the design's.
    EXPECT_TRUE(walk.RunSampled(SampledCoefficient(0.3f), kSampleStep, 2000, 2 * arc));
    EXPECT_EQ(r.halfWidth, static_cast<float>(walk.halfWidth));
    EXPECT_EQ(walk.index, 999);
}

// Every row's angle, bit for bit, against the slope taken with the
// long-double arctangent throughout.
void expectReferenceAngles(const DesignResult& r, const std::string& name)
{
    // Every differing angle is counted, but only the first three are reported, so one broken
    // design does not flood the log.
    int differing = 0;
    for (const auto* rows : {&r.curveRows, &r.beamRows})
        for (const TableRow& row : *rows)
            if (!sameBytes(row.angle, SlopeAngleReference(r.coefficient, row.x)) &&
                ++differing <= 3)
                ADD_FAILURE() << name << ": x " << row.x << " angle " << row.angle << " instead of "
                              << SlopeAngleReference(r.coefficient, row.x);
    EXPECT_EQ(differing, 0) << name;
}

TEST(DesignCalcAttemptByAttempt, EveryAngleOfTheLargestDesignIsTheLongDoubleOne)
{
    for (const Unit unit : {Unit::Metres, Unit::Millimetres}) {
        // Millimetre inputs scale the metre geometry by 1000, so both units must reach kMaxChunks
        // and the same row count.
        const double scale = unit == Unit::Metres ? 1.0 : 1000.0;
        const DesignResult r =
            CalculateDesign({2046.0 * scale, QString::number(1000000.0 * scale, 'f', 0),
                             QString::number(7.0 * scale, 'f', 0), unit});
        ASSERT_EQ(r.status, DesignResult::Status::Done);
        EXPECT_EQ(r.chunkCount, kMaxChunks);
        EXPECT_EQ(r.curveRows.size(), 1023001u); // to the edge at 1023 m
        expectReferenceAngles(r, "largest design, unit " + UnitName(unit).toStdString());
    }
}

TEST(DesignCalcAttemptByAttempt, EveryAngleOfSteepDesignsIsTheLongDoubleOne)
{
    // Curves whose angle sweeps most of the way to 90 degrees, upward and
    // downward, with beams at many x.
    const Design designs[] = {
        {"1 m / 1e-12 m", 1.0, "1e-12", "0,001", Unit::Metres},
        {"1 m / 1 mm", 1.0, "0,001", "0,003", Unit::Metres},
        {"10 m / 1 cm", 10.0, "0,01", "0,01", Unit::Metres},
        {"100 m / 5 cm", 100.0, "0,05", "0,07", Unit::Metres},
        {"300 m / 1 m", 300.0, "1", "0,1", Unit::Metres},
        {"downward 50 m / -2 cm", 50.0, "-0,02", "0,05", Unit::Metres},
        {"mm: 20000 / 3", 20000.0, "3", "11", Unit::Millimetres},
        {"start design", 1000.0, "300,00", "100,00", Unit::Millimetres},
    };
    for (const Design& d : designs) {
        const DesignResult r = CalculateDesign(
            {d.width, QString::fromStdString(d.focal), QString::fromStdString(d.spacing), d.unit});
        ASSERT_EQ(r.status, DesignResult::Status::Done) << d.name;
        ASSERT_FALSE(r.curveRows.empty()) << d.name;
        expectReferenceAngles(r, d.name);
    }
}

TEST(DesignCalcAttemptByAttempt, SlopesNearARoundingTieKeepTheLongDoubleAngle)
{
    // Slopes whose angle lies within a few double steps of the midpoint
    // between two floats: there the double arctangent alone may round the
    // other way, and the angle must still be the long-double one.
    constexpr long double kPi = std::numbers::pi_v<long double>;
    // A fixed seed makes every run check the same angles.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> degrees(-89.9, 89.9);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const float angle = static_cast<float>(degrees(random));
        // Exact midpoint between a float angle and the next float up, held in long double so the
        // halfway value itself is representable.
        const long double midpoint =
            (static_cast<long double>(angle) +
             std::nextafter(angle, std::numeric_limits<float>::infinity())) /
            2;
        // Three dx values near 0.001 give three different double slopes for the same target angle.
        for (const double dx : {0.001, 0.000999999, 0.0010000001}) {
            const double dy = static_cast<double>(std::tan(midpoint * kPi / 180) * dx);
            double near = dy;
            // The slope at the midpoint and the three doubles just below it toward zero are each
            // checked.
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(sameBytes(AngleOfSlope(near, dx), AngleOfSlopeReference(near, dx)))
                    << std::hexfloat << near << " / " << dx;
                near = std::nextafter(near, 0.0);
                ++checked;
            }
        }
    }
    // 20000 angles × 3 dx values × 4 slopes = 240000 checks.
    EXPECT_EQ(checked, 240000);
}

TEST(DesignCalcAttemptByAttempt, AnySlopeGivesTheLongDoubleAngle)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> exponent(-160, 60);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    for (int i = 0; i < 300000; ++i) {
        const double dy = std::ldexp(mantissa(random), exponent(random));
        // dx is never negative; its exponent spans -30 to -3, so -160 maps to -160/8 - 10 = -30
        // and 60 to 7 - 10 = -3, while dy ranges far wider.
        const double dx = std::ldexp(std::abs(mantissa(random)), exponent(random) / 8 - 10);
        ASSERT_TRUE(sameBytes(AngleOfSlope(dy, dx), AngleOfSlopeReference(dy, dx)))
            << std::hexfloat << dy << " / " << dx;
    }
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Zero and signed zero, vertical slopes, 0/0, infinities, NaN in either place and the most
    // extreme finite ratios.
    const double edges[][2] = {{0.0, 0.001},  {-0.0, 0.001}, {1.0, 0.0},      {-1.0, 0.0},
                               {0.0, 0.0},    {kInf, 0.001}, {-kInf, 0.001},  {kNaN, 0.001},
                               {0.001, kNaN}, {kInf, kInf},  {1e-300, 1e300}, {1e300, 1e-300}};
    for (const auto& e : edges) {
        const float got = AngleOfSlope(e[0], e[1]);
        const float want = AngleOfSlopeReference(e[0], e[1]);
        // NaN results count as equal whatever their bits, since their payloads need not match.
        EXPECT_TRUE(sameBytes(got, want) || (std::isnan(got) && std::isnan(want)))
            << e[0] << " / " << e[1] << ": " << got << " instead of " << want;
    }
}

} // namespace
