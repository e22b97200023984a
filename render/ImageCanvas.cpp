#include "ImageCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The default font colour of the classic canvas (system window text).
const QColor kTextColour(0, 0, 0);

// floor(num / den) for den > 0.
__int128 floorDiv(__int128 num, __int128 den)
{
    __int128 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    return q;
}

} // namespace

ImageCanvas::ImageCanvas(QImage* image) : image_(image) {}

void ImageCanvas::setPenColor(const QColor& color)
{
    pen_ = color;
}

void ImageCanvas::moveTo(int x, int y)
{
    penPos_ = QPoint(x, y);
}

void ImageCanvas::lineTo(int x, int y)
{
    line(penPos_.x(), penPos_.y(), x, y, pen_.rgb());
    penPos_ = QPoint(x, y);
}

void ImageCanvas::setFont(const QString& name, int pointSize)
{
    font_.setFamily(name);
    font_.setPointSize(pointSize);
}

void ImageCanvas::textOut(int x, int y, const QString& text)
{
    textOut(qint64(x), qint64(y), text);
}

void ImageCanvas::rectangle(qint64 x1, qint64 y1, qint64 x2, qint64 y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    const QRgb outline = pen_.rgb();
    fillBox(x1, y1, x2, y2, brush_.rgb());
    fillBox(x1, y1, x2, y1 + 1, outline);
    fillBox(x1, y2 - 1, x2, y2, outline);
    fillBox(x1, y1, x1 + 1, y2, outline);
    fillBox(x2 - 1, y1, x2, y2, outline);
}

QSize ImageCanvas::textExtent(const QString& text)
{
    const QImage& raster = *image_;
    if (raster.isNull())
        return QSize(0, 0);
    const QFontMetrics metrics(font_, &raster);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void ImageCanvas::textOut(qint64 x, qint64 y, const QString& text)
{
    QImage& raster = *image_;
    if (raster.isNull())
        return;
    const QFontMetrics metrics(font_, &raster);
    const qint64 w = metrics.horizontalAdvance(text);
    const qint64 h = metrics.height();
    // The background box is exactly the text cell, filled by hand: Qt's own
    // opaque mode fills a fractional rectangle whose edge pixels vary.
    fillBox(x, y, x + w, y + h, brush_.rgb());
    if (x + w <= 0 || y + h <= 0 || x >= raster.width() || y >= raster.height())
        return;
    QPainter painter(&raster);
    painter.setFont(font_);
    painter.setPen(kTextColour);
    painter.drawText(QPoint(int(x), int(y + metrics.ascent())), text);
}

void ImageCanvas::fillBox(qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb colour)
{
    QImage& raster = *image_;
    left = std::max<qint64>(left, 0);
    top = std::max<qint64>(top, 0);
    right = std::min<qint64>(right, raster.width());
    bottom = std::min<qint64>(bottom, raster.height());
    if (left >= right)
        return;
    for (qint64 y = top; y < bottom; ++y) {
        QRgb* scan = reinterpret_cast<QRgb*>(raster.scanLine(int(y)));
        std::fill(scan + left, scan + right, colour);
    }
}

// Steps along the major axis one pixel at a time and takes the minor
// coordinate rounded half up from the exact line, so a line covers the same
// pixels in both directions. Only the visible part of the major range is
// walked, so far-away end points cost nothing; 128-bit products keep the
// arithmetic exact for any pair of int end points.
void ImageCanvas::line(qint64 x0, qint64 y0, qint64 x1, qint64 y1, QRgb colour)
{
    QImage& raster = *image_;
    if (raster.isNull())
        return;
    const qint64 dx = x1 - x0;
    const qint64 dy = y1 - y0;
    if (dx == 0 && dy == 0)
        return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const qint64 major0 = xMajor ? x0 : y0;
    const qint64 minor0 = xMajor ? y0 : x0;
    const qint64 majorDelta = xMajor ? dx : dy;
    const qint64 minorDelta = xMajor ? dy : dx;
    const qint64 majorLimit = xMajor ? raster.width() : raster.height();
    const qint64 minorLimit = xMajor ? raster.height() : raster.width();
    const qint64 length = std::llabs(majorDelta);
    const int direction = majorDelta > 0 ? 1 : -1;

    // Pixels k = 0 .. length - 1; the end pixel is left out.
    qint64 kFrom = 0;
    qint64 kTo = length - 1;
    if (direction > 0) {
        kFrom = std::max(kFrom, -major0);
        kTo = std::min(kTo, majorLimit - 1 - major0);
    } else {
        kFrom = std::max(kFrom, major0 - (majorLimit - 1));
        kTo = std::min(kTo, major0);
    }
    for (qint64 k = kFrom; k <= kTo; ++k) {
        const qint64 major = major0 + direction * k;
        const __int128 offset =
            minorDelta == 0 ? 0
                            : floorDiv(__int128(2) * k * minorDelta + length, __int128(2) * length);
        const __int128 minor = minor0 + offset;
        if (minor < 0 || minor >= minorLimit)
            continue;
        const int px = int(xMajor ? major : qint64(minor));
        const int py = int(xMajor ? qint64(minor) : major);
        reinterpret_cast<QRgb*>(raster.scanLine(py))[px] = colour;
    }
}
