/*
 * Paints the PlotImage's raster at the widget's top-left corner and resizes the image whenever the
 * widget resizes. With transparent white on, it paints from a copy in which white pixels are
 * cleared to transparent.
 */
#include "PlotImageWidget.h"

#include <QPainter>
#include <QResizeEvent>

PlotImageWidget::PlotImageWidget(QWidget* parent) : QWidget(parent)
{
    // Starts the image at the widget's current size, before any resize event arrives.
    image_.setSize(size());
}

void PlotImageWidget::setTransparentWhite(bool on)
{
    transparentWhite_ = on;
    setAttribute(Qt::WA_TranslucentBackground, on);
    update();
}

void PlotImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& raster = image_.raster();
    if (raster.isNull())
        return;
    if (!transparentWhite_) {
        painter.drawImage(0, 0, raster);
        return;
    }
    QImage masked = raster.convertToFormat(QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    // OR-ing in full alpha compares colour only, so white at any alpha, such as 0x80ffffff,
    // becomes the fully transparent 0.
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] | 0xff000000u) == white)
                line[x] = 0;
    }
    painter.drawImage(0, 0, masked);
}

void PlotImageWidget::resizeEvent(QResizeEvent* event)
{
    image_.setSize(event->size());
    QWidget::resizeEvent(event);
}
