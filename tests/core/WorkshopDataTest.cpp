/*
 * Checks ComputeWorkshopData against formulas written out here for a set of trough designs, checks
 * the text rows and beam tables formatted from its result, and checks that bad inputs are refused
 * with a named message. Design::input turns each test design into a WorkshopInput; the result then
 * goes through WorkshopNumberTexts, WorkshopBeamTexts and WorkshopEdgeText. ArcLengthBySimpson and
 * DistanceToParabola serve as independent references. Inputs are in metres, and the formatted
 * numbers use a comma as decimal separator.
 */
#include "WorkshopData.h"

#include "RibReference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Six beams from the vertex to the half width 0.459 in equal steps of 0.0918, which is 0.459 / 5.
const std::vector<double> kStartBeams{0, 0.0918, 0.1836, 0.2754, 0.3672, 0.459};

// Lengths are in metres; without the trailing fields a design has no sheet thickness, a 50 mm rib
// depth and no optical error.
struct Design {
    const char* name;
    double f, h, W;
    std::vector<double> beams;
    double t = 0.0;
    double ribDepth = 0.05;
    double errorMrad = 0.0;

    WorkshopInput input() const
    {
        WorkshopInput in;
        in.focalHeight = f;
        in.halfWidth = h;
        in.sheetWidth = W;
        in.beamX = beams;
        in.sheetThickness = t;
        in.ribDepth = ribDepth;
        in.opticalErrorMrad = errorMrad;
        return in;
    }
};

// Positional fields follow Design's order: name, f, h, W, beams, then t, ribDepth, errorMrad. In
// the deep design h = 0.5 exceeds 2f = 0.4.
const Design kDesigns[] = {
    {"start", 0.3, 0.459, 1.0, kStartBeams},
    {"start with a 2 mm sheet", 0.3, 0.459, 1.0, kStartBeams, 0.002},
    // h > 2f: the focus lies below the rim.
    {"deep, rim angle over 90", 0.2, 0.5, 1.22, {0, 0.1, 0.25, 0.5}, 0.001, 0.03, 2.0},
    {"metres", 1.5, 2.0, 4.4, {0, 0.5, 1.0, 1.5, 2.0}, 0.0015, 0.1, 5.0},
    {"no beams", 0.3, 0.459, 1.0, {}},
    // Thick sheets on steep curves, where the tick leaves x by millimetres.
    {"2500 by 600 with a 3 mm sheet",
     0.6,
     1.064,
     2.5,
     {0, 0.2128, 0.4256, 0.6384, 0.8512, 1.064},
     0.003,
     0.05},
    {"1500 by 150 with a 1,5 mm sheet", 0.15, 0.5, 1.5, {0, 0.1, 0.2, 0.3, 0.4, 0.5}, 0.0015, 0.03},
};

class WorkshopDesigns : public ::testing::TestWithParam<Design> {};

// Test names may hold only letters, digits and underscores, so "no beams" becomes "no_beams"; the
// cast keeps isalnum defined for bytes above 127.
std::string designName(const ::testing::TestParamInfo<Design>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

TEST_P(WorkshopDesigns, NumbersAgreeWithIndependentForms)
{
    const Design& d = GetParam();
    WorkshopData data;
    QString error;
    ASSERT_TRUE(ComputeWorkshopData(d.input(), &data, &error)) << error.toStdString();

    // With the vertex at the origin the focus is at (0, f), and a = 2h is the aperture.
    const long double f = d.f, h = d.h, a = 2.0L * h;
    // Every parabola point lies as far from the focus as from the directrix y = -f.
    const long double r = std::hypot(h, data.troughDepth - f);
    EXPECT_NEAR(data.rimDistance, r, 1e-12);
    EXPECT_NEAR(data.rimDistance, data.troughDepth + f, 1e-12);
    EXPECT_NEAR(data.focusAboveRim, f - data.troughDepth, 1e-12);
    EXPECT_DOUBLE_EQ(data.aperture, 2 * d.h);

    // For the deep design, f = 0.2 and a = 1.0 give 0.64 - 1 = -0.36 below and 1.6 above,
    // atan(-4.44) = -77.32°, and adding 180 gives 102.68°. The denominator turns negative exactly
    // when a > 4f, that is h > 2f.
    const long double denominator = 16 * f * f - a * a;
    long double psi = std::atan(8 * a * f / denominator) * 180 / std::numbers::pi_v<long double>;
    if (denominator < 0)
        psi += 180;
    EXPECT_NEAR(data.rimAngleDeg, psi, 1e-9);
    EXPECT_EQ(data.rimAngleDeg > 90, d.h > 2 * d.f);

    // The whole arc is twice the half arc from the vertex to h.
    EXPECT_NEAR(data.arcLength, 2 * ArcLengthBySimpson(f, h), 1e-10);
    EXPECT_GT(data.arcLength, data.aperture);

    // The angle is in radians and the receiver is the chord it spans at the rim distance r. For
    // the start design r = 0.47557 gives 2 · 0.47557 · 0.00465 = 4.42 mm, and 0.918 / (π ·
    // 0.004423) gives a concentration of 66.1.
    const long double theta = (4.65L + d.errorMrad) / 1000;
    EXPECT_NEAR(data.acceptanceMrad, 4.65 + d.errorMrad, 1e-12);
    EXPECT_NEAR(data.receiverDiameter, 2 * r * std::sin(theta), 1e-12);
    EXPECT_NEAR(data.concentration, a / (std::numbers::pi * data.receiverDiameter), 1e-9);

    ASSERT_EQ(data.beams.size(), d.beams.size());
    for (size_t i = 0; i < d.beams.size(); ++i) {
        const WorkshopBeam& b = data.beams[i];
        SCOPED_TRACE("beam at x = " + std::to_string(d.beams[i]));
        EXPECT_EQ(b.x, d.beams[i]);
        EXPECT_NEAR(b.y, b.x * b.x / (4 * d.f), 1e-15);
        if (b.x == d.h) {
            // The edge beam stands under the sheet's edge, by definition.
            EXPECT_EQ(b.markFromCentre, d.W / 2);
            EXPECT_EQ(b.markFromEdge, 0.0);
        } else {
            EXPECT_NEAR(b.markFromCentre, ArcLengthBySimpson(f, b.x), 1e-10);
            EXPECT_NEAR(b.markFromEdge, d.W / 2 - b.markFromCentre, 1e-12);
        }
        // The tick's end on the cutting line lies t from the sheet, straight across it.
        const QPointF tick(b.tickX, b.tickHeight - d.ribDepth);
        EXPECT_NEAR(DistanceToParabola(f, tick), d.t, 1e-9);
        // The dot product of the offset with the tangent (1, x / 2f) is zero only when the offset
        // runs along the normal.
        const long double across =
            (b.tickX - b.x) + (b.tickHeight - d.ribDepth - b.y) * b.x / (2 * f);
        EXPECT_NEAR(across, 0, 1e-12) << "the offset is not along the normal";
        EXPECT_LE(b.tickHeight - d.ribDepth, b.y + 1e-12) << "the rib lies on the focus' side";
        // The rib height is measured straight up from x: that point lies on
        // the cutting line too, below the sheet.
        const QPointF above(b.x, b.ribHeight - d.ribDepth);
        EXPECT_NEAR(DistanceToParabola(f, above), d.t, 1e-9);
        EXPECT_LE(b.ribHeight - d.ribDepth, b.y + 1e-12);
        EXPECT_GE(b.tickX, b.x);
        EXPECT_GE(b.tickHeight, b.ribHeight) << "the cutting line rises outwards";
    }

    // The sheet's edge, S(x) = W/2; the rib's end edge lies beyond it as the
    // curve's end does, a little further out along the thicker offset.
    EXPECT_NEAR(ArcLengthBySimpson(f, data.sheetEdgeX), d.W / 2, 1e-10);
    EXPECT_NEAR(data.curvePastEdge, d.h - data.sheetEdgeX, 1e-15);
    EXPECT_GE(std::fabs(data.ribPastEdge), std::fabs(data.curvePastEdge));
    // The rib ends where the cutting line meets its end edge, t out from the curve's end.
    const long double u = h / (2 * f);
    const QPointF ribEnd(data.ribEndX, double(h * h / (4 * f) - d.t / std::sqrt(1 + u * u)));
    EXPECT_NEAR(DistanceToParabola(f, ribEnd), d.t, 1e-9);
    // The product is never negative, so the rib and the curve lie past the sheet's edge on the
    // same side.
    EXPECT_GE(data.ribPastEdge * data.curvePastEdge, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Workshop, WorkshopDesigns, ::testing::ValuesIn(kDesigns), designName);

struct TextCase {
    const char* key;
    const char* value;
    const char* unit;
};

// EXPECT rather than ASSERT is used, because gtest's ASSERT needs a function that returns void.
std::vector<WorkshopTextRow> textsOf(const Design& d, Unit unit)
{
    WorkshopData data;
    EXPECT_TRUE(ComputeWorkshopData(d.input(), &data));
    return WorkshopNumberTexts(data, unit);
}

// Each expected key must appear at least once, and every row with that key must match; rows with
// other keys are ignored, so a case can check just a subset.
void expectTexts(const std::vector<WorkshopTextRow>& rows, const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        bool found = false;
        for (const WorkshopTextRow& r : rows) {
            if (r.key != QLatin1String(c.key))
                continue;
            found = true;
            EXPECT_EQ(r.value.toStdString(), c.value) << c.key;
            EXPECT_EQ(r.unit.toStdString(), c.unit) << c.key;
            EXPECT_FALSE(r.label.isEmpty()) << c.key;
        }
        EXPECT_TRUE(found) << c.key;
    }
}

TEST(WorkshopTexts, StartDesignInMillimetres)
{
    const std::vector<WorkshopTextRow> rows = textsOf(kDesigns[0], Unit::Millimetres);
    EXPECT_EQ(rows.size(), 15u);
    expectTexts(rows, {{"sheetThickness", "0,00", "mm"},
                       {"ribDepth", "50,00", "mm"},
                       {"opticalError", "0,00", "mrad"},
                       {"aperture", "918,00", "mm"},
                       {"halfWidth", "459,00", "mm"},
                       {"sheetEdgeX", "458,61", "mm"},
                       {"focusAboveRim", "124,43", "mm"},
                       {"rimAngle", "74,83", "°"},
                       {"sheetWidth", "1000,00", "mm"},
                       {"arcLength", "1000,97", "mm"},
                       {"acceptance", "4,65", "mrad"},
                       {"receiverDiameter", "4,42", "mm"},
                       {"concentration", "66,1", ""}});
}

TEST(WorkshopTexts, MetresDesignInMetres)
{
    // With no optical error, f = 1.5 and h = 2 give depth 4 / 6 = 0.667 m, r = 2.167 m and a
    // receiver of 2 · 2.167 · 0.00465 = 0.020 m.
    Design d = kDesigns[3];
    d.errorMrad = 0.0;
    expectTexts(textsOf(d, Unit::Metres), {{"troughDepth", "0,667", "m"},
                                           {"focusAboveRim", "0,833", "m"},
                                           {"rimAngle", "67,38", "°"},
                                           {"rimDistance", "2,167", "m"},
                                           {"arcLength", "4,279", "m"},
                                           {"receiverDiameter", "0,020", "m"},
                                           {"concentration", "63,2", ""}});
}

TEST(WorkshopTexts, FocusBelowTheRimShowsANegativeHeight)
{
    // Depth 0.25 / 0.8 = 0.3125 m lies deeper than f = 0.2 m, so the focus is 112.5 mm below the
    // rim.
    Design d = kDesigns[2];
    d.errorMrad = 0.0;
    expectTexts(textsOf(d, Unit::Millimetres), {{"troughDepth", "312,50", "mm"},
                                                {"focusAboveRim", "-112,50", "mm"},
                                                {"rimAngle", "102,68", "°"}});
}

TEST(WorkshopTexts, BeamRowsGiveTheMarksFromCentreAndEdge)
{
    WorkshopData data;
    ASSERT_TRUE(ComputeWorkshopData(kDesigns[0].input(), &data));
    EXPECT_EQ(
        WorkshopBeamHeaders(Unit::Millimetres),
        QStringList({"Beam", "x [mm]", "y [mm]", "Mark from centre [mm]", "Mark from edge [mm]",
                     "Rib height at x [mm]", "Tick at x [mm]", "Rib height at tick [mm]"}));
    EXPECT_EQ(WorkshopBeamHeaders(Unit::Metres)[3], QStringLiteral("Mark from centre [m]"));
    const std::vector<QStringList> rows = WorkshopBeamTexts(data, Unit::Millimetres);
    ASSERT_EQ(rows.size(), 6u);
    // Columns follow the headers above. For the second beam y = 0.0918² / 1.2 = 7.02 mm, and with
    // no sheet the rib height is 50 + 7.02 and the tick stays at x.
    EXPECT_EQ(rows[0],
              QStringList({"1", "0,00", "0,00", "0,00", "500,00", "50,00", "0,00", "50,00"}));
    EXPECT_EQ(rows[1],
              QStringList({"2", "91,80", "7,02", "92,16", "407,84", "57,02", "91,80", "57,02"}));
    // The design's edge lies past the sheet's by half a millimetre of arc, but
    // the edge beam is the sheet's edge: 0 from it, never below.
    EXPECT_EQ(rows[5][3], QStringLiteral("500,00"));
    EXPECT_EQ(rows[5][4], QStringLiteral("0,00"));
    EXPECT_EQ(WorkshopBeamTexts(data, Unit::Metres)[1][3], QStringLiteral("0,092"));
    EXPECT_EQ(WorkshopBeamTexts(data, Unit::Metres)[5][4], QStringLiteral("0,000"));
    EXPECT_EQ(WorkshopEdgeText(data, Unit::Millimetres).toStdString(),
              "Past the sheet's edge (x 458,61 mm) the curve runs on 0,39 mm to x 459,00 mm and "
              "the rib 0,39 mm to its end at x 459,00 mm.");

    // With a thick sheet the tick meets the cutting line further out, where it is higher.
    Design thick = kDesigns[0];
    // A 3 mm sheet pushes the edge beam's tick out to 460.82 mm, beyond the half width of 459 mm.
    thick.t = 0.003;
    ASSERT_TRUE(ComputeWorkshopData(thick.input(), &data));
    EXPECT_EQ(
        WorkshopBeamTexts(data, Unit::Millimetres)[5],
        QStringList({"6", "459,00", "175,57", "500,00", "0,00", "221,79", "460,82", "223,18"}));
}

// A walk that ends beyond the edge by more than a beam's spacing puts that
// beam past the edge too: it is marked at the edge, not off the sheet.
TEST(WorkshopTexts, NoMarkLiesOffTheSheet)
{
    Design d = kDesigns[0];
    // 0.4588 lies past the sheet's edge at 0.45861, so its arc from the vertex exceeds W/2 and its
    // mark has to be held at the edge.
    d.beams = {0, 0.4588, 0.459};
    WorkshopData data;
    ASSERT_TRUE(ComputeWorkshopData(d.input(), &data));
    for (const WorkshopBeam& b : data.beams) {
        EXPECT_GE(b.markFromEdge, 0.0) << b.x;
        EXPECT_LE(b.markFromCentre, d.W / 2) << b.x;
    }
    EXPECT_EQ(data.beams[1].markFromEdge, 0.0);
}

struct Refusal {
    const char* name;
    void (*change)(WorkshopInput&);
    const char* message;
};

// Each case changes the start design in one respect, and the whole message is compared.
const Refusal kRefusals[] = {
    {"negative focal height", [](WorkshopInput& in) { in.focalHeight = -0.3; },
     "The build data need a focal height above zero."},
    {"zero focal height", [](WorkshopInput& in) { in.focalHeight = 0; },
     "The build data need a focal height above zero."},
    {"NaN focal height",
     [](WorkshopInput& in) { in.focalHeight = std::numeric_limits<double>::quiet_NaN(); },
     "The build data need finite numbers for every input."},
    {"infinite beam",
     [](WorkshopInput& in) { in.beamX.push_back(std::numeric_limits<double>::infinity()); },
     "The build data need finite numbers for every input."},
    {"zero half width", [](WorkshopInput& in) { in.halfWidth = 0; },
     "The build data need a curve: the half width must be above zero."},
    {"zero sheet width", [](WorkshopInput& in) { in.sheetWidth = 0; },
     "The build data need a sheet width above zero."},
    {"negative thickness", [](WorkshopInput& in) { in.sheetThickness = -0.001; },
     "The sheet thickness cannot be negative."},
    {"rib no deeper than the sheet",
     [](WorkshopInput& in) {
         in.sheetThickness = 0.05;
         in.ribDepth = 0.05;
     },
     "The rib depth below the vertex must be larger than the sheet thickness."},
    {"rib depth of 10^8 mm", [](WorkshopInput& in) { in.ribDepth = 1e5; },
     "The rib depth is too large: it must stay within 10 m."},
    {"rib depth just past 10 m", [](WorkshopInput& in) { in.ribDepth = 10.001; },
     "The rib depth is too large: it must stay within 10 m."},
    {"sheet thicker than 100 mm",
     [](WorkshopInput& in) {
         // The rib stays deeper than the sheet, so only the thickness limit is broken.
         in.sheetThickness = 0.2;
         in.ribDepth = 0.5;
     },
     "The sheet thickness is too large: it must stay within 100 mm."},
    {"sheet thicker than a rib of 10^8 mm",
     [](WorkshopInput& in) {
         // The sheet is also thicker than the rib here, and the expected message shows the
         // thickness limit is the one reported.
         in.sheetThickness = 1e6;
         in.ribDepth = 1e5;
     },
     "The sheet thickness is too large: it must stay within 100 mm."},
    {"negative optical error", [](WorkshopInput& in) { in.opticalErrorMrad = -1; },
     "The optical error cannot be negative."},
    {"optical error of a right angle", [](WorkshopInput& in) { in.opticalErrorMrad = 1570; },
     "The optical error is too large: it must stay below 1566 mrad."},
    {"beam beyond the edge", [](WorkshopInput& in) { in.beamX.push_back(0.4591); },
     "A beam lies off the curve: beam positions run from 0 to the half width."},
    {"beam on the other half", [](WorkshopInput& in) { in.beamX.push_back(-0.1); },
     "A beam lies off the curve: beam positions run from 0 to the half width."},
    {"depth beyond double",
     [](WorkshopInput& in) {
         // The depth h² / 4f = 1e20 / 4e-300 is about 2.5e319, beyond the largest double near
         // 1.8e308.
         in.focalHeight = 1e-300;
         in.halfWidth = 1e10;
         in.beamX.clear();
     },
     "The build data cannot be computed for this design: a number would be too large."},
};

// The largest rib and sheet still give build numbers, and a rib.
TEST(WorkshopLimits, TheLargestRibDepthAndSheetThicknessAreTaken)
{
    // At the vertex the cutting line lies t below the curve, so the first beam's rib height is
    // ribDepth - t.
    WorkshopInput in = kDesigns[0].input();
    in.sheetThickness = kMaxSheetThickness;
    in.ribDepth = kMaxRibDepth;
    WorkshopData data;
    QString error;
    EXPECT_TRUE(ComputeWorkshopData(in, &data, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(data.beams[0].ribHeight, kMaxRibDepth - kMaxSheetThickness);
}

class WorkshopRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(WorkshopRefusals, AreNamedAndLeaveTheResultAlone)
{
    WorkshopInput in = kDesigns[0].input();
    GetParam().change(in);
    WorkshopData data;
    // A marker value in troughDepth shows that a refusal writes nothing into the result.
    data.troughDepth = 12345.0;
    QString error;
    EXPECT_FALSE(ComputeWorkshopData(in, &data, &error));
    EXPECT_EQ(error.toStdString(), GetParam().message);
    EXPECT_EQ(data.troughDepth, 12345.0);
    // Without an error pointer the call must still refuse.
    EXPECT_FALSE(ComputeWorkshopData(in, &data)) << "no error text wanted";
}

// Names are made safe for gtest the same way as in designName.
INSTANTIATE_TEST_SUITE_P(Workshop, WorkshopRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
