/*
 * Checks how TileCurve cuts a curve into one PageTile per sheet and how PrintTiles turns the tiles
 * into print-surface calls. LayoutPreview fixes the sheet count and overlay size, VertexMm turns
 * an overlay placement into the vertex's millimetre position, and TileCurve mirrors the points
 * about that vertex and gives each to the sheet it lands on. RecordingSurface records the printed
 * calls as text for comparison.
 */
#include "PageTiling.h"
#include "FullScalePrint.h"
#include "RecordingSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A4 at 600 dpi and the 1000 x 250 mm curve of the worked example: 5 x 1
// sheets, preview 506 x 143, overlay 484 x 120.
struct WorkedExample : ::testing::Test {
    // Dot size across and down in mm, then the sheet width and height in mm; columns start 209 mm
    // apart, as tile 3 spanning 627 to 836 shows.
    const SheetMetrics sheet{25.4f / 600, 25.4f / 600, 209, 297};
    // One half of the curve from the vertex outwards; at 1000 mm per unit these are offsets of 250
    // by 62.5 mm and 500 by 250 mm, mirrored to both sides.
    const CurvePoint points[3] = {{0.0f, 0.0f}, {0.25f, 0.0625f}, {0.5f, 0.25f}};
    const CurveSizeMm curve{1000, 250};
    const PreviewLayout preview = LayoutPreview(sheet, curve, kDesignPanelSize);

    std::vector<PageTile> build(QPoint overlayTopLeft) const
    {
        const OverlayPlacement placed{QRect(overlayTopLeft, preview.overlay), QPoint(0, 0)};
        return TileCurve(points, 3, 1000.0f, sheet, curve, preview, placed);
    }
};

// Flattens a tile's points into pairs so EXPECT_EQ can compare them with a literal list and print
// them on failure.
std::vector<std::pair<float, float>> pointsOf(const PageTile& tile)
{
    std::vector<std::pair<float, float>> result;
    for (const TilePoint& p : tile.points)
        result.emplace_back(p.x, p.y);
    return result;
}

using Pts = std::vector<std::pair<float, float>>;

TEST_F(WorkedExample, PreviewIsAsDescribed)
{
    ASSERT_EQ(preview.paperImage, QSize(506, 143));
    ASSERT_EQ(preview.overlay, QSize(484, 120));
}

TEST_F(WorkedExample, OverlayInTheTopLeftCorner)
{
    const OverlayPlacement placed{QRect(QPoint(0, 0), preview.overlay), QPoint(0, 0)};
    EXPECT_EQ(VertexMm(curve, preview, placed), QPoint(499, 249)); // not (500, 250)

    // Each point is the vertex (499, 249) plus or minus an offset, less 209 mm per column: the
    // left middle point at 499 - 250 = 249 falls in column 1 at 40, and 249 - 62.5 gives 186.5.
    const auto tiles = build({0, 0});
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(pointsOf(tiles[0]), (Pts{{-1.0f, -1.0f}}));
    EXPECT_EQ(pointsOf(tiles[1]), (Pts{{40.0f, 186.5f}}));
    EXPECT_EQ(pointsOf(tiles[2]), (Pts{{81.0f, 249.0f}}));
    EXPECT_EQ(pointsOf(tiles[3]), (Pts{{122.0f, 186.5f}}));
    EXPECT_EQ(pointsOf(tiles[4]), (Pts{{163.0f, -1.0f}}));
    EXPECT_EQ(tiles[3].column, 3);
    EXPECT_EQ(tiles[3].row, 0);
    EXPECT_EQ(tiles[3].leftMm, 627);
    EXPECT_EQ(tiles[3].rightMm, 836);
    EXPECT_EQ(tiles[3].bottomMm, 297);

    RecordingSurface s;
    ASSERT_TRUE(PrintTiles(s, tiles, sheet.mmPerDotX, sheet.mmPerDotY));
    // Dots are millimetres over 25.4/600, cut towards zero: 40 mm is 944.9 dots and prints 944,
    // and -1 mm is -23.6 and prints -23. A tile with one point gives only a moveTo.
    EXPECT_EQ(s.dump(), "title Parabolar 1:1 Plot\n"
                        "copies 1\n"
                        "begin\n"
                        "pen #0000ff\n"
                        "moveTo -23 -23\n"
                        "newPage\n"
                        "moveTo 944 4405\n"
                        "newPage\n"
                        "moveTo 1913 5881\n"
                        "newPage\n"
                        "moveTo 2881 4405\n"
                        "newPage\n"
                        "moveTo 3850 -23\n"
                        "end\n");
}

TEST_F(WorkedExample, OverlayInTheBottomRightCornerStepsBackOntoTheLastRowAndColumn)
{
    // The overlay's bottom right corner meets the paper image's: 506 x 143 less 484 x 120.
    const QPoint corner(506 - 484, 143 - 120);
    ASSERT_EQ(corner, QPoint(22, 23));
    const OverlayPlacement placed{QRect(corner, preview.overlay), QPoint(0, 0)};
    EXPECT_EQ(VertexMm(curve, preview, placed), QPoint(545, 297));

    // The right end at 545 + 500 = 1045 is exactly 5 x 209, the far edge, so it stays in column 4
    // at 209; y 297 equals the sheet height and stays on row 0.
    const auto tiles = build(corner);
    EXPECT_EQ(pointsOf(tiles[2]), (Pts{{127.0f, 297.0f}})); // vertex on the bottom edge
    EXPECT_EQ(pointsOf(tiles[4]), (Pts{{209.0f, 47.0f}}));  // right end on the right edge
    EXPECT_EQ(pointsOf(tiles[0]), (Pts{{45.0f, 47.0f}}));
}

TEST(PageTiling, ListsKeepCurveOrderAndAreJoinedPointToPoint)
{
    // One sheet of 200 x 200 mm, one millimetre per curve unit, 8 dots per mm.
    const SheetMetrics sheet{0.125f, 0.125f, 200, 200};
    const CurvePoint points[] = {{0.0f, 0.0f}, {10.0f, 10.0f}, {20.0f, 40.0f}};
    PreviewLayout preview;
    // Overlay 40 x 40 pixels for a 40 x 40 mm curve, at (50, 100) on the paper.
    const OverlayPlacement placed{QRect(50, 100, 40, 40), QPoint(0, 0)};
    // The expected points put the vertex at (70, 140), the overlay's bottom centre; (10, 10) then
    // gives (60, 130) and (80, 130), left end first.
    const auto tiles = TileCurve(points, 3, 1.0f, sheet, {40, 40}, preview, placed);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(pointsOf(tiles[0]), (Pts{{50, 100}, {60, 130}, {70, 140}, {80, 130}, {90, 100}}));

    RecordingSurface s;
    PrintTiles(s, tiles, sheet.mmPerDotX, sheet.mmPerDotY);
    // The first point of a sheet is a moveTo and the rest are lineTo, at 8 dots per mm: 60 mm
    // prints 480.
    EXPECT_EQ(s.dump(), "title Parabolar 1:1 Plot\ncopies 1\nbegin\npen #0000ff\n"
                        "moveTo 400 800\nlineTo 480 1040\nlineTo 560 1120\n"
                        "lineTo 640 1040\nlineTo 720 800\n"
                        "end\n");
}

TEST(PageTiling, EmptySheetsGetNoPageAndTheDocumentEndsOnTheLastDrawnSheet)
{
    std::vector<PageTile> tiles(6);
    tiles[1].points = {{1.0f, 1.0f}};
    tiles[3].points = {{2.0f, 2.0f}};
    RecordingSurface s;
    PrintTiles(s, tiles, 1.0f, 1.0f);
    EXPECT_EQ(s.dump(), "title Parabolar 1:1 Plot\ncopies 1\nbegin\npen #0000ff\n"
                        "moveTo 1 1\nnewPage\nmoveTo 2 2\nend\n");

    RecordingSurface none;
    PrintTiles(none, std::vector<PageTile>(3), 1.0f, 1.0f);
    // Without a drawn sheet the document still ends once and has no page break.
    EXPECT_EQ(none.count(SurfaceCall::NewPage), 0);
    EXPECT_EQ(none.count(SurfaceCall::End), 1);
}

TEST(PageTiling, BuildingStopsAtTheFirstPointOffTheArrangement)
{
    // 2 x 2 sheets of 100 mm, one millimetre per curve unit; a curve 300 mm
    // wide with its vertex at (150, 50).
    const SheetMetrics sheet{0.125f, 0.125f, 100, 100};
    const CurvePoint points[] = {{0.0f, 0.0f}, {50.0f, 10.0f}, {150.0f, 30.0f}};
    PreviewLayout preview;
    preview.pageColumns = preview.pageRows = 2;
    const OverlayPlacement placed{QRect(0, 20, 300, 30), QPoint(0, 0)};
    const auto tiles = TileCurve(points, 3, 1.0f, sheet, {300, 30}, preview, placed);
    // The point at x = 100 lies on the column boundary and goes to column 1 at 0; the vertex (150,
    // 50) follows it there at (50, 50).
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(pointsOf(tiles[0]), (Pts{{0, 20}}));
    // x = 200 lies on the far edge and steps back into column 1.
    EXPECT_EQ(pointsOf(tiles[1]), (Pts{{0, 40}, {50, 50}, {100, 40}}));
    // The right end at x = 300 is a whole column past the edge: it ends the
    // building instead of wrapping onto the first sheet of the next row.
    EXPECT_TRUE(tiles[2].points.empty());
    EXPECT_TRUE(tiles[3].points.empty());
}

TEST(PageTiling, FlatCurveUsesThePreviewScaleForItsZeroHeightOverlay)
{
    const SheetMetrics sheet{25.4f / 600, 25.4f / 600, 209, 297};
    const CurvePoint vertex[] = {{0.0f, 0.0f}};
    // A zero-size curve still gets one sheet and a zero-size overlay, so the vertex depends only
    // on the placement and the preview's pixels per mm.
    const PreviewLayout preview = LayoutPreview(sheet, {0, 0}, kDesignPanelSize);
    ASSERT_EQ(preview.pageColumns, 1);
    ASSERT_EQ(preview.pageRows, 1);
    ASSERT_EQ(preview.overlay, QSize(0, 0));
    const OverlayPlacement placed{QRect(QPoint(104, 148), QSize(0, 0)), QPoint(0, 0)};
    const auto tiles = TileCurve(vertex, 1, 1000.0f, sheet, {0, 0}, preview, placed);
    ASSERT_EQ(tiles.size(), 1u);
    const QPoint v = VertexMm({0, 0}, preview, placed);
    EXPECT_EQ(pointsOf(tiles[0]), (Pts{{float(v.x()), float(v.y())}}));
    EXPECT_NEAR(v.x(), 104 / preview.pixelsPerMmX, 1.0);
    EXPECT_NEAR(v.y(), 148 / preview.pixelsPerMmY, 1.0);
}

TEST(PageTiling, DownwardCurveTurnedUprightTilesLikeItsMirror)
{
    const SheetMetrics sheet{25.4f / 600, 25.4f / 600, 209, 297};
    const CurvePoint up[] = {{0.0f, 0.0f}, {0.25f, 0.0625f}, {0.5f, 0.25f}};
    const CurvePoint down[] = {{0.0f, 0.0f}, {0.25f, -0.0625f}, {0.5f, -0.25f}};
    const CurveSizeMm curve = CurveSize(down, 3, 1000.0f);
    const PreviewLayout preview = LayoutPreview(sheet, curve, kDesignPanelSize);
    const OverlayPlacement placed{QRect(QPoint(5, 7), preview.overlay), QPoint(0, 0)};
    // Turned upright, the downward curve must tile exactly like the upward one, using the size
    // CurveSize gives for the downward points.
    const auto upright = UprightCurve(down, 3);
    const auto a = TileCurve(upright.data(), 3, 1000.0f, sheet, curve, preview, placed);
    const auto b = TileCurve(up, 3, 1000.0f, sheet, curve, preview, placed);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(pointsOf(a[i]), pointsOf(b[i]));
}

TEST(PageTiling, TooManySheetsGiveNoTiles)
{
    const SheetMetrics sheet{0.1f, 0.1f, 1, 1};
    const CurvePoint points[] = {{0.0f, 0.0f}};
    PreviewLayout preview;
    preview.pageColumns = 1000;
    preview.pageRows = 1000;
    // A thousand by a thousand sheets give an empty list, not a list of empty tiles.
    EXPECT_TRUE(TileCurve(points, 1, 1000.0f, sheet, {1000, 1000}, preview, {}).empty());
}

} // namespace
