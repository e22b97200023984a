#include "Cdraw.h"

#include "NumText.h"
#include "Truncate.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
// The default font colour of the classic canvas (system window text).
const QColor kTextColour(0, 0, 0);

// 3780 dots per metre is 96 dpi: an 8-point font gets the height it has on a
// 96-dpi screen whatever the display the program runs on.
constexpr int kDotsPerMetre = 3780;

// Stores an extended intermediate as a 32-bit float; values beyond the float
// range become infinities explicitly instead of through an out-of-range cast.
float storeFloat(long double v)
{
    constexpr long double maxFloat = std::numeric_limits<float>::max();
    if (v > maxFloat)
        return std::numeric_limits<float>::infinity();
    if (v < -maxFloat)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// floor(num / den) for den > 0.
__int128 floorDiv(__int128 num, __int128 den)
{
    __int128 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    return q;
}

// Calls draw(position) for every inner divider trunc(i * size), i = 1 .. count - 1,
// of a grid over extent pixels, and returns the last position (or nullopt when
// there is none). A divider outside [0, extent) is left out, and once the
// pitch is a pixel or less the dividers are exactly the run of integers between
// the first and the last, so a huge count costs no more than the image is wide.
template <typename Draw>
std::optional<int> drawDividers(int count, float size, qint64 extent, Draw draw)
{
    if (count < 2)
        return std::nullopt;
    if (std::fabs(size) > 1.0f) {
        int position = 0;
        for (int i = 1; i < count; ++i) {
            position = truncToInt(static_cast<long double>(i) * size);
            if (position >= 0 && position < extent)
                draw(position);
        }
        return position;
    }
    const qint64 first = truncToInt(static_cast<long double>(size));
    const qint64 last = truncToInt(static_cast<long double>(count - 1) * size);
    const qint64 from = std::max<qint64>(std::min(first, last), 0);
    const qint64 to = std::min<qint64>(std::max(first, last), extent - 1);
    for (qint64 position = from; position <= to; ++position)
        draw(static_cast<int>(position));
    return static_cast<int>(last);
}

} // namespace

CDraw::CDraw(PlotImage* image) : image_(image)
{
    font_.setFamily(QStringLiteral("Arial"));
    font_.setPointSize(8);
}

void CDraw::Clear()
{
    const int w = image_->width();
    const int h = image_->height();
    QImage& raster = image_->raster();
    if (w <= 0 || h <= 0) {
        raster = QImage();
        return;
    }
    raster = QImage(w, h, QImage::Format_RGB32);
    if (raster.isNull())
        return; // too large to allocate: there is nothing to draw on
    raster.setDotsPerMeterX(kDotsPerMetre);
    raster.setDotsPerMeterY(kDotsPerMetre);
    raster.fill(Qt::white);
    brush_ = Qt::white;
}

void CDraw::DrawCoordinateSystem(int xMin, int xMax, int yMin, int yMax, int step, float labelScale)
{
    xMin_ = xMin;
    xMax_ = xMax;
    yMin_ = yMin;
    yMax_ = yMax;
    step_ = step;
    labelScale_ = labelScale;

    const qint64 w = image_->width();
    const qint64 h = image_->height();
    const qint64 xSpan = qint64(xMax) - xMin;
    const qint64 ySpan = qint64(yMax) - yMin;
    qint64 perStep = 0;
    if (xSpan != 0 && ySpan != 0)
        perStep = std::min(w / xSpan, (h - 100) / ySpan) * step;
    // A step of no pixels would never end the tick walks; such a system gets
    // its axes only. A step wider than any int saturates.
    if (perStep <= 0) {
        pixelsPerStep_ = 0;
        pixelsPerLabelUnit_ = 0.0f;
    } else {
        pixelsPerStep_ = int(std::min<qint64>(perStep, std::numeric_limits<int>::max()));
        pixelsPerLabelUnit_ = storeFloat(static_cast<long double>(pixelsPerStep_) / labelScale);
    }

    pen_ = Qt::black;
    brush_ = kButtonFace;
    font_.setFamily(QStringLiteral("Arial"));

    const int cx = int(w / 2);
    const int axisRow = int(h - 100);
    moveTo(0, axisRow);
    lineTo(int(w), axisRow);
    moveTo(cx, 0);
    lineTo(cx, int(h - 10));
    if (pixelsPerStep_ <= 0)
        return;

    const qint64 pps = pixelsPerStep_;
    auto label = [&](qint64 value) {
        return QString::number(truncToInt(static_cast<long double>(value) * labelScale));
    };
    // Every walk ends within the image after at most W / pixelsPerStep + 1
    // rounds, so the 64-bit positions and values cannot overflow.
    for (qint64 x = cx, v = 0; x > 0; x -= pps, v -= step) {
        moveTo(int(x), int(h - 98));
        lineTo(int(x), int(h - 102));
        textOut(x, h - 98, label(v));
    }
    for (qint64 x = cx, v = 0; x < w; x += pps, v += step) {
        moveTo(int(x), int(h - 102));
        lineTo(int(x), int(h - 98));
        if (v > 0)
            textOut(x, h - 94, label(v));
    }
    for (qint64 y = axisRow, v = 0; y > 0; y -= pps, v += step) {
        moveTo(cx - 2, int(y));
        lineTo(cx + 2, int(y));
        if (v > 0)
            textOut(qint64(cx) + 6, y, label(v));
    }
}

QPoint CDraw::mapRight(const CurvePoint& p) const
{
    const long double offset =
        static_cast<long double>(labelScale_) * p.x * static_cast<long double>(pixelsPerLabelUnit_);
    return QPoint(truncToInt(offset + image_->width() / 2), mapRow(p.y));
}

QPoint CDraw::mapLeft(const CurvePoint& p) const
{
    const long double offset =
        static_cast<long double>(labelScale_) * p.x * static_cast<long double>(pixelsPerLabelUnit_);
    return QPoint(truncToInt(image_->width() / 2 - offset), mapRow(p.y));
}

int CDraw::mapRow(float y) const
{
    const long double rise =
        static_cast<long double>(labelScale_) * y * static_cast<long double>(pixelsPerLabelUnit_);
    return truncToInt((static_cast<long double>(image_->height()) - 100) - rise);
}

int CDraw::walkHalf(const CurvePoint* points, int count, float halfWidth, bool right)
{
    pen_ = kBlue;
    const QPoint start = right ? mapRight(points[0]) : mapLeft(points[0]);
    moveTo(start.x(), start.y());
    int i = 0;
    float d = 0.0f;
    while (i < count - 1 && d < halfWidth) {
        const QPoint end = right ? mapRight(points[i + 1]) : mapLeft(points[i + 1]);
        lineTo(end.x(), end.y());
        d = storeFloat(static_cast<long double>(d) +
                       (static_cast<long double>(points[i + 1].x) - points[i].x));
        ++i;
    }
    return i;
}

void CDraw::DrawParabola(const CurvePoint* points, int count, float focalHeight, float halfWidth)
{
    // Without points there is no curve and no edge; the focal marker still shows.
    // When the walk draws no segment the edge is the first point.
    if (points != nullptr && count >= 1) {
        const int i = walkHalf(points, count, halfWidth, true);
        pen_ = kRed;
        font_.setFamily(QStringLiteral("Arial"));
        const QPoint p = penPos_;
        rectangle(qint64(p.x()) - 2, qint64(p.y()) - 2, qint64(p.x()) + 2, qint64(p.y()) + 2);
        const QString text =
            QStringLiteral("H(%1|%2)")
                .arg(FormatFixed(static_cast<long double>(points[i].x) * labelScale_, 2),
                     FormatFixed(static_cast<long double>(points[i].y) * labelScale_, 2))
                .trimmed();
        const QSize extent = textExtent(text);
        const qint64 w = extent.width();
        const qint64 top = qint64(p.y()) - extent.height() - 4;
        if (p.x() + w / 2 > image_->width())
            textOut(qint64(p.x()) - w, top, text);
        else
            textOut(qint64(p.x()) - w / 2, top, text);

        walkHalf(points, count, halfWidth, false);
    }

    const QString focalText =
        QStringLiteral("B(0|%1)")
            .arg(FormatFixed(static_cast<long double>(focalHeight) * labelScale_, 2))
            .trimmed();
    const QSize extent = textExtent(focalText);
    pen_ = kRed;
    font_.setFamily(QStringLiteral("Arial"));
    moveTo(image_->width() / 2, mapRow(focalHeight));
    const QPoint f = penPos_;
    rectangle(qint64(f.x()) - 2, qint64(f.y()) - 2, qint64(f.x()) + 2, qint64(f.y()) + 2);
    textOut(qint64(f.x()) - extent.width(), qint64(f.y()) - extent.height() - 4, focalText);
}

void CDraw::DrawPageGrid(int columns, int rows)
{
    const int w = image_->width();
    const int h = image_->height();
    // A grid has at least one page each way.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const float columnWidth = storeFloat(static_cast<long double>(w) / columns);
    const float rowHeight = storeFloat(static_cast<long double>(h) / rows);
    pen_ = kRed;
    const QImage& raster = image_->raster();
    const QRgb colour = pen_.rgb();

    const auto lastColumn = drawDividers(columns, columnWidth, raster.width(),
                                         [&](int x) { line(x, 0, x, h, colour); });
    if (lastColumn)
        penPos_ = QPoint(*lastColumn, h);
    const auto lastRow =
        drawDividers(rows, rowHeight, raster.height(), [&](int y) { line(0, y, w, y, colour); });
    if (lastRow)
        penPos_ = QPoint(w, *lastRow);
}

void CDraw::DrawTemplate(const CurvePoint* points, int count, int scale, float pixelsPerUnit)
{
    const int w = image_->width();
    const int h = image_->height();
    const float factor = storeFloat(static_cast<long double>(scale) * pixelsPerUnit);
    const int c = w / 2;
    auto column = [&](float x, int sign) {
        return truncToInt(c + sign * (static_cast<long double>(x) * factor));
    };
    auto row = [&](float y) { return truncToInt(h - static_cast<long double>(y) * factor); };

    pen_ = kBlue;
    if (points != nullptr) {
        for (int sign : {1, -1}) {
            for (int i = 0; i + 1 < count; ++i) {
                moveTo(column(points[i].x, sign), row(points[i].y));
                lineTo(column(points[i + 1].x, sign), row(points[i + 1].y));
            }
        }
    }

    pen_ = Qt::black;
    moveTo(1, 1);
    lineTo(w - 1, 1);
    lineTo(w - 1, h - 1);
    lineTo(1, h - 1);
    lineTo(1, 1);
}

void CDraw::moveTo(int x, int y)
{
    penPos_ = QPoint(x, y);
}

void CDraw::lineTo(int x, int y)
{
    line(penPos_.x(), penPos_.y(), x, y, pen_.rgb());
    penPos_ = QPoint(x, y);
}

void CDraw::rectangle(qint64 x1, qint64 y1, qint64 x2, qint64 y2)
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

QSize CDraw::textExtent(const QString& text) const
{
    const QImage& raster = image_->raster();
    if (raster.isNull())
        return QSize(0, 0);
    const QFontMetrics metrics(font_, &raster);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void CDraw::textOut(qint64 x, qint64 y, const QString& text)
{
    QImage& raster = image_->raster();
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

void CDraw::fillBox(qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb colour)
{
    QImage& raster = image_->raster();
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
void CDraw::line(qint64 x0, qint64 y0, qint64 x1, qint64 y1, QRgb colour)
{
    QImage& raster = image_->raster();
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
