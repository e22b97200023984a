// A canvas over an image with the pixel rules of the classic screen canvas.
#pragma once

#include "Canvas.h"

#include <QFont>
#include <QImage>

// Lines leave out their end pixel and cover the same pixels in either
// direction; rectangles are filled with the brush and outlined with the pen,
// leaving out their right and bottom edge; text is drawn black on a box of
// the brush colour. Positions far outside the image cost nothing: 64-bit
// overloads take offsets from saturated pixel positions without overflow.
// The image may be replaced or resized between calls; a null image draws
// nothing. The image must outlive the canvas.
class ImageCanvas : public Canvas {
public:
    explicit ImageCanvas(QImage* image);

    void setPenColor(const QColor& color) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void setFont(const QString& name, int pointSize) override;
    QSize textExtent(const QString& text) override;
    void textOut(int x, int y, const QString& text) override;

    QColor penColor() const { return pen_; }
    QPoint penPos() const { return penPos_; }
    void setBrushColor(const QColor& color) { brush_ = color; }
    // Keeps the size, changes the family only.
    void setFontFamily(const QString& name) { font_.setFamily(name); }
    void rectangle(qint64 x1, qint64 y1, qint64 x2, qint64 y2);
    void textOut(qint64 x, qint64 y, const QString& text);
    void line(qint64 x0, qint64 y0, qint64 x1, qint64 y1, QRgb colour);
    void fillBox(qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb colour);

private:
    QImage* image_;
    QColor pen_ = Qt::black;
    QColor brush_ = Qt::white;
    QFont font_;
    QPoint penPos_;
};
