/*
 * Places the curve on a columns by rows arrangement of paper sheets. VertexMm turns the overlay's
 * pixel position on the preview into the vertex's place in millimetres. TileCurve first gives
 * every sheet its rectangle, then walks the whole curve from one end to the other. It puts each
 * scaled point relative to that vertex, picks the sheet by dividing by the paper size, and stores
 * the point in that sheet's own coordinates.
 */
#include "PageTiling.h"

#include "Truncate.h"

#include <cmath>

namespace {

// Curve millimetres per overlay pixel along one axis.
float mmPerPixel(int curveMm, int overlayPixels, float previewPixelsPerMm)
{
    // The division runs in long double and is rounded to float once.
    if (overlayPixels > 0)
        return static_cast<float>(static_cast<long double>(curveMm) / overlayPixels);
    // A flat curve has a zero-height overlay; its bottom edge is its top.
    if (previewPixelsPerMm > 0.0f && std::isfinite(previewPixelsPerMm))
        return static_cast<float>(1.0L / previewPixelsPerMm);
    // With neither an overlay size nor a usable preview scale, the factor is 0, which puts the
    // vertex at 0 on that axis.
    return 0.0f;
}

} // namespace

QPoint VertexMm(CurveSizeMm curve, const PreviewLayout& preview, const OverlayPlacement& placed)
{
    const QRect& o = placed.overlay;
    const float perPixelX = mmPerPixel(curve.widthMm, o.width(), preview.pixelsPerMmX);
    const float perPixelY = mmPerPixel(curve.heightMm, o.height(), preview.pixelsPerMmY);
    const int dx = o.left() - placed.paperTopLeft.x();
    const int dy = o.top() - placed.paperTopLeft.y();
    // For an overlay 200 pixels wide at left 50 on paper at left 10, cx = 100 + 40 = 140 pixels
    // from the paper's edge.
    const int cx = o.width() / 2 + dx;
    const int by = o.height() + dy;
    return QPoint(truncToInt(static_cast<long double>(cx) * perPixelX),
                  truncToInt(static_cast<long double>(by) * perPixelY));
}

std::vector<PageTile> TileCurve(const CurvePoint* points, int count, float curveScale,
                                const SheetMetrics& sheet, CurveSizeMm curve,
                                const PreviewLayout& preview, const OverlayPlacement& placed)
{
    const int columns = preview.pageColumns;
    const int rows = preview.pageRows;
    const long long tileCount = static_cast<long long>(columns) * rows;
    // A bad arrangement or paper size gives no tiles at all, rather than an error.
    if (columns < 1 || rows < 1 || tileCount > kMaxSheets || sheet.paperWidthMm < 1 ||
        sheet.paperHeightMm < 1)
        return {};

    std::vector<PageTile> tiles(static_cast<size_t>(tileCount));
    for (int i = 0; i < int(tileCount); ++i) {
        PageTile& t = tiles[size_t(i)];
        t.column = i % columns;
        t.row = i / columns;
        t.leftMm = t.column * sheet.paperWidthMm;
        t.topMm = t.row * sheet.paperHeightMm;
        t.rightMm = (t.column + 1) * sheet.paperWidthMm;
        t.bottomMm = (t.row + 1) * sheet.paperHeightMm;
    }

    const QPoint origin = VertexMm(curve, preview, placed);
    // The indices run from -(count - 1) to count - 1, 2 count - 1 points; a count of 0 or less
    // walks none.
    for (int i = -(count - 1); i <= count - 1; ++i) {
        const CurvePoint p = WholeCurvePoint(points, i);
        const long double px = origin.x() + static_cast<long double>(p.x) * curveScale;
        // Sheet y grows downward, so curve heights are subtracted from the vertex's y.
        const long double py = origin.y() - static_cast<long double>(p.y) * curveScale;

        int c = truncToInt(px / sheet.paperWidthMm);
        int r = truncToInt(py / sheet.paperHeightMm);
        // With 3 columns of 210 mm, x = 630 gives c = 3, which is pulled back to column 2. Only a
        // single step is taken back.
        if (c > columns - 1)
            c = c - 1;
        if (r > rows - 1)
            r = r - 1;
        // Checked per axis: a column off either side must not wrap into the
        // neighbouring row's sheets.
        if (c < 0 || r < 0 || c > columns - 1 || r > rows - 1)
            break;
        const size_t index = static_cast<size_t>(r) * size_t(columns) + size_t(c);
        // The stored point is relative to its own sheet's top-left corner.
        tiles[index].points.push_back(
            TilePoint{static_cast<float>(px - static_cast<long double>(c) * sheet.paperWidthMm),
                      static_cast<float>(py - static_cast<long double>(r) * sheet.paperHeightMm)});
    }
    return tiles;
}
