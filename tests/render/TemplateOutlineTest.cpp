#include "TemplateOutline.h"

#include "Cdraw.h"
#include "ImageCanvas.h"
#include "PainterCanvas.h"
#include "RecordingSurface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// A right half-curve in metres, in binary fractions so that the pixels are
// exact, and the mapping of the preview at 512 pixels per metre with the
// vertex at the middle of the bottom edge.
const CurvePoint kHalf[] = {
    {0.0f, 0.0f}, {1.0f / 32, 2.0f / 512}, {2.0f / 32, 8.0f / 512}, {3.0f / 32, 18.0f / 512}};
constexpr int kWidth = 140;
constexpr int kHeight = 40;

OutlineMapping previewMapping()
{
    OutlineMapping map;
    map.originX = kWidth / 2;
    map.originY = kHeight;
    map.scaleX = 512;
    map.scaleY = -512;
    return map;
}

TEST(TemplateOutline, DrawsBothHalvesOutwardsFromTheVertex)
{
    RecordingSurface recorder;
    DrawTemplateOutline(recorder, kHalf, 4, previewMapping());
    EXPECT_EQ(recorder.dump(), "moveTo 70 40\nlineTo 86 38\nlineTo 102 32\nlineTo 118 22\n"
                               "moveTo 70 40\nlineTo 54 38\nlineTo 38 32\nlineTo 22 22\n");

    // Fewer than two points make no line.
    RecordingSurface single;
    DrawTemplateOutline(single, kHalf, 1, previewMapping());
    EXPECT_TRUE(single.calls.empty());
}

TEST(TemplateOutline, TheImageCanvasDrawsWhatThePreviewDraws)
{
    // The routine on a bare image canvas gives the preview's curve pixels:
    // CDraw's template is the same outline plus a black frame.
    PlotImage plot(QSize(kWidth, kHeight));
    CDraw draw(&plot);
    draw.Clear();
    draw.DrawTemplate(kHalf, 4, 1, 512.0f);

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    ImageCanvas canvas(&image);
    canvas.setPenColor(Qt::blue);
    DrawTemplateOutline(canvas, kHalf, 4, previewMapping());

    int blue = 0;
    // The frame drawn after the outline covers rows and columns 1 and the last.
    for (int y = 2; y < kHeight - 1; ++y)
        for (int x = 2; x < kWidth - 1; ++x) {
            const bool outline = image.pixel(x, y) == QColor(Qt::blue).rgb();
            blue += outline;
            EXPECT_EQ(plot.raster().pixel(x, y) == QColor(Qt::blue).rgb(), outline)
                << x << "," << y;
        }
    EXPECT_GT(blue, 50);
    // The outer ends are left out; the line leaves the vertex row below the image.
    EXPECT_EQ(image.pixel(118, 22), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(22, 22), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(80, 39), QColor(Qt::blue).rgb());
}

TEST(TemplateOutline, APainterCanvasDrawsTheSamePolyline)
{
    QImage image(kWidth, kHeight + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter, image);
    canvas.beginPainting();
    canvas.setPenColor(Qt::blue);
    DrawTemplateOutline(canvas, kHalf, 4, previewMapping());
    painter.end();
    // Every mapped point lies on the drawn line.
    for (const QPoint p : {QPoint(70, 40), QPoint(102, 32), QPoint(38, 32), QPoint(118, 22)})
        EXPECT_EQ(image.pixel(p), QColor(Qt::blue).rgb()) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel(70, 20), QColor(Qt::white).rgb());
}

} // namespace
