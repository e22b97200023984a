#include "PlotPainter.h"

#include "FontFamilies.h"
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

} // namespace

PlotPainter::PlotPainter(PlotImage* image) : image_(image), canvas_(&image->raster())
{
    canvas_.setFont(PlotFontFamily(), 8);
}

void PlotPainter::Clear()
{
    const int w = image_->width();
    const int h = image_->height();
    QImage& raster = image_->raster();
    labels_.clear();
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
    canvas_.setBrushColor(Qt::white);
}

void PlotPainter::DrawCoordinateSystem(int xMin, int xMax, int yMin, int yMax, int step,
                                       float labelScale)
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
    // Whole pixels per unit, times the step; a step above 1 lets a range
    // wider than the image in units still have ticks.
    if (xSpan != 0 && ySpan != 0)
        perStep = step == 1 ? std::min(w / xSpan, (h - 100) / ySpan)
                            : std::min(w * step / xSpan, (h - 100) * step / ySpan);
    // A step of no pixels would never end the tick walks; such a system gets
    // its axes only. A step wider than any int saturates.
    if (perStep <= 0) {
        pixelsPerStep_ = 0;
        pixelsPerLabelUnit_ = 0.0f;
    } else {
        pixelsPerStep_ = int(std::min<qint64>(perStep, std::numeric_limits<int>::max()));
        pixelsPerLabelUnit_ = storeFloat(static_cast<long double>(pixelsPerStep_) /
                                         (static_cast<long double>(step) * labelScale));
    }

    canvas_.setPenColor(Qt::black);
    canvas_.setBrushColor(kButtonFace);
    canvas_.setFontFamily(PlotFontFamily());

    const int cx = int(w / 2);
    const int axisRow = int(h - 100);
    canvas_.moveTo(0, axisRow);
    canvas_.lineTo(int(w), axisRow);
    canvas_.moveTo(cx, 0);
    canvas_.lineTo(cx, int(h - 10));
    if (pixelsPerStep_ <= 0)
        return;

    const qint64 pps = pixelsPerStep_;
    auto text = [&](qint64 value) {
        return QString::number(truncToInt(static_cast<long double>(value) * labelScale));
    };
    // Labels every n-th tick, n as small as keeps neighbours apart: across by
    // the widest label and a gap, up by the text height and a gap.
    const qint64 widest =
        std::max<qint64>({canvas_.textExtent(text(qint64(xMin) - step)).width(),
                          canvas_.textExtent(text(qint64(xMax) + step)).width(),
                          canvas_.textExtent(text(-(qint64(w) / pps + 1) * step)).width(),
                          canvas_.textExtent(text((qint64(w) / pps + 1) * step)).width()});
    const qint64 textHeight = canvas_.textExtent(QStringLiteral("0")).height();
    const qint64 everyX = std::max<qint64>(1, (widest + 6 + pps - 1) / pps);
    const qint64 everyY = std::max<qint64>(1, (textHeight + 2 + pps - 1) / pps);
    // Every walk ends within the image after at most W / pixelsPerStep + 1
    // rounds, so the 64-bit positions and values cannot overflow.
    for (qint64 x = cx, v = 0, i = 0; x > 0; x -= pps, v -= step, ++i) {
        canvas_.moveTo(int(x), int(h - 98));
        canvas_.lineTo(int(x), int(h - 102));
        if (i % everyX == 0)
            label(x, h - 98, text(v));
    }
    for (qint64 x = cx, v = 0, i = 0; x < w; x += pps, v += step, ++i) {
        canvas_.moveTo(int(x), int(h - 102));
        canvas_.lineTo(int(x), int(h - 98));
        if (v > 0 && i % everyX == 0)
            label(x, h - 94, text(v));
    }
    for (qint64 y = axisRow, v = 0, i = 0; y > 0; y -= pps, v += step, ++i) {
        canvas_.moveTo(cx - 2, int(y));
        canvas_.lineTo(cx + 2, int(y));
        if (v > 0 && i % everyY == 0)
            label(qint64(cx) + 6, y, text(v));
    }
}

void PlotPainter::label(qint64 x, qint64 y, const QString& text)
{
    canvas_.textOut(x, y, text);
    const QSize extent = canvas_.textExtent(text);
    labels_.push_back({QRect(int(x), int(y), extent.width(), extent.height()), text});
}

QPoint PlotPainter::placeLabel(const std::vector<QPoint>& candidates, QSize extent,
                               const std::vector<QRect>& avoid) const
{
    const QRect image(0, 0, image_->width(), image_->height());
    for (const QPoint& corner : candidates) {
        const QRect rect(corner, extent);
        if (!image.contains(rect))
            continue;
        if (std::none_of(avoid.begin(), avoid.end(),
                         [&rect](const QRect& other) { return rect.intersects(other); }))
            return corner;
    }
    return candidates.front();
}

int PlotPainter::mapRow(float y) const
{
    const long double rise =
        static_cast<long double>(labelScale_) * y * static_cast<long double>(pixelsPerLabelUnit_);
    return truncToInt((static_cast<long double>(image_->height()) - 100) - rise);
}

QPoint PlotPainter::MapPoint(long double x, long double y) const
{
    const long double scale =
        static_cast<long double>(labelScale_) * static_cast<long double>(pixelsPerLabelUnit_);
    const long double row = (static_cast<long double>(image_->height()) - 100) - y * scale;
    return QPoint(truncToInt(image_->width() / 2 + x * scale), truncToInt(row));
}

std::vector<QPoint> PlotPainter::walkHalves(const CurvePoint* points, int count, float halfWidth,
                                            int& edge)
{
    // A line to the pixel the pen stands on draws nothing, so a sample that
    // maps there is passed over: a flat curve of a million samples lands on
    // a few hundred pixels. Both halves share the walk and the row of each
    // sample; the left half is drawn later, after the edge marker.
    const auto map = [this](const CurvePoint& p, QPoint& right, QPoint& left) {
        const long double offset = static_cast<long double>(labelScale_) * p.x *
                                   static_cast<long double>(pixelsPerLabelUnit_);
        const int row = mapRow(p.y);
        right = QPoint(truncToInt(image_->width() / 2 + offset), row);
        left = QPoint(truncToInt(image_->width() / 2 - offset), row);
    };
    canvas_.setPenColor(kBlue);
    QPoint right;
    QPoint left;
    map(points[0], right, left);
    canvas_.moveTo(right.x(), right.y());
    std::vector<QPoint> leftPixels{left};
    int i = 0;
    float d = 0.0f;
    while (i < count - 1 && d < halfWidth) {
        map(points[i + 1], right, left);
        if (right != canvas_.penPos())
            canvas_.lineTo(right.x(), right.y());
        if (left != leftPixels.back())
            leftPixels.push_back(left);
        d = storeFloat(static_cast<long double>(d) +
                       (static_cast<long double>(points[i + 1].x) - points[i].x));
        ++i;
    }
    edge = i;
    return leftPixels;
}

namespace {

// A point far outside the image as a place for label arithmetic: the
// markers and texts there fall off the image all the same, and offsets of a
// text's size from it cannot overflow an int.
QPoint clampedForLabels(QPoint p)
{
    constexpr int kFar = 1 << 24;
    return QPoint(std::clamp(p.x(), -kFar, kFar), std::clamp(p.y(), -kFar, kFar));
}

} // namespace

void PlotPainter::DrawParabola(const CurvePoint* points, int count, float focalHeight,
                               float halfWidth)
{
    // The unit's digits: hundredths of a millimetre, millimetres in metres.
    const int decimals = labelScale_ == 1.0f ? 3 : 2;
    const QPoint focus(image_->width() / 2, mapRow(focalHeight));
    const QPoint focusAnchor = clampedForLabels(focus);
    const QRect focalMarker(focusAnchor.x() - 2, focusAnchor.y() - 2, 5, 5);
    std::vector<QRect> taken;

    // Without points there is no curve and no edge; the focal marker still shows.
    // When the walk draws no segment the edge is the first point.
    if (points != nullptr && count >= 1) {
        int i = 0;
        const std::vector<QPoint> left = walkHalves(points, count, halfWidth, i);
        canvas_.setPenColor(kRed);
        canvas_.setFontFamily(PlotFontFamily());
        const QPoint pen = canvas_.penPos();
        canvas_.rectangle(qint64(pen.x()) - 2, qint64(pen.y()) - 2, qint64(pen.x()) + 2,
                          qint64(pen.y()) + 2);
        const QPoint p = clampedForLabels(pen);
        const QRect edgeMarker(p.x() - 2, p.y() - 2, 5, 5);
        const QString text =
            QStringLiteral("H(%1|%2)")
                .arg(FormatFixed(static_cast<long double>(points[i].x) * labelScale_, decimals),
                     FormatFixed(static_cast<long double>(points[i].y) * labelScale_, decimals))
                .trimmed();
        const QSize extent = canvas_.textExtent(text);
        const int w = extent.width();
        const int th = extent.height();
        // Above the edge (centred, or ending at it near the image's right
        // side), else on the outer side of it, away from the curve.
        const int centred = p.x() + w / 2 > image_->width() ? p.x() - w : p.x() - w / 2;
        const QPoint corner = placeLabel({{centred, p.y() - th - 4},
                                          {p.x() - w, p.y() - th - 4},
                                          {p.x() + 4, p.y() - th - 4},
                                          {p.x() + 6, p.y() - th / 2},
                                          {p.x() + 4, p.y() + 5}},
                                         extent, {edgeMarker, focalMarker});
        label(corner.x(), corner.y(), text);
        taken = {edgeMarker, labels_.back().rect};

        canvas_.setPenColor(kBlue);
        canvas_.moveTo(left.front().x(), left.front().y());
        for (size_t k = 1; k < left.size(); ++k)
            canvas_.lineTo(left[k].x(), left[k].y());
    }

    const QString focalText =
        QStringLiteral("B(0|%1)")
            .arg(FormatFixed(static_cast<long double>(focalHeight) * labelScale_, decimals))
            .trimmed();
    const QSize extent = canvas_.textExtent(focalText);
    canvas_.setPenColor(kRed);
    canvas_.setFontFamily(PlotFontFamily());
    canvas_.moveTo(focus.x(), focus.y());
    const QPoint pen = canvas_.penPos();
    canvas_.rectangle(qint64(pen.x()) - 2, qint64(pen.y()) - 2, qint64(pen.x()) + 2,
                      qint64(pen.y()) + 2);
    const QPoint f = clampedForLabels(pen);
    const int w = extent.width();
    const int th = extent.height();
    // Above the focus to its left, else to its right, else below, else
    // beside it: never over the edge's label or marker.
    const QPoint corner = placeLabel({{f.x() - w, f.y() - th - 4},
                                      {f.x() + 4, f.y() - th - 4},
                                      {f.x() - w, f.y() + 5},
                                      {f.x() + 4, f.y() + 5},
                                      {f.x() - w - 5, f.y() - th / 2},
                                      {f.x() + 6, f.y() - th / 2}},
                                     extent, taken);
    label(corner.x(), corner.y(), focalText);
}
