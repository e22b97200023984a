// A canvas over a QPainter: printers, PDF and SVG writers, any paint device.
#pragma once

#include "Canvas.h"

#include <QFont>
#include <QPainter>

// Lines are one device unit wide; text is black whatever the pen colour, as
// on the classic printer canvas. Drawing while the painter is not active does
// nothing but still moves the pen. Text is measured for device, the device
// the painter paints on, also before painting begins. Both must outlive the
// canvas.
class PainterCanvas : public Canvas {
public:
    PainterCanvas(QPainter& painter, QPaintDevice& device) : painter_(painter), device_(device) {}

    // Applies the current pen and font to a painter that has just begun.
    void beginPainting();

    void setPenColor(const QColor& color) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    // One path for the whole polyline: a PDF gets one drawing operation per
    // line, not one per segment.
    void polyline(const std::vector<QPoint>& points) override;
    void setFont(const QString& name, int pointSize) override;
    QSize textExtent(const QString& text) override;
    void textOut(int x, int y, const QString& text) override;

private:
    QPainter& painter_;
    QPaintDevice& device_;
    QPoint pen_;
    QColor penColor_ = Qt::black;
    QFont font_;
};
