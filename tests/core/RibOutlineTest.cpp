/*
 * Tests MakeRibOutline, which turns a WorkshopInput given in metres into a rib outline in
 * millimetres. The parameterised fixture builds one rib per entry of kRibs in SetUp, and each
 * TEST_P checks it against the parabola helpers from Parabola.h and RibReference.h. The outline
 * holds the cutting-line vertices first, then the two base corners. Standalone tests cover thin
 * ribs whose ticks move outside the cutting line, a zero-thickness sheet, the bounds box, and
 * refused inputs.
 */
#include "RibOutline.h"

#include "Parabola.h"
#include "RibReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct RibCase {
    const char* name;
    double f, h;
    std::vector<double> beams;
    double t, ribDepth;
    // Lengths in metres, as the design has them.
    WorkshopInput input() const
    {
        WorkshopInput in;
        in.focalHeight = f;
        in.halfWidth = h;
        in.sheetWidth = 1.0;
        in.beamX = beams;
        in.sheetThickness = t;
        in.ribDepth = ribDepth;
        return in;
    }
};

// In "deep", h = 0.5 exceeds 2f = 0.4, so the edge height 0.25 / 0.8 = 0.3125 m lies above the
// focus at 0.2 m. "tight curve" has no beam on the axis.
const RibCase kRibs[] = {
    {"start", 0.3, 0.459, {0, 0.0918, 0.1836, 0.2754, 0.3672, 0.459}, 0.0, 0.05},
    {"start with a 2 mm sheet",
     0.3,
     0.459,
     {0, 0.0918, 0.1836, 0.2754, 0.3672, 0.459},
     0.002,
     0.05},
    {"deep, rim angle over 90", 0.2, 0.5, {0, 0.1, 0.25, 0.5}, 0.001, 0.03},
    {"metres", 1.5, 2.0, {0, 0.5, 1.0, 1.5, 2.0}, 0.0015, 0.1},
    {"tight curve", 0.02, 0.1, {0.05, 0.1}, 0.003, 0.01},
};

// GoogleTest accepts only letters, digits and underscores in parameter names, so "start with a 2
// mm sheet" becomes "start_with_a_2_mm_sheet". The unsigned char cast keeps std::isalnum defined
// for negative chars.
std::string caseName(const ::testing::TestParamInfo<RibCase>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

class RibOutlines : public ::testing::TestWithParam<RibCase> {
protected:
    // The ASSERT inside SetUp aborts the test before its body runs, so every TEST_P can rely on a
    // built rib.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(MakeRibOutline(GetParam().input(), &rib, &error)) << error.toStdString();
        fMm = 1000.0L * GetParam().f;
        tMm = 1000.0L * GetParam().t;
    }
    RibOutline rib;
    long double fMm = 0, tMm = 0;
};

TEST_P(RibOutlines, IsTheCuttingLineThenTheEndEdgesDownToTheBaseLine)
{
    const RibCase& c = GetParam();
    const int n = rib.curveVertexCount;
    ASSERT_GE(n, 3);
    ASSERT_EQ(rib.outline.size(), size_t(n) + 2);

    // The edge vertex is the parabola point at x = h mm, offset by the sheet thickness. For
    // "start" (t = 0) this is (459, 459² / 1200 = 175.5675).
    const ParabolaPoint edge = Parabola(fMm).offsetPoint(1000.0L * c.h, tMm);
    EXPECT_DOUBLE_EQ(rib.edgeX, double(edge.x));
    EXPECT_EQ(rib.outline[0], QPointF(-rib.edgeX, double(edge.y)));
    EXPECT_EQ(rib.outline[size_t(n - 1)], QPointF(rib.edgeX, double(edge.y)));
    EXPECT_EQ(rib.outline[size_t(n)], QPointF(rib.edgeX, -1000.0 * c.ribDepth));
    EXPECT_EQ(rib.outline[size_t(n + 1)], QPointF(-rib.edgeX, -1000.0 * c.ribDepth));
    EXPECT_DOUBLE_EQ(rib.baseY, -1000.0 * c.ribDepth);
    // The cutting line crosses the axis at y = -t and the base lies at -ribDepth: for "start with
    // a 2 mm sheet", 50 − 2 = 48 mm.
    EXPECT_NEAR(rib.centreHeightMm, 1000.0 * (c.ribDepth - c.t), 1e-9);
    EXPECT_NEAR(rib.edgeHeightMm, double(edge.y) + 1000.0 * c.ribDepth, 1e-9);

    for (int i = 0; i < n; ++i) {
        const QPointF p = rib.outline[size_t(i)];
        if (i > 0) {
            EXPECT_GT(p.x(), rib.outline[size_t(i - 1)].x()) << "vertex " << i;
        }
        // Vertex i mirrors vertex n−1−i about the axis, so the outline is symmetric exactly, not
        // just within tolerance.
        EXPECT_EQ(p.x(), -rib.outline[size_t(n - 1 - i)].x()) << "vertex " << i;
        EXPECT_EQ(p.y(), rib.outline[size_t(n - 1 - i)].y()) << "vertex " << i;
        EXPECT_LT(DistanceToCuttingLine(fMm, tMm, p), 1e-6) << "vertex " << i;
        // y = x²/(4f) is the bare parabola. The offset cutting line must lie on or below it, on
        // the side away from the focus.
        EXPECT_LE(p.y(), p.x() * p.x() / (4 * fMm) + 1e-9) << "vertex on the focus' side";
    }
}

TEST_P(RibOutlines, PolylineStaysWithinToleranceOfTheTrueCurve)
{
    const int n = rib.curveVertexCount;
    long double worst = 0;
    // Probes 15 interior points of each chord, at k/16 of its length.
    const int samplesPerChord = 16;
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF a = rib.outline[size_t(i)];
        const QPointF b = rib.outline[size_t(i + 1)];
        for (int k = 1; k < samplesPerChord; ++k) {
            const QPointF p = a + (b - a) * (double(k) / samplesPerChord);
            worst = std::max(worst, DistanceToCuttingLine(fMm, tMm, p));
        }
    }
    RecordProperty("curveVertices", n);
    RecordProperty("maxDeviationMicrometres", std::to_string(double(worst) * 1000));
    EXPECT_LE(worst, 0.02L);
    EXPECT_LE(worst, kRibCurveToleranceMm * 1.001L);
    // The spacing follows the curvature, not a needlessly fine fixed step.
    EXPECT_GE(worst, kRibCurveToleranceMm * 0.5L);
}

TEST_P(RibOutlines, MarksEveryBeamOnBothHalvesTheAxisAndTheFocus)
{
    const RibCase& c = GetParam();
    // The beam on the rib's corner needs no tick.
    size_t expected = 0;
    for (double x : c.beams)
        expected += x == c.h ? 0 : x == 0 ? 1 : 2;
    ASSERT_EQ(rib.beamTicks.size(), expected);

    // "start" gets min(10, 25) = 10 mm. "tight curve" gets (10 − 3) / 2 = 3.5 mm.
    const long double tick = std::min(10.0L, 1000.0L * (c.ribDepth - c.t) / 2);
    for (size_t i = 0; i < rib.beamTicks.size(); ++i) {
        const QLineF& l = rib.beamTicks[i];
        SCOPED_TRACE("tick " + std::to_string(i));
        if (i > 0) {
            EXPECT_GT(l.x1(), rib.beamTicks[i - 1].x1());
        }
        EXPECT_LT(DistanceToCuttingLine(fMm, tMm, l.p1()), 1e-6);
        EXPECT_LE(std::fabs(l.x2()), rib.edgeX + 1e-9) << "the tick leaves the rib";
        // A tick whose far end reaches the rib's edge may come out shorter than the full length.
        if (std::fabs(l.x2()) < rib.edgeX - 1e-6) {
            EXPECT_NEAR(l.length(), tick, 1e-9);
        } else {
            EXPECT_LE(l.length(), tick + 1e-9);
        }
        // Straight into the rib: its far end lies a tick further from the sheet.
        EXPECT_NEAR(DistanceToParabola(fMm, l.p2()), tMm + l.length(), 1e-6);
    }
    // Ticks pair up on the two halves.
    for (size_t i = 0; i < rib.beamTicks.size(); ++i)
        EXPECT_DOUBLE_EQ(rib.beamTicks[i].x1(), -rib.beamTicks[rib.beamTicks.size() - 1 - i].x1());

    EXPECT_EQ(rib.focus, QPointF(0, 1000.0 * c.f));
    EXPECT_EQ(rib.axis, QLineF(0, rib.baseY, 0, 1000.0 * c.f));
    // The marks hold three lines beyond the ticks.
    EXPECT_EQ(RibMarkLines(rib).size(), rib.beamTicks.size() + 3);
    EXPECT_FALSE(rib.ticksOutside);
    EXPECT_EQ(RibTickNote(rib), QString());
}

// A rib barely deeper than the sheet has no room for ticks inside it: they
// once vanished without a word. Now every beam keeps its tick, outside the
// cutting line, and the rib says so.
TEST(RibOutline, ThinRibsCarryTheirTicksOutsideTheCuttingLine)
{
    const struct {
        double ribDepth;
        bool outside;
    } cases[] = {{0.0021, true}, {0.00399, true}, {0.0041, false}, {0.05, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ribDepth);
        WorkshopInput in = kRibs[1].input(); // a 2 mm sheet
        in.ribDepth = c.ribDepth;
        RibOutline rib;
        ASSERT_TRUE(MakeRibOutline(in, &rib));
        ASSERT_EQ(rib.ticksOutside, c.outside);
        ASSERT_EQ(rib.beamTicks.size(), 9u) << "every beam but the one on the corner";
        if (!c.outside) {
            EXPECT_TRUE(RibTickNote(rib).isEmpty());
            continue;
        }
        // The axis height is printed with a decimal comma, so 0.0021 m shows as "0,10".
        EXPECT_EQ(RibTickNote(rib),
                  QStringLiteral("The rib is too shallow for the beam ticks (%1 mm at the axis): "
                                 "they stand outside the cutting line, on the waste side.")
                      .arg(c.ribDepth == 0.0021 ? "0,10" : "1,99"));
        for (const QLineF& l : rib.beamTicks) {
            SCOPED_TRACE(l.x1());
            EXPECT_LT(DistanceToCuttingLine(300.0L, 2.0L, l.p1()), 1e-6);
            EXPECT_NEAR(l.length(), 10.0, 1e-9);
            // Along the normal, across the sheet to the focus side of the parabola.
            EXPECT_NEAR(DistanceToParabola(300.0L, l.p2()), 10.0 - 2.0, 1e-6);
            EXPECT_GT(l.y2(), l.x2() * l.x2() / 1200.0);
        }
        // The bounds must grow to take in tick ends that stand outside the outline.
        const QRectF box = RibBounds(rib);
        for (const QLineF& l : rib.beamTicks)
            EXPECT_TRUE(box.contains(l.p2()));
    }
}

INSTANTIATE_TEST_SUITE_P(Rib, RibOutlines, ::testing::ValuesIn(kRibs), caseName);

TEST(RibOutline, WithoutThicknessTheCuttingLineIsTheParabola)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(kRibs[0].input(), &rib));
    for (int i = 0; i < rib.curveVertexCount; ++i) {
        const QPointF p = rib.outline[size_t(i)];
        // With t = 0 and f = 300 mm, every curve vertex sits on y = x² / 1200.
        EXPECT_NEAR(p.y(), p.x() * p.x() / 1200.0, 1e-9);
    }
}

TEST(RibOutline, BoundsHoldOutlineAndFocusCross)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(kRibs[1].input(), &rib));
    const QRectF box = RibBounds(rib, 5.0);
    EXPECT_DOUBLE_EQ(box.left(), -rib.edgeX);
    EXPECT_DOUBLE_EQ(box.right(), rib.edgeX);
    // QRectF's top is its smallest y: the base at −50 mm. The bottom, 305, is the 300 mm focus
    // plus the 5 mm margin passed in.
    EXPECT_DOUBLE_EQ(box.top(), -50.0);
    EXPECT_DOUBLE_EQ(box.bottom(), 305.0);
}

TEST(RibOutline, RefusesWhatTheBuildDataRefuseAndEndlessCurves)
{
    RibOutline rib;
    // A sentinel edgeX shows whether a refused call wrote into the rib.
    rib.edgeX = 7;
    QString error;
    WorkshopInput in = kRibs[0].input();
    in.focalHeight = -0.3;
    EXPECT_FALSE(MakeRibOutline(in, &rib, &error));
    EXPECT_EQ(error, QStringLiteral("The build data need a focal height above zero."));

    in = kRibs[0].input();
    // A half-width of 10⁹ m, with the beam list emptied, makes the curve too long to cut and is
    // refused.
    in.halfWidth = 1e9;
    in.beamX.clear();
    EXPECT_FALSE(MakeRibOutline(in, &rib, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The rib's curve is too long to cut")))
        << error.toStdString();
    EXPECT_EQ(rib.edgeX, 7) << "a refusal leaves the rib alone";
}

} // namespace
