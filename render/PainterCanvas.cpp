#include "PainterCanvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPen>

void PainterCanvas::beginPainting()
{
    pen_ = QPoint();
    if (!painter_.isActive())
        return;
    // A printer's paint engine outlives the painter and may still hold the
    // last document's pen; a painter skips a pen equal to its own default, so
    // the pen is changed twice to reach the engine for certain.
    painter_.setPen(Qt::NoPen);
    painter_.setPen(QPen(penColor_, 1));
    painter_.setFont(font_);
}

void PainterCanvas::setPenColor(const QColor& color)
{
    penColor_ = color;
    if (painter_.isActive())
        painter_.setPen(QPen(penColor_, 1));
}

void PainterCanvas::moveTo(int x, int y)
{
    pen_ = QPoint(x, y);
}

void PainterCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (painter_.isActive())
        painter_.drawLine(pen_, to);
    pen_ = to;
}

void PainterCanvas::polyline(const std::vector<QPoint>& points)
{
    if (points.empty())
        return;
    if (painter_.isActive() && points.size() > 1)
        painter_.drawPolyline(points.data(), int(points.size()));
    pen_ = points.back();
}

void PainterCanvas::setFont(const QString& name, int pointSize)
{
    font_ = QFont(name);
    font_.setPointSize(pointSize);
    if (painter_.isActive())
        painter_.setFont(font_);
}

QSize PainterCanvas::textExtent(const QString& text)
{
    const QFontMetrics metrics(font_, &device_);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    if (!painter_.isActive())
        return;
    const QFontMetrics metrics(font_, &device_);
    painter_.setPen(QPen(Qt::black, 1));
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.setPen(QPen(penColor_, 1));
}
