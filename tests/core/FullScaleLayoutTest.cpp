/*
 * Tests the geometry for printing a curve at full size across several sheets. It covers the usable
 * sheet from printer resolution and dots, the curve's size in whole millimetres and an upright
 * copy of the curve. It also covers how many sheets are needed each way, the preview scaled to the
 * panel, and how a dragged overlay is kept inside the preview.
 */
#include "FullScaleLayout.h"

#include <gtest/gtest.h>

namespace {

// Millimetres per dot at 600 dpi on both axes, with the 209 × 297 mm that SheetFromPrinter gives
// for A4.
const SheetMetrics kA4{25.4f / 600, 25.4f / 600, 209, 297};

TEST(FullScaleLayout, SheetSizeIsTruncatedToWholeMillimetres)
{
    struct Case {
        const char* name;
        QSize dots;
        int widthMm, heightMm;
    };
    const Case cases[] = {
        {"A4 at 600 dpi: 209.97 gives 209", {4960, 7016}, 209, 297},
        {"A4 as Qt rounds it", {4958, 7017}, 209, 297},
        {"US Letter", {5100, 6600}, 215, 279},
        {"A4 landscape", {7016, 4960}, 297, 209},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dots times 25.4/600 mm, truncated. 4960 gives 209.97 and so 209, and 7016 gives 297.01
        // and so 297. Letter's 5100 and 6600 give 215.9 and 279.4, so 215 and 279.
        const auto sheet = SheetFromPrinter(600, 600, c.dots);
        ASSERT_TRUE(sheet);
        EXPECT_NEAR(sheet->mmPerDotX, 0.0423333, 1e-7);
        // The factor is worked out in long double, then narrowed to float.
        EXPECT_EQ(sheet->mmPerDotX, static_cast<float>(25.4L / 600));
        EXPECT_EQ(sheet->paperWidthMm, c.widthMm);
        EXPECT_EQ(sheet->paperHeightMm, c.heightMm);
    }
    // No resolution gives no sheet. Nor do 20 dots of 0.042 mm: 0.85 mm truncates to no
    // millimetre.
    EXPECT_FALSE(SheetFromPrinter(0, 600, {4960, 7016}));
    EXPECT_FALSE(SheetFromPrinter(600, 600, {20, 7016})); // under one millimetre across
}

TEST(FullScaleLayout, CurveSizeFromTheLastPointAndItsAbsoluteHeight)
{
    const CurvePoint up[] = {{0.0f, 0.0f}, {0.25f, 0.0625f}, {0.5f, 0.25f}};
    // The points are a right half-curve in metres. The width is twice the last x, 2 × 0.5 × 1000 =
    // 1000 mm, and the height is the last y, 0.25 × 1000 = 250 mm.
    EXPECT_EQ(CurveSize(up, 3, 1000.0f).widthMm, 1000);
    EXPECT_EQ(CurveSize(up, 3, 1000.0f).heightMm, 250);

    const CurvePoint down[] = {{0.0f, 0.0f}, {0.25f, -0.0625f}, {0.5f, -0.25f}};
    EXPECT_EQ(CurveSize(down, 3, 1000.0f).widthMm, 1000);
    // A curve that opens downward gives the same height, since its absolute value is taken.
    EXPECT_EQ(CurveSize(down, 3, 1000.0f).heightMm, 250);

    const CurvePoint vertexOnly[] = {{0.0f, 0.0f}};
    // A curve of only the vertex has nothing across and nothing high.
    EXPECT_EQ(CurveSize(vertexOnly, 1, 1000.0f).widthMm, 0);
    EXPECT_EQ(CurveSize(vertexOnly, 1, 1000.0f).heightMm, 0);
}

TEST(FullScaleLayout, UprightCurveKeepsXAndTurnsYPositive)
{
    const CurvePoint down[] = {{0.0f, -0.0f}, {0.25f, -0.0625f}};
    const auto upright = UprightCurve(down, 2);
    ASSERT_EQ(upright.size(), 2u);
    EXPECT_EQ(upright[1].x, 0.25f);
    EXPECT_EQ(upright[1].y, 0.0625f);
    // The negative zero at the vertex becomes positive zero.
    EXPECT_FALSE(std::signbit(upright[0].y));
    EXPECT_TRUE(UprightCurve(down, 0).empty());
}

TEST(FullScaleLayout, PagesNeededIsACeilingOfAtLeastOne)
{
    struct Case {
        int length, sheet, pages;
    };
    // Length over sheet, rounded up: 210/209 gives 2, 900/209 = 4.3 gives 5 and 600/297 = 2.02
    // gives 3. A zero length still takes one sheet.
    for (const Case& c : {Case{209, 209, 1}, Case{210, 209, 2}, Case{900, 209, 5},
                          Case{170, 297, 1}, Case{600, 297, 3}, Case{0, 297, 1}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(PagesNeeded(c.length, c.sheet), c.pages);
    }
}

TEST(FullScaleLayout, PreviewOfTheWorkedExamples)
{
    struct Case {
        const char* name;
        CurveSizeMm curve;
        int columns, rows;
        QSize paper, client, overlay;
    };
    // In the wide case, 900 mm needs 5 columns of 209 mm and 170 mm needs one row. The numbers
    // agree with 506 pixels over 1045 mm, or 0.4842105 per mm. The 297 mm height is cut to 143
    // pixels, giving 143/297 = 0.4814815 per mm down. The overlay, 900 × 0.4842 = 435.8 by 170 ×
    // 0.4815 = 81.9, is cut to 435 × 81. The flat curve still takes one sheet.
    const Case cases[] = {
        {"wide: 900 x 170", {900, 170}, 5, 1, {506, 143}, {506, 184}, {435, 81}},
        {"tall: 400 x 600, cell 99", {400, 600}, 2, 3, {139, 296}, {506, 339}, {133, 199}},
        {"wide: 1000 x 250", {1000, 250}, 5, 1, {506, 143}, {506, 184}, {484, 120}},
        {"one sheet, flat curve", {209, 0}, 1, 1, {209, 296}, {506, 339}, {209, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewLayout l = LayoutPreview(kA4, c.curve, kDesignPanelSize);
        EXPECT_EQ(l.pageColumns, c.columns);
        EXPECT_EQ(l.pageRows, c.rows);
        EXPECT_EQ(l.paperImage, c.paper);
        EXPECT_EQ(l.clientSize, c.client);
        EXPECT_EQ(l.overlay, c.overlay);
    }
    const PreviewLayout wide = LayoutPreview(kA4, {900, 170}, kDesignPanelSize);
    EXPECT_FLOAT_EQ(wide.pixelsPerMmX, 0.4842105f);
    EXPECT_FLOAT_EQ(wide.pixelsPerMmY, 0.4814815f);
}

TEST(FullScaleLayout, TallArrangementWiderThanThePanelWidensTheForm)
{
    // Landscape-shaped curve on 10 x 10 sheets of A4 is square: the tall branch,
    // 29 pixels per cell, 10 columns of 20.4 pixels.
    const PreviewLayout l = LayoutPreview(kA4, {2090, 2970}, QSize(150, 298));
    // The ten columns come to 204 pixels, wider than the 150-pixel panel, so the client area takes
    // that width.
    EXPECT_EQ(l.paperImage, QSize(204, 296));
    EXPECT_EQ(l.clientSize, QSize(204, 339));
}

TEST(FullScaleLayout, DragStopsAtEveryEdge)
{
    // Overlay 100 x 50 on a 506 x 143 preview, at (20, 30), grabbed at (10, 10).
    struct Case {
        const char* name;
        QPoint pointer;
        QPoint expected;
    };
    // The move adds pointer minus grab to the old corner, then keeps the overlay inside. For
    // example, (20, 30) + (15 − 10, 5 − 10) = (25, 25). x stays in 0 to 506 − 100 = 406, and y in
    // 0 to 143 − 50 = 93.
    const Case cases[] = {
        {"inside", {15, 5}, {25, 25}},
        {"past the top", {10, -100}, {20, 0}},
        {"onto the top", {10, -20}, {20, 0}},
        {"past the left", {-100, 10}, {0, 30}},
        {"past the bottom", {10, 500}, {20, 93}},
        {"exactly to the bottom", {10, 73}, {20, 93}},
        {"past the right", {900, 10}, {406, 30}},
        {"past a corner", {-900, 900}, {0, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClampOverlayMove({20, 30}, {100, 50}, {506, 143}, {10, 10}, c.pointer),
                  c.expected);
    }
}

} // namespace
