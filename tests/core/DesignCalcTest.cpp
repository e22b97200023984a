#include "DesignCalc.h"

#include "NumText.h"
#include "Parabola.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Status = DesignResult::Status;

DesignResult run(double width, const char* focal, const char* spacing, Unit unit)
{
    return CalculateDesign({width, QString::fromUtf8(focal), QString::fromUtf8(spacing), unit});
}

std::string texts(const std::vector<TableRow>& rows, Unit unit, float TableRow::*field)
{
    std::string out;
    for (const TableRow& row : rows) {
        if (!out.empty())
            out += "; ";
        const float value = row.*field;
        out += (field == &TableRow::angle ? AngleText(value) : TableLengthText(value, unit))
                   .toStdString();
    }
    return out;
}

// A stopped calculation hands back nothing the window could write.
void expectNothingElseSet(const DesignResult& r, const char* name)
{
    const DesignResult empty;
    EXPECT_EQ(r.sheetWidth, 0.0f) << name;
    EXPECT_EQ(r.focalHeight, 0.0f) << name;
    EXPECT_EQ(r.halfWidth, 0.0f) << name;
    EXPECT_EQ(r.coefficient, 0.0f) << name;
    EXPECT_EQ(r.chunkCount, 0) << name;
    EXPECT_EQ(r.beamCount, 0) << name;
    EXPECT_EQ(r.apertureWidth, 0.0) << name;
    EXPECT_TRUE(r.apertureWidthText.isEmpty()) << name;
    EXPECT_FALSE(r.spacingAdjusted) << name;
    EXPECT_TRUE(r.adjustedSpacingText.isEmpty()) << name;
    EXPECT_FALSE(r.hasBeams) << name;
    EXPECT_TRUE(r.beamRows.empty()) << name;
    EXPECT_TRUE(r.curveRows.empty()) << name;
    EXPECT_TRUE(r.curve.empty()) << name;
    EXPECT_EQ(r.yMax, empty.yMax) << name;
}

TEST(DesignCalc, StartDesignInMillimetres)
{
    const DesignResult r = run(1000.0, "300,00", "100,00", Unit::Millimetres);
    ASSERT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.sheetWidth, 1.0f);
    EXPECT_EQ(r.focalHeight, 0.3f);
    EXPECT_EQ(r.coefficient, 0.833333313f);
    EXPECT_EQ(r.halfWidth, 0.459000021f); // the 32-bit sum of 459 steps
    EXPECT_EQ(r.chunkCount, 1);
    EXPECT_EQ(r.apertureWidth, static_cast<double>(2.0L * 0.459000021f * 1000.0L));
    EXPECT_EQ(r.apertureWidthText, "918,00");

    // trunc(0.459 / 0.1) = 4 is even: the spacing becomes h / 5, a beam stands
    // at every spacing and one at the edge.
    EXPECT_EQ(r.beamCount, 6);
    EXPECT_TRUE(r.spacingAdjusted);
    EXPECT_EQ(r.adjustedSpacing, static_cast<double>(0.459000021f / 5.0L * 1000.0L));
    EXPECT_EQ(r.adjustedSpacingText, "91,80");
    EXPECT_EQ(r.beamSpacing, static_cast<float>(0.459000021f / 5.0L));
    ASSERT_TRUE(r.hasBeams);
    EXPECT_EQ(texts(r.beamRows, Unit::Millimetres, &TableRow::x),
              "0,0; 91,8; 183,6; 275,4; 367,2; 459,0");
    EXPECT_EQ(texts(r.beamRows, Unit::Millimetres, &TableRow::y),
              "0,0; 7,0; 28,1; 63,2; 112,4; 175,6");
    EXPECT_EQ(texts(r.beamRows, Unit::Millimetres, &TableRow::angle),
              "0,0; 8,7; 17,1; 24,7; 31,5; 37,4");
    EXPECT_EQ(r.beamRows.back().x, r.halfWidth); // the sheet edge, not 5 * s

    EXPECT_EQ(r.xMin, -2);
    EXPECT_EQ(r.xMax, 2);
    EXPECT_EQ(r.yMin, 0);
    EXPECT_EQ(r.yMax, 1);
    EXPECT_EQ(r.step, 1);
    EXPECT_EQ(r.labelScale, 1000.0f);

    ASSERT_EQ(r.curve.size(), 1000u);
    EXPECT_EQ(r.curve[999].x, 999 * kSampleStep);
    // One row per millimetre from the vertex up to the sheet edge.
    ASSERT_EQ(r.curveRows.size(), 460u);
    const TableRow& first = r.curveRows.front();
    EXPECT_EQ(first.x, 0.0f);
    EXPECT_EQ(first.y, 0.0f);
    EXPECT_EQ(first.angle, 0.0477464721f); // forward slope a * 0.001
    EXPECT_EQ(AngleText(first.angle), "0,0");
    const TableRow& last = r.curveRows.back();
    EXPECT_EQ(last.x, r.curve[459].x);
    EXPECT_EQ(last.y, r.curve[459].y);
    EXPECT_EQ(last.angle, 37.4463425f);
    for (size_t i = 0; i < r.curveRows.size(); ++i) {
        ASSERT_EQ(r.curveRows[i].x, r.curve[i].x) << i;
        ASSERT_EQ(r.curveRows[i].y, r.curve[i].y) << i;
    }
}

struct WorkedCase {
    const char* name;
    double width;
    const char* focal;
    const char* spacing;
    Unit unit;
    int chunks;
    float h;
    const char* aperture;
    int beams;
    const char* adjustedSpacing; // nullptr: the spacing stays as typed
    const char* beamX;
    int xMax;
    int yMax;
    size_t curveRows;
};

TEST(DesignCalc, WorkedDesigns)
{
    const WorkedCase cases[] = {
        {"start design in metres", 1.0, "0,30", "0,10", Unit::Metres, 1, 0.459000021f, "0,918", 6,
         "0,092", "0,000; 0,092; 0,184; 0,275; 0,367; 0,459", 2, 1, 460},
        // An adjusted spacing read back from a two-decimal text gives an odd count.
        {"second run in metres", 1.0, "0,30", "0,09", Unit::Metres, 1, 0.459000021f, "0,918", 7,
         nullptr, "0,000; 0,090; 0,180; 0,270; 0,360; 0,450; 0,459", 2, 1, 460},
        {"odd count kept", 1000.0, "300,00", "150,00", Unit::Millimetres, 1, 0.459000021f, "918,00",
         5, nullptr, "0,0; 150,0; 300,0; 450,0; 459,0", 2, 1, 460},
        {"spacing beyond the edge", 1000.0, "300,00", "1000,00", Unit::Millimetres, 1, 0.459000021f,
         "918,00", 2, "459,00", "0,0; 459,0", 2, 1, 460},
        {"two chunks", 3.0, "0,5", "0,25", Unit::Metres, 2, 1.23500001f, "2,470", 6, "0,247",
         "0,000; 0,247; 0,494; 0,741; 0,988; 1,235", 3, 1, 1235},
        // The focal height sets the top when it is above the sheet edge. The
        // edge lies at 19,9668 m (arc length 20 m): the walk stops on the
        // first sample past it (a float sum of its steps once drifted a
        // sample further, to 19,968).
        {"flat trough", 40.0, "100", "5", Unit::Metres, 20, 19.9670010f, "39,934", 5, nullptr,
         "0,000; 5,000; 10,000; 15,000; 19,967", 21, 101, 19967},
        {"opening downward", 1.0, "-0,30", "0,10", Unit::Metres, 1, 0.459000021f, "0,918", 6,
         "0,092", "0,000; 0,092; 0,184; 0,275; 0,367; 0,459", 2, 1, 460},
    };
    for (const auto& c : cases) {
        const DesignResult r = run(c.width, c.focal, c.spacing, c.unit);
        ASSERT_EQ(r.status, Status::Done) << c.name;
        EXPECT_TRUE(r.message.isEmpty()) << c.name;
        EXPECT_EQ(r.chunkCount, c.chunks) << c.name;
        EXPECT_EQ(r.curve.size(), size_t(c.chunks) * 1000) << c.name;
        EXPECT_EQ(r.halfWidth, c.h) << c.name;
        EXPECT_EQ(r.apertureWidthText, c.aperture) << c.name;
        EXPECT_EQ(r.beamCount, c.beams) << c.name;
        // No span between neighbouring beams is longer than the spacing.
        for (size_t i = 1; i < r.beamRows.size(); ++i)
            EXPECT_LE(r.beamRows[i].x - r.beamRows[i - 1].x, r.beamSpacing * (1 + 1e-6f))
                << c.name << i;
        EXPECT_EQ(r.spacingAdjusted, c.adjustedSpacing != nullptr) << c.name;
        if (c.adjustedSpacing)
            EXPECT_EQ(r.adjustedSpacingText, c.adjustedSpacing) << c.name;
        else
            EXPECT_TRUE(r.adjustedSpacingText.isEmpty()) << c.name;
        EXPECT_TRUE(r.hasBeams) << c.name;
        EXPECT_EQ(texts(r.beamRows, c.unit, &TableRow::x), c.beamX) << c.name;
        EXPECT_EQ(r.xMin, -c.xMax) << c.name;
        EXPECT_EQ(r.xMax, c.xMax) << c.name;
        EXPECT_EQ(r.yMax, c.yMax) << c.name;
        EXPECT_EQ(r.labelScale, c.unit == Unit::Metres ? 1.0f : 1000.0f) << c.name;
        EXPECT_EQ(r.curveRows.size(), c.curveRows) << c.name;
    }
}

TEST(DesignCalc, TwoChunkDesignStoresTheUnroundedSpacing)
{
    const DesignResult r = run(3.0, "0,5", "0,25", Unit::Metres);
    ASSERT_EQ(r.status, Status::Done);
    EXPECT_EQ(r.adjustedSpacing, static_cast<double>(1.23500001f / 5.0L));
    EXPECT_NEAR(r.adjustedSpacing, 0.247, 1e-8);
    EXPECT_EQ(r.curveRows.back().x, r.curve[1234].x);
    EXPECT_EQ(AngleText(r.beamRows.back().angle), "51,0");
}

TEST(DesignCalc, DownwardCurveMirrorsTheUpwardOne)
{
    const DesignResult up = run(1.0, "0,30", "0,10", Unit::Metres);
    const DesignResult down = run(1.0, "-0,30", "0,10", Unit::Metres);
    ASSERT_EQ(down.status, Status::Done);
    ASSERT_EQ(down.curveRows.size(), up.curveRows.size());
    for (size_t i = 1; i < up.curveRows.size(); ++i) {
        EXPECT_EQ(down.curveRows[i].x, up.curveRows[i].x);
        EXPECT_EQ(down.curveRows[i].y, -up.curveRows[i].y);
        EXPECT_EQ(down.curveRows[i].angle, -up.curveRows[i].angle);
    }
    EXPECT_EQ(texts(down.beamRows, Unit::Metres, &TableRow::angle),
              "-0,0; -8,7; -17,1; -24,7; -31,5; -37,4");
}

TEST(DesignCalc, NoSpacingMeansNoBeamListAndTheTopFollowsTheLastSample)
{
    for (const char* spacing : {"0", "0,00", "-5"}) {
        const DesignResult r = run(3.0, "0,3", spacing, Unit::Metres);
        ASSERT_EQ(r.status, Status::Done) << spacing;
        EXPECT_FALSE(r.hasBeams) << spacing;
        EXPECT_TRUE(r.beamRows.empty()) << spacing;
        EXPECT_EQ(r.beamCount, 0) << spacing;
        EXPECT_FALSE(r.spacingAdjusted) << spacing;
        EXPECT_FALSE(r.curveRows.empty()) << spacing;
        // The last sample of the array lies beyond the sheet edge.
        EXPECT_EQ(r.yMax, static_cast<int>(r.curve.back().y) + 1) << spacing;
        EXPECT_GT(r.yMax, static_cast<int>(r.coefficient * r.halfWidth * r.halfWidth) + 1)
            << spacing;
    }
}

TEST(DesignCalc, ZeroSheetOrFocalHeightDoesNothing)
{
    struct Case {
        const char* name;
        double width;
        const char* focal;
        Unit unit;
    } const cases[] = {
        {"zero sheet", 0.0, "300,00", Unit::Millimetres},
        {"zero focal height", 1000.0, "0,00", Unit::Millimetres},
        {"focal height below the smallest float", 1.0, "1e-50", Unit::Metres},
        {"negative zero", -0.0, "-0", Unit::Metres},
    };
    for (const auto& c : cases) {
        const DesignResult r = run(c.width, c.focal, "100,00", c.unit);
        EXPECT_EQ(r.status, Status::NothingToDo) << c.name;
        EXPECT_TRUE(r.message.isEmpty()) << c.name;
        expectNothingElseSet(r, c.name);
    }
}

TEST(DesignCalc, TextThatIsNoNumberReportsTheConversionError)
{
    struct Case {
        const char* name;
        double width;
        const char* focal;
        const char* spacing;
        const char* message;
    } const cases[] = {
        {"letters", 1000.0, "abc", "100,00", "'abc' is not a valid floating point value"},
        {"full stop", 1000.0, "300,00", "100.5", "'100.5' is not a valid floating point value"},
        {"empty spacing", 1000.0, "300,00", "", "'' is not a valid floating point value"},
        {"focal height read first", 1000.0, "x", "y", "'x' is not a valid floating point value"},
        // The inputs are read before the zero guard looks at them.
        {"before the guard", 0.0, "300,00", "1,2,3", "'1,2,3' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        const DesignResult r = run(c.width, c.focal, c.spacing, Unit::Millimetres);
        EXPECT_EQ(r.status, Status::ConversionError) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        expectNothingElseSet(r, c.name);
    }
}

TEST(DesignCalc, RefusesWhatCannotBeComputed)
{
    struct Case {
        const char* name;
        double width;
        const char* focal;
        const char* spacing;
        const char* messageStart;
    } const cases[] = {
        {"sheet beyond a float", 1e39, "0,3", "0,1", "The reflector width is too large"},
        {"sheet not a number", std::nan(""), "0,3", "0,1", "The reflector width is too large"},
        // It would walk no step and give one beam at the vertex, as if finished.
        {"negative sheet", -1.0, "0,3", "0,1", "The reflector width must be above zero"},
        {"negative sheet without beams", -0.001, "0,3", "0", "The reflector width must be above"},
        {"focal height beyond a float", 1.0, "1e39", "0,1",
         "The focal point height is too large in"},
        {"spacing beyond a float", 1.0, "0,3", "1e39", "The supporting beam spacing is too large"},
        {"negative spacing beyond a float", 1.0, "0,3", "-1e39",
         "The supporting beam spacing is too large"},
        // a = 1/(4f) itself overflows.
        {"focal height 1e-45", 1.0, "1e-45", "0,1", "The focal point height is too close to zero"},
        // a = 2.5e29: the beam at the edge is 2.5e23 m high.
        {"focal height 1e-30", 1.0, "1e-30", "0,1", "The focal point height is too close to zero"},
        {"focal height -1e-30", 1.0, "-1e-30", "0,1",
         "The focal point height is too close to zero"},
        // Without beams the top follows the last sample, 2.5e11 m high.
        {"steep curve without beams", 1.0, "1e-12", "0", "The focal point height is too close"},
        {"focal height above the plot", 1.0, "3e9", "0,1",
         "The focal point height is too large to"},
        {"trough wider than 2048 m", 2100.0, "1000000", "0", "The reflector is too wide"},
        {"huge sheet", 1e30, "0,3", "0", "The reflector is too wide"},
        {"tiny spacing", 1.0, "0,3", "1e-9", "The supporting beam spacing is too small"},
        // h / s = 1000000.4: a count of a million would be made odd above it.
        {"spacing at the beam limit", 1.0, "0,3", "4,59e-7", "The supporting beam spacing is too"},
    };
    for (const auto& c : cases) {
        const DesignResult r = run(c.width, c.focal, c.spacing, Unit::Metres);
        EXPECT_EQ(r.status, Status::Refused) << c.name;
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.messageStart)))
            << c.name << ": " << r.message.toStdString();
        expectNothingElseSet(r, c.name);
    }
}

TEST(DesignCalc, LargestDesignsWithinTheBoundsAreComputed)
{
    // Nearly flat: the arc length is about x, so half a 2046 m sheet needs 1024 chunks.
    const DesignResult wide = run(2046.0, "1000000", "0", Unit::Metres);
    ASSERT_EQ(wide.status, Status::Done) << wide.message.toStdString();
    EXPECT_EQ(wide.chunkCount, kMaxChunks);
    EXPECT_EQ(wide.xMax, 1025);
    EXPECT_EQ(wide.curve.size(), size_t(kMaxChunks) * kSamplesPerChunk);
    // Made once: a grown array would have held up to twice the rows, and old
    // and new at once while growing; at most a chunk's rows stay unused.
    EXPECT_LE(wide.curveRows.capacity() - wide.curveRows.size(), size_t(kSamplesPerChunk));

    // h / s just under a million: the largest odd count, a beam at every
    // spacing up to half a millimetre inside the edge, then the edge.
    const DesignResult many = run(1.0, "0,3", "4,59000021e-7", Unit::Metres);
    ASSERT_EQ(many.status, Status::Done) << many.message.toStdString();
    EXPECT_EQ(many.beamCount, 998912);
    EXPECT_EQ(many.beamRows.size(), size_t(many.beamCount));
    EXPECT_EQ(many.beamRows.capacity(), many.beamRows.size());
    EXPECT_LE(many.curveRows.capacity() - many.curveRows.size(), size_t(kSamplesPerChunk));
    EXPECT_GT(many.halfWidth - many.beamRows[size_t(many.beamCount) - 2].x, 0.0005f);
    EXPECT_EQ(many.beamRows.back().x, many.halfWidth);

    // Steep but finite: the beam at 1 mm stands 250 km high and is tabulated.
    const DesignResult steep = run(1.0, "1e-12", "0,1", Unit::Metres);
    ASSERT_EQ(steep.status, Status::Done) << steep.message.toStdString();
    EXPECT_EQ(steep.yMax, 250001);
    for (const TableRow& row : steep.curveRows)
        EXPECT_TRUE(std::isfinite(row.angle));
}

} // namespace

// The aperture lands in the millimetre the walk promises on sheets of every
// size: h* <= h < h* + 1 mm with S(h*) = W/2 on the sampled parabola, give or
// take half a float step of the stored half width; the curve table ends
// there or on the sample before.
TEST(DesignCalc, EveryApertureLandsWithinTheMillimetreAfterTheEdge)
{
    const struct {
        double width;
        const char* focal;
    } designs[] = {
        {1, "0,3"},    {2, "0,5"},    {10, "2"},      {16, "1"},         {40, "100"},
        {64, "10"},    {128, "32"},   {200, "60"},    {256, "100"},      {300, "50"},
        {500, "1000"}, {1000, "300"}, {1000, "1000"}, {2046, "1000000"}, {100, "0,5"},
    };
    for (const auto& d : designs) {
        const DesignResult r = run(d.width, d.focal, "0", Unit::Metres);
        ASSERT_EQ(r.status, Status::Done) << d.width << " / " << d.focal;
        const Parabola sampled(1.0L / (4.0L * r.coefficient));
        const long double edge = sampled.xAtArcLength(static_cast<float>(d.width) / 2.0L);
        const long double halfUlp =
            (std::nextafter(r.halfWidth, INFINITY) - static_cast<long double>(r.halfWidth)) / 2;
        EXPECT_GE(r.halfWidth, edge - halfUlp) << d.width << " / " << d.focal;
        EXPECT_LT(r.halfWidth, edge + 0.001L) << d.width << " / " << d.focal;
        ASSERT_FALSE(r.curveRows.empty());
        EXPECT_LE(r.curveRows.back().x, r.halfWidth) << d.width << " / " << d.focal;
        EXPECT_LT(r.halfWidth - r.curveRows.back().x, 0.0015f) << d.width << " / " << d.focal;
    }
}
