/*
 * Maps a template plan's millimetres onto preview pixels at one scale. LayoutTemplatePreview fits
 * the grid's image into the panel, sizes the form and places the curve's box as the overlay.
 * VertexForOverlay turns an overlay position back into a vertex, and ClampOverlayMove keeps a
 * dragged overlay on the image. Both rely on the pixelsPerMm and sizes that LayoutTemplatePreview
 * gives.
 */
#include "TemplatePreview.h"

#include <algorithm>
#include <cmath>

namespace {

// The curve's box with its border, template mm.
QRectF curveBox(const TemplatePlan& plan)
{
    // The box reaches halfWidthMm plus the border on each side of the vertex; with y down, it runs
    // from the border above the curve's top to the border below the vertex.
    const double reach = plan.halfWidthMm + kTemplateBorderMm;
    return QRectF(plan.vertexMm.x() - reach,
                  plan.vertexMm.y() - plan.curveHeightMm - kTemplateBorderMm, 2 * reach,
                  plan.curveHeightMm + 2 * kTemplateBorderMm);
}

int pixels(double mm, double scale)
{
    // The 1e-9 keeps a product such as 2.9999999999 from flooring to 2.
    return int(std::floor(mm * scale + 1e-9));
}

int clampEdge(int position, int travel, int size, int limit)
{
    const int moved = position + travel;
    // For example, position 10 and travel -15 give 0, and with limit 200 and size 50, a move to
    // 160 stops at 150.
    if (moved <= 0)
        return 0;
    if (moved + size >= limit)
        return limit - size;
    return moved;
}

} // namespace

TemplatePreview LayoutTemplatePreview(const TemplatePlan& plan, QSize panel, int buttonsHeight)
{
    TemplatePreview preview;
    if (!plan.ready || !(plan.templateMm.width() > 0) || !(plan.templateMm.height() > 0))
        return preview;
    const double width = panel.width();
    // At least 1, so a tiny panel never scales by zero or less.
    const double height = std::max(panel.height() - 2, 1);
    // The smaller ratio wins: 1000 × 400 mm in 506 × 296 pixels gives min(0.506, 0.74), limited by
    // width.
    preview.pixelsPerMm =
        std::min(width / plan.templateMm.width(), height / plan.templateMm.height());
    const double s = preview.pixelsPerMm;
    preview.paperImage = QSize(std::clamp(pixels(plan.templateMm.width(), s), 1, panel.width()),
                               std::clamp(pixels(plan.templateMm.height(), s), 1, int(height)));
    preview.clientSize =
        QSize(panel.width(),
              buttonsHeight + std::max(preview.paperImage.height() + 2, kMinPreviewHeight));
    const QRectF box = curveBox(plan);
    const QPoint topLeft(pixels(box.left(), s), pixels(box.top(), s));
    QSize size(std::max(pixels(box.width(), s), 1), std::max(pixels(box.height(), s), 1));
    // The overlay is never larger than the image, so the moves below can always place it inside.
    size = size.boundedTo(preview.paperImage);
    preview.overlay = QRect(topLeft, size);
    // Rounding never pushes the box off the grid's image.
    preview.overlay.moveRight(std::min(preview.overlay.right(), preview.paperImage.width() - 1));
    preview.overlay.moveBottom(std::min(preview.overlay.bottom(), preview.paperImage.height() - 1));
    preview.overlay.moveLeft(std::max(preview.overlay.left(), 0));
    preview.overlay.moveTop(std::max(preview.overlay.top(), 0));
    return preview;
}

QPointF VertexForOverlay(const TemplatePlan& plan, const TemplatePreview& preview,
                         QPoint overlayTopLeft)
{
    if (!(preview.pixelsPerMm > 0))
        return plan.vertexMm;
    const double s = preview.pixelsPerMm;
    // Inverts curveBox: its left edge is vertex.x minus the reach, so the vertex is the left edge
    // plus the reach, rounded to whole millimetres.
    const double x = overlayTopLeft.x() / s + kTemplateBorderMm + plan.halfWidthMm;
    const double y = overlayTopLeft.y() / s + kTemplateBorderMm + plan.curveHeightMm;
    return QPointF(std::round(x), std::round(y));
}

QPoint ClampOverlayMove(QPoint overlayPos, QSize overlay, QSize paper, QPoint grab, QPoint pointer)
{
    const int top =
        clampEdge(overlayPos.y(), pointer.y() - grab.y(), overlay.height(), paper.height());
    const int left =
        clampEdge(overlayPos.x(), pointer.x() - grab.x(), overlay.width(), paper.width());
    return QPoint(left, top);
}
