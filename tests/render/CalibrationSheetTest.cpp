// The calibration page measured on its rendered PDF: both rulers as long as
// they say, in whole centimetres, inside the margins of their paper.
#include "CalibrationSheet.h"

#include "PdfRaster.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Each paper size gives the ruler lengths across and down in whole centimetres; a 60 mm square
// cannot hold the shortest ruler, so both lengths are 0.
TEST(CalibrationSheetTest, RulersAreAsLongAsThePaperAllowsInWholeCentimetres)
{
    const struct {
        QSizeF paper;
        double across, down;
    } cases[] = {
        {{210.0, 297.0}, 180.0, 260.0}, // A4
        {{215.9, 279.4}, 190.0, 240.0}, // Letter
        {{297.0, 210.0}, 270.0, 170.0}, // A4 landscape
        {{420.0, 594.0}, 390.0, 550.0}, // A2
        {{60.0, 60.0}, 0.0, 0.0},       // too small for a ruler of 5 cm
    };
    for (const auto& c : cases) {
        const CalibrationLayout layout = CalibrationLayoutFor(c.paper);
        SCOPED_TRACE(testing::Message() << c.paper.width() << " x " << c.paper.height());
        EXPECT_EQ(layout.acrossMm, c.across);
        EXPECT_EQ(layout.downMm, c.down);
        if (c.across == 0)
            continue;
        // The lines and ticks are 0,2 mm wide; none of their ink in the margin.
        const double m = kCalibrationMarginMm + 0.1;
        EXPECT_GE(layout.acrossStartMm.x(), m);
        EXPECT_GE(layout.acrossStartMm.y(), m);
        EXPECT_LE(layout.acrossStartMm.x() + layout.acrossMm, c.paper.width() - m);
        EXPECT_GE(layout.downStartMm.x(), m);
        EXPECT_GE(layout.downStartMm.y(), m);
        EXPECT_LE(layout.downStartMm.y() + layout.downMm, c.paper.height() - m);
    }
}

// The middles of the centimetre ticks, found in the band only they reach
// (4 to 4,8 mm from the ruler's line), pixels along the ruler.
std::vector<double> CentimetreTicks(const QImage& page, const CalibrationLayout& layout,
                                    bool across)
{
    std::vector<double> ticks;
    const double length = across ? layout.acrossMm : layout.downMm;
    const QPointF start = across ? layout.acrossStartMm : layout.downStartMm;
    // Each centimetre from 0 up to the ruler's length, inclusive, gives one entry; a 180 mm ruler
    // gives 19.
    for (int cm = 0; cm * 10 <= length; ++cm) {
        const double along = cm * 10.0;
        // The search box is 1,6 mm wide around the nominal position and lies 4 to 4,8 mm from the
        // line; the last flag tells InkCentre the direction. A missing tick is returned as NaN,
        // which the test rejects.
        const double c = across
                             ? InkCentre(page, Px(start.x() + along - 0.8), Px(start.y() + 4.0),
                                         Px(start.x() + along + 0.8), Px(start.y() + 4.8), true)
                             : InkCentre(page, Px(start.x() + 4.0), Px(start.y() + along - 0.8),
                                         Px(start.x() + 4.8), Px(start.y() + along + 0.8), false);
        ticks.push_back(c);
    }
    return ticks;
}

TEST(CalibrationSheetTest, RulersMeasureTheirNominalLengthsInThePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QSizeF a4(210.0, 297.0);
    const QString pdf = dir.filePath(QStringLiteral("calibration.pdf"));
    QString error;
    ASSERT_TRUE(WriteCalibrationPdf(a4, QStringLiteral("A4"), pdf, &error)) << error.toStdString();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    // The page size in points converts to millimetres by 25,4 / 72. Within 0,18 mm shows the page
    // is A4 rather than a near size.
    const QSizeF points = PdfPageSizePoints(pdf);
    EXPECT_NEAR(points.width() * 25.4 / 72, 210.0, 0.18);
    EXPECT_NEAR(points.height() * 25.4 / 72, 297.0, 0.18);
    const QImage page = RenderPage(pdf, 1, dir.path());
    ASSERT_FALSE(page.isNull());

    const CalibrationLayout layout = CalibrationLayoutFor(a4);
    for (bool across : {true, false}) {
        SCOPED_TRACE(across ? "across" : "down");
        const std::vector<double> ticks = CentimetreTicks(page, layout, across);
        const QPointF start = across ? layout.acrossStartMm : layout.downStartMm;
        double worst = 0;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            ASSERT_FALSE(std::isnan(ticks[i])) << "no tick at " << i << " cm";
            const double nominal = (across ? start.x() : start.y()) + 10.0 * double(i);
            // The worst tick is the largest distance, in millimetres, between a measured
            // centimetre tick and its nominal position on the page.
            worst = std::max(worst, std::abs(ticks[i] / kPxPerMm - nominal));
        }
        // The length runs from the first tick's centre to the last, so it does not depend on where
        // the ruler's ends sit.
        const double length = (ticks.back() - ticks.front()) / kPxPerMm;
        EXPECT_NEAR(length, across ? layout.acrossMm : layout.downMm, 0.02);
        EXPECT_LT(worst, 0.05);
        std::printf("[ measured ] %s ruler %.4f mm (nominal %.0f mm), worst tick %.4f mm off\n",
                    across ? "across" : "down", length, across ? layout.acrossMm : layout.downMm,
                    worst);
    }
    // Nothing in the margin, where a printer may not reach.
    const int m = Px(kCalibrationMarginMm);
    int inMargin = 0;
    for (int y = 0; y < page.height(); ++y) {
        // The scanline is read as one byte per pixel, as the indexing by x shows.
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            if (line[x] < 250 &&
                (x < m || y < m || x >= page.width() - m || y >= page.height() - m))
                ++inMargin;
    }
    EXPECT_EQ(inMargin, 0);
    EXPECT_EQ(layout.acrossMm, 180.0);
    EXPECT_EQ(layout.downMm, 260.0);
}

TEST(CalibrationSheetTest, AFailedWriteNamesTheFileAndKeepsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder does not exist, so the file cannot be created.
    const QString pdf = dir.filePath(QStringLiteral("missing-folder/calibration.pdf"));
    QString error;
    EXPECT_FALSE(WriteCalibrationPdf(QSizeF(210, 297), QStringLiteral("A4"), pdf, &error));
    // The message starts with a fixed text naming the file, then gives the reason.
    EXPECT_TRUE(error.startsWith(QStringLiteral("The file ") + pdf +
                                 QStringLiteral(" could not be written: ")))
        << error.toStdString();
    // Nothing is left at the path, not even an empty file.
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
