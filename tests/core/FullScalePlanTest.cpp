/*
 * Tests PlanFullScale, which takes the printer resolution, the sheet in dots and the right half of
 * a curve in metres. It either refuses with a reason or returns the sheet, the curve size and the
 * preview layout. Once an overlay placement is given, it also returns the vertex position in
 * millimetres and one tile per sheet holding the curve's points on it. The expected sheet, curve
 * and preview numbers are the same as in FullScaleLayout's worked examples.
 */
#include "FullScalePlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const QSize kA4Dots{4960, 7016}; // at 600 dpi
const QSize kLetterDots{5100, 6600};

// One request with everything the plan should give back. vertexMm is only checked when overlayAt
// is set.
struct Case {
    const char* name;
    QSize sheetDots;
    CurvePoint edge;                 // the last point of the right half-curve, metres
    std::optional<QPoint> overlayAt; // overlay's top-left in the preview
    // Expected:
    QSize sheetMm;
    QSize curveMm;
    int columns, rows;
    QSize paperImage, clientSize, overlay;
    QPoint vertexMm;
};

// Floats whose millimetres truncate to the intended whole number.
float just(float metres)
{
    // Returns the next float above. 0.45f is 0.449999988, so twice it in millimetres would
    // truncate to 899; one step up gives 900.
    return std::nextafter(metres, 1e9f);
}

TEST(FullScalePlan, PreviewAndPlacementOfTheWorkedExamples)
{
    // Moving the overlay from (0, 0) by 22 and 23 pixels uses all the room that 506 × 143 leaves
    // for 484 × 120. This moves the vertex from (499, 249) to (545, 297) mm. Letter's 0.1075 m
    // half gives exactly 215 mm, one sheet.
    const Case cases[] = {
        {"A4, 900 x 170 mm: wide",
         kA4Dots,
         {just(0.45f), 0.17f},
         std::nullopt,
         {209, 297},
         {900, 170},
         5,
         1,
         {506, 143},
         {506, 184},
         {435, 81},
         {}},
        {"A4, 400 x 600 mm: tall, the form keeps its width",
         kA4Dots,
         {0.2f, 0.6f},
         std::nullopt,
         {209, 297},
         {400, 600},
         2,
         3,
         {139, 296},
         {506, 339},
         {133, 199},
         {}},
        {"A4, 1000 x 250 mm, overlay in the top-left corner",
         kA4Dots,
         {0.5f, 0.25f},
         QPoint(0, 0),
         {209, 297},
         {1000, 250},
         5,
         1,
         {506, 143},
         {506, 184},
         {484, 120},
         {499, 249}},
        {"A4, 1000 x 250 mm, overlay in the bottom-right corner",
         kA4Dots,
         {0.5f, 0.25f},
         QPoint(22, 23),
         {209, 297},
         {1000, 250},
         5,
         1,
         {506, 143},
         {506, 184},
         {484, 120},
         {545, 297}},
        {"Letter, one sheet wide exactly",
         kLetterDots,
         {0.1075f, 0.1f},
         QPoint(0, 0),
         {215, 279},
         {215, 100},
         1,
         1,
         {229, 296},
         {506, 339},
         {229, 106},
         {107, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A half-curve of just the vertex and the case's end point.
        const std::vector<CurvePoint> half{{0.0f, 0.0f}, c.edge};
        FullScaleRequest request;
        request.dpiX = request.dpiY = 600;
        request.sheetDots = c.sheetDots;
        request.points = half.data();
        request.pointCount = int(half.size());
        if (c.overlayAt)
            request.placement = OverlayPlacement{QRect(*c.overlayAt, c.overlay), QPoint(0, 0)};

        const FullScalePlan plan = PlanFullScale(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        EXPECT_EQ(QSize(plan.sheet.paperWidthMm, plan.sheet.paperHeightMm), c.sheetMm);
        EXPECT_EQ(QSize(plan.curve.widthMm, plan.curve.heightMm), c.curveMm);
        EXPECT_EQ(plan.preview.pageColumns, c.columns);
        EXPECT_EQ(plan.preview.pageRows, c.rows);
        EXPECT_EQ(plan.preview.paperImage, c.paperImage);
        EXPECT_EQ(plan.preview.clientSize, c.clientSize);
        EXPECT_EQ(plan.preview.overlay, c.overlay);
        // Tiles are planned only once the overlay is placed, one per sheet.
        if (c.overlayAt) {
            EXPECT_EQ(plan.vertexMm, c.vertexMm);
            EXPECT_EQ(plan.tiles.size(), size_t(c.columns * c.rows));
        } else {
            EXPECT_TRUE(plan.tiles.empty());
        }
    }
}

TEST(FullScalePlan, TilesOfThePlacedCurve)
{
    // The worked example: the left end off the top-left corner of sheet 0,
    // the vertex on sheet 2, the right end on sheet 4.
    const CurvePoint half[] = {{0.0f, 0.0f}, {0.25f, 0.0625f}, {0.5f, 0.25f}};
    FullScaleRequest request;
    request.dpiX = request.dpiY = 600;
    request.sheetDots = kA4Dots;
    request.points = half;
    request.pointCount = 3;
    request.placement = OverlayPlacement{QRect(0, 0, 484, 120), QPoint(0, 0)};
    const FullScalePlan plan = PlanFullScale(request);
    ASSERT_EQ(plan.tiles.size(), 5u);
    // Each tile's only point is in millimetres on its own sheet, with y measured down from the
    // sheet's top. The mirrored curve's five points lie at -500, -250, 0, 250 and 500 mm from the
    // vertex at 499 mm. They land at 499 − 500 = -1 on sheet 0, 249 = 209 + 40 on sheet 1, 499 = 2
    // × 209 + 81 on sheet 2, 749 = 3 × 209 + 122 and 999 = 4 × 209 + 163. y is 249 at the vertex,
    // 249 − 62.5 = 186.5 a quarter metre out, and 249 − 250 = -1 at the ends.
    const std::pair<float, float> first[] = {
        {-1, -1}, {40, 186.5f}, {81, 249}, {122, 186.5f}, {163, -1}};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(plan.tiles[i].points.size(), 1u) << i;
        EXPECT_EQ(plan.tiles[i].points[0].x, first[i].first) << i;
        EXPECT_EQ(plan.tiles[i].points[0].y, first[i].second) << i;
        EXPECT_EQ(plan.tiles[i].column, int(i));
    }
}

TEST(FullScalePlan, RefusalsSayWhy)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CurvePoint good[] = {{0.0f, 0.0f}, {0.5f, 0.25f}};
    const CurvePoint notANumber[] = {{0.0f, 0.0f}, {nan, 0.25f}};
    const CurvePoint huge[] = {{0.0f, 0.0f}, {1.0e5f, 1.0f}};
    // A 1e5 m half-curve is 200,000,000 mm wide, or 956,938 columns of 209 mm. It is 1000 mm high,
    // or 4 rows of 297 mm. That makes 3,827,752 sheets, over the limit of 100000. The other
    // refusals are a zero count, a zero resolution, a sheet under a millimetre and a NaN end.
    const struct {
        const char* name;
        int dpi;
        QSize sheetDots;
        const CurvePoint* points;
        int count;
        const char* reason;
    } cases[] = {
        {"no curve", 600, kA4Dots, good, 0, "There is no curve to print"},
        {"no resolution", 0, kA4Dots, good, 2, "no usable sheet"},
        {"sheet under a millimetre", 600, QSize(20, 7016), good, 2, "no usable sheet"},
        {"end not a number", 600, kA4Dots, notANumber, 2, "not a number"},
        {"200 km wide, 1 m high", 600, kA4Dots, huge, 2,
         "would need 3827752 sheets, more than 100000"},
    };
    for (const auto& c : cases) {
        FullScaleRequest request;
        request.dpiX = request.dpiY = c.dpi;
        request.sheetDots = c.sheetDots;
        request.points = c.points;
        request.pointCount = c.count;
        // A placement is always given, so each refusal comes from the rest of the request and must
        // still leave no tiles.
        request.placement = OverlayPlacement{QRect(0, 0, 10, 10), QPoint(0, 0)};
        const FullScalePlan plan = PlanFullScale(request);
        EXPECT_FALSE(plan.ready) << c.name;
        EXPECT_TRUE(plan.refusal.contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << plan.refusal.toStdString();
        EXPECT_TRUE(plan.tiles.empty()) << c.name;
    }
}

} // namespace
