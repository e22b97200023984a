// A widget that shows a PlotImage and keeps the image's size equal to its own.
#pragma once

#include "PlotPainter.h"

#include <QWidget>

class PlotImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlotImageWidget(QWidget* parent = nullptr);

    PlotImage* image() { return &image_; }
    const PlotImage* image() const { return &image_; }

    // Shows white pixels as transparent, so that what lies below shows through.
    void setTransparentWhite(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PlotImage image_;
    bool transparentWhite_ = false;
};
