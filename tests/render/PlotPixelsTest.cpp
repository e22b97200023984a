// The plot of whole designs, pixel for pixel, against pictures recorded from
// the drawing that mapped and drew every sample: skipping samples that land
// on the pixel already reached must not change a single pixel. (Recorded
// again when the labels took the unit's digits and the axis numbers were
// thinned out so that they never run together.)
#include "DesignCalc.h"
#include "PlotDrawing.h"
#include "PlotPainter.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <string>

namespace {

QByteArray pixelHash(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4));
    return hash.result().toHex();
}

struct Plot {
    std::string name;
    DesignInput input;
    QSize size;
    const char* sha256;
};

TEST(PlotPixels, WholeDesignsDrawTheRecordedPictures)
{
    const Plot plots[] = {
        {"start design, mm",
         {1000.0, "300,00", "100,00", Unit::Millimetres},
         QSize(761, 457),
         "9ca8b92f900d336c15db9e887a77605fab040ca9f0d3f97b3849f8a12b5af4e3"},
        {"start design, m, small",
         {1.0, "0,30", "0,10", Unit::Metres},
         QSize(300, 200),
         "28971a606aac6dc3501c768fc7c632b37742cd0cffa39a991bd690fdc7f73ac8"},
        {"largest design",
         {2046.0, "1000000", "0", Unit::Metres},
         QSize(761, 457),
         "74e1cb0ad2367cebcf83e61165105edc937dd2ebe0e736a5c9e1ec107b5ead17"},
        {"steep, many pixels",
         {40.0, "0,05", "1", Unit::Metres},
         QSize(761, 457),
         "eec4482b0c8e51e0761caaa7556fc282baac8e67a920bfff8ed12d918256fd0a"},
        {"downward",
         {10.0, "-2", "0,3", Unit::Metres},
         QSize(761, 457),
         "4b39bd87af1af4bc55da5a938c8c586e62f1887d54fcff81b78193e683b65a99"},
    };
    for (const Plot& p : plots) {
        const DesignResult r = CalculateDesign(p.input);
        ASSERT_EQ(r.status, DesignResult::Status::Done) << p.name;
        PlotImage image(p.size);
        PlotPainter draw(&image);
        DrawDesignPlot(draw, r);
        EXPECT_EQ(pixelHash(image.raster()).toStdString(), p.sha256) << p.name;
    }
}

} // namespace
