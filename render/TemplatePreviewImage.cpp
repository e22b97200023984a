#include "TemplatePreviewImage.h"

#include "PaperPainter.h"
#include "TemplateShapes.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

const QColor kSheetEdge(200, 0, 0);
const QColor kEmptyFill(225, 225, 225);
const QColor kNumber(60, 60, 60);
const QColor kCurve(0, 0, 200);

QImage whiteImage(QSize size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

QImage TemplateGridImage(const TemplatePlan& plan, const TemplatePreview& preview)
{
    QImage image = whiteImage(preview.paperImage);
    if (!plan.ready || !(preview.pixelsPerMm > 0))
        return image;
    const double s = preview.pixelsPerMm;
    QPainter painter(&image);
    const PaperPainter paper(painter, s);
    // The labels are in the desktop's font, sized to fit the cells.
    QFont font;
    font.setPixelSize(
        std::clamp(int(std::min(plan.paperMm.width(), plan.paperMm.height()) * s / 3), 7, 14));
    painter.setFont(font);
    for (const auto& [sheetOf, cell] : AssembledCells(plan)) {
        const TemplateSheet& sheet = *sheetOf;
        const QRect pixels = paper.dots(cell.topLeftMm, cell.bottomRightMm)
                                 .toAlignedRect()
                                 .intersected(image.rect());
        if (!sheet.printed)
            painter.fillRect(pixels.adjusted(1, 1, 0, 0), kEmptyFill);
        painter.setPen(kSheetEdge);
        painter.drawRect(pixels.adjusted(0, 0, -1, -1));
        const QString label = CellLabel(sheet);
        if (painter.fontMetrics().horizontalAdvance(label) < pixels.width() - 2 &&
            painter.fontMetrics().height() < pixels.height() - 2) {
            painter.setPen(kNumber);
            painter.drawText(pixels, Qt::AlignCenter, label);
        }
    }
    // Where the two pieces of a split template are joined.
    if (plan.split()) {
        painter.setPen(QPen(kSheetEdge, 2.0));
        painter.drawLine(paper.dots(QPointF(plan.vertexMm.x(), 0)),
                         paper.dots(QPointF(plan.vertexMm.x(), plan.templateMm.height())));
    }
    return image;
}

QImage TemplateCurveImage(const TemplatePlan& plan, const TemplatePreview& preview)
{
    QImage image = whiteImage(preview.overlay.size());
    if (!plan.ready || !(preview.pixelsPerMm > 0))
        return image;
    // The box's corner on the template at the image's corner, so that the
    // curve lies in the box as it lies on the sheets.
    const QPointF corner(plan.vertexMm.x() - plan.halfWidthMm - kTemplateBorderMm,
                         plan.vertexMm.y() - plan.curveHeightMm - kTemplateBorderMm);
    QPainter painter(&image);
    const PaperPainter paper(painter, preview.pixelsPerMm, corner);
    const auto place = [&](QPointF fromVertex) { return paper.dots(plan.onTemplate(fromVertex)); };
    // A point that lands within half a pixel of the last one adds nothing
    // to the picture; a million-row curve shrinks to a few hundred points.
    // The ends and the vertex are always kept.
    const WholeCurve curve(plan);
    QPolygonF line;
    for (std::ptrdiff_t k = 0; k < curve.size(); ++k) {
        const QPointF p = place(curve[k]);
        if (line.isEmpty() || k == curve.vertexIndex() || k + 1 == curve.size() ||
            std::abs(p.x() - line.back().x()) >= 0.5 || std::abs(p.y() - line.back().y()) >= 0.5)
            line << p;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kCurve, 1.0));
    painter.drawPolyline(line);
    const QPointF vertex = place(QPointF());
    painter.drawLine(vertex - QPointF(3, 0), vertex + QPointF(3, 0));
    const QPointF focus = place(QPointF(0, plan.focalHeightMm));
    if (image.rect().contains(focus.toPoint())) {
        painter.drawLine(focus - QPointF(3, 0), focus + QPointF(3, 0));
        painter.drawLine(focus - QPointF(0, 3), focus + QPointF(0, 3));
    }
    return image;
}
