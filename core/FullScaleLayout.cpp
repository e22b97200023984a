/*
 * Computes the geometry of the full-scale print preview. It finds the printer sheet in whole
 * millimetres, the curve's size, how many sheets tile it along each side, how large the paper
 * image and the curve overlay are, and where a dragged overlay may go. SheetFromPrinter and
 * CurveSize feed LayoutPreview, which uses PagesNeeded for both directions. Conversions run in
 * long double and truncate to int.
 */
#include "FullScaleLayout.h"

#include "Truncate.h"

#include <algorithm>
#include <cmath>

std::optional<SheetMetrics> SheetFromPrinter(int dpiX, int dpiY, QSize sheetDots)
{
    if (dpiX <= 0 || dpiY <= 0)
        return std::nullopt;
    SheetMetrics m;
    // At 600 dpi a dot is 25.4/600, about 0.0423 mm, so a sheet 4960 dots wide gives trunc(209.97)
    // = 209 mm.
    m.mmPerDotX = static_cast<float>(25.4L / dpiX);
    m.mmPerDotY = static_cast<float>(25.4L / dpiY);
    m.paperWidthMm = truncToInt(sheetDots.width() * static_cast<long double>(m.mmPerDotX));
    m.paperHeightMm = truncToInt(sheetDots.height() * static_cast<long double>(m.mmPerDotY));
    if (m.paperWidthMm < 1 || m.paperHeightMm < 1)
        return std::nullopt;
    return m;
}

std::vector<CurvePoint> UprightCurve(const CurvePoint* points, int count)
{
    // A negative count gives an empty curve.
    std::vector<CurvePoint> upright(points, points + std::max(count, 0));
    for (CurvePoint& p : upright)
        p.y = std::fabs(p.y);
    return upright;
}

CurveSizeMm CurveSize(const CurvePoint* points, int count, float curveScale)
{
    // The last point (0,5 m, 0,2 m) at scale 1000 gives a width of 1000 mm and a height of 200 mm.
    const CurvePoint& last = points[count - 1];
    CurveSizeMm size;
    size.heightMm = truncToInt(std::fabs(static_cast<long double>(last.y)) * curveScale);
    size.widthMm = truncToInt(std::fabs(static_cast<long double>(last.x)) * 2 * curveScale);
    return size;
}

int PagesNeeded(int lengthMm, int sheetMm)
{
    // For 450 mm on 297 mm sheets, 450/297 is 1 and 1*297 < 450, so 2 sheets are needed. The
    // product is taken in long long so that it cannot overflow int.
    int pages = lengthMm / sheetMm;
    if (static_cast<long long>(pages) * sheetMm < lengthMm)
        ++pages;
    return std::max(pages, 1);
}

PreviewLayout LayoutPreview(const SheetMetrics& sheet, CurveSizeMm curve, QSize panel,
                            int buttonsHeight)
{
    PreviewLayout l;
    l.pageRows = PagesNeeded(curve.heightMm, sheet.paperHeightMm);
    l.pageColumns = PagesNeeded(curve.widthMm, sheet.paperWidthMm);
    const float ratio =
        static_cast<float>(static_cast<long double>(sheet.paperHeightMm) / sheet.paperWidthMm);

    // The totals are compared in millimetres. Two 210 mm columns (420) against one 297 mm row
    // means width wins: each cell is the panel width / 2, and the image height is cell * 297/210 *
    // rows.
    if (static_cast<long long>(sheet.paperWidthMm) * l.pageColumns >
        static_cast<long long>(sheet.paperHeightMm) * l.pageRows) {
        const int cell = panel.width() / l.pageColumns;
        const int height = truncToInt(static_cast<long double>(cell) * ratio * l.pageRows);
        l.paperImage = QSize(panel.width(), height);
        l.clientSize = QSize(panel.width(), buttonsHeight + height);
    } else {
        const int height = std::max(panel.height() - 2, 0);
        const int cell = panel.height() / l.pageRows;
        const int width = truncToInt(static_cast<long double>(cell) * 1.0L / ratio * l.pageColumns);
        l.paperImage = QSize(width, height);
        l.clientSize = QSize(std::max(panel.width(), width), panel.height() + buttonsHeight);
    }

    // The scales come from the final image size spread over the pages, so the overlay is drawn at
    // the same scale as the paper image.
    l.pixelsPerMmY = static_cast<float>(static_cast<long double>(l.paperImage.height()) /
                                        l.pageRows / sheet.paperHeightMm);
    l.pixelsPerMmX = static_cast<float>(static_cast<long double>(l.paperImage.width()) /
                                        l.pageColumns / sheet.paperWidthMm);
    l.overlay = QSize(truncToInt(static_cast<long double>(curve.widthMm) * l.pixelsPerMmX),
                      truncToInt(static_cast<long double>(curve.heightMm) * l.pixelsPerMmY));
    return l;
}

namespace {
// The top or left edge is tested first and gives 0. The far edge puts the overlay flush with
// limit.
int clampEdge(int position, int travel, int size, int limit)
{
    const int moved = position + travel;
    if (moved <= 0)
        return 0;
    if (moved + size >= limit)
        return limit - size;
    return moved;
}
} // namespace

QPoint ClampOverlayMove(QPoint overlayPos, QSize overlay, QSize paper, QPoint grab, QPoint pointer)
{
    const int top =
        clampEdge(overlayPos.y(), pointer.y() - grab.y(), overlay.height(), paper.height());
    const int left =
        clampEdge(overlayPos.x(), pointer.x() - grab.x(), overlay.width(), paper.width());
    return QPoint(left, top);
}
