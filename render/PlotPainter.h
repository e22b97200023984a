// The plot canvas: coordinate systems, curves, page grids and templates drawn into an image.
#pragma once

#include "CurveTypes.h"
#include "ImageCanvas.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

// The image a PlotPainter paints into, standing in for an image control: size() is
// the control's size (set by the widget that shows it, or by a test), raster()
// the picture. Only PlotPainter::Clear resizes the raster to size().
class PlotImage {
public:
    explicit PlotImage(QSize size = QSize()) : size_(size) {}
    QSize size() const { return size_; }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    void setSize(QSize size) { size_ = size; }
    QImage& raster() { return raster_; }
    const QImage& raster() const { return raster_; }

private:
    QSize size_;
    QImage raster_;
};

// The system button-face colour of the classic desktop, fixed so that the
// plot looks the same on every machine.
inline const QColor kButtonFace(240, 240, 240);

// A text the plot wrote and the pixels it covers.
struct PlotLabel {
    QRect rect;
    QString text;
};

class PlotPainter {
public:
    explicit PlotPainter(PlotImage* image);

    // White raster of the image's current size.
    void Clear();
    // Axes with ticks and integer labels; the origin is always at (W/2, H-100).
    // A tick every step units; the labels only as often as they fit apart.
    void DrawCoordinateSystem(int xMin, int xMax, int yMin, int yMax, int step, float labelScale);
    // Both halves of a sampled curve up to halfWidth, edge and focal markers,
    // labelled with the unit's digits; the two labels are placed clear of
    // each other and of both markers where the image has room.
    void DrawParabola(const CurvePoint* points, int count, float focalHeight, float halfWidth);
    QSize imageSize() const { return image_->size(); }
    // The texts written since the last Clear, in order.
    const std::vector<PlotLabel>& labels() const { return labels_; }

    // Fields written by DrawCoordinateSystem.
    int xMin() const { return xMin_; }
    int xMax() const { return xMax_; }
    int yMin() const { return yMin_; }
    int yMax() const { return yMax_; }
    int step() const { return step_; }
    int pixelsPerStep() const { return pixelsPerStep_; }
    float pixelsPerLabelUnit() const { return pixelsPerLabelUnit_; }
    float labelScale() const { return labelScale_; }
    QPoint penPos() const { return canvas_.penPos(); }

    // The pixel of a point (in metres) in the coordinate system last drawn,
    // mapped as the curve's samples are; and the canvas, for what other
    // drawings add on top of the plot.
    QPoint MapPoint(long double x, long double y) const;
    ImageCanvas& canvas() { return canvas_; }

private:
    int mapRow(float y) const;
    // Writes text at (x, y) and records where.
    void label(qint64 x, qint64 y, const QString& text);
    // The first of candidates (top-left corners) for a text of extent that
    // lies in the image and clear of avoid; the first one when none does.
    QPoint placeLabel(const std::vector<QPoint>& candidates, QSize extent,
                      const std::vector<QRect>& avoid) const;
    // Draws the right half and returns the left half's pixels, both without
    // repeats of the pixel just reached; sets the index of the edge sample.
    std::vector<QPoint> walkHalves(const CurvePoint* points, int count, float halfWidth, int& edge);

    PlotImage* image_;
    // Pen, brush, font and pen position persist between operations, as on
    // the classic canvas.
    ImageCanvas canvas_;
    int xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0, step_ = 0, pixelsPerStep_ = 0;
    float pixelsPerLabelUnit_ = 0.0f;
    float labelScale_ = 1.0f;
    std::vector<PlotLabel> labels_;
};
