// The plot of whole designs, pixel for pixel, against pictures recorded from
// the drawing that mapped and drew every sample: skipping samples that land
// on the pixel already reached must not change a single pixel.
#include "Cdraw.h"
#include "DesignCalc.h"
#include "PlotDrawing.h"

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
         {1000.0, "300,00", "100,00", 0},
         QSize(761, 457),
         "9ca8b92f900d336c15db9e887a77605fab040ca9f0d3f97b3849f8a12b5af4e3"},
        {"start design, m, small",
         {1.0, "0,30", "0,10", 1},
         QSize(300, 200),
         "8a23ea9c94a81a905862228cdab67759e6bdd767396c63cb899c5f5d560e532f"},
        {"largest design",
         {2046.0, "1000000", "0", 1},
         QSize(761, 457),
         "de53783404bd7988bb95aee0b4f8e282b7c914f71474c01550167d14f11da2b4"},
        {"steep, many pixels",
         {40.0, "0,05", "1", 1},
         QSize(761, 457),
         "243416400555d6cc430bb7bbed18dae62ac35d9c9b78d3617195887154c2389b"},
        {"downward",
         {10.0, "-2", "0,3", 1},
         QSize(761, 457),
         "cef51c467406de346c46c47ed96a5bb06476ac4b86dada58796a23b0664e0d28"},
    };
    for (const Plot& p : plots) {
        const DesignResult r = CalculateDesign(p.input);
        ASSERT_EQ(r.status, DesignResult::Status::Done) << p.name;
        PlotImage image(p.size);
        CDraw draw(&image);
        DrawDesignPlot(draw, r);
        EXPECT_EQ(pixelHash(image.raster()).toStdString(), p.sha256) << p.name;
    }
}

} // namespace
