// Prints the full-scale template of a real design to PDF and measures it.
#include "ScriptedPrompts.h"
#include "dlgPrintOne.h"

#include <gtest/gtest.h>

#include "PrintCommands.h"
#include <QDir>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The curve table of the default design (sheet 1000 mm, focal height 300 mm):
// half aperture 0.459 m, sampled every millimetre.
std::vector<CurvePoint> defaultDesignCurve()
{
    std::vector<CurvePoint> points;
    for (int i = 0; i <= 459; ++i) {
        const float x = static_cast<float>(i * 0.001);
        const float y = static_cast<float>((static_cast<long double>(x) * x) / (4 * 0.3L));
        points.push_back(CurvePoint{x, y});
    }
    return points;
}

// A4 portrait as a 600-dpi PDF file, keeping the writer's own page margins:
// the template has to measure true across an unprintable border.
void UseA4Pdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setResolution(600);
}

bool isBlue(QRgb c)
{
    return qBlue(c) > 128 && qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 60;
}

TEST(PrintOnePdf, FullScaleTemplateMeasures918MillimetresAcrossItsPages)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("template.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ScriptedPrompts prompts;
    prompts.confirmPrinterSetup([&](QPrinter& p) { UseA4Pdf(p, pdf); });

    const std::vector<CurvePoint> curve = defaultDesignCurve();
    TPrintOneForm form(nullptr, curve.data(), int(curve.size()), 1000.0f, prompts, printer);
    form.show();
    for (int i = 0; i < 20 && prompts.requests().empty(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(form.state().printerReady);
    ASSERT_EQ(form.state().preview.pageColumns, 5);
    ASSERT_EQ(form.state().preview.pageRows, 1);

    // Move the outline away from the sheet edges, so that neither end falls
    // into the unprintable margins.
    const QPoint grab(100, 40);
    QTest::mousePress(form.imgCurve, Qt::LeftButton, {}, grab);
    QTest::mouseMove(form.imgCurve, grab + QPoint(31, 30));
    QTest::mouseRelease(form.imgCurve, Qt::LeftButton, {}, grab);
    ASSERT_EQ(form.imgCurve->pos(), QPoint(31, 30));
    form.btnPrintClick();

    QProcess render;
    render.start("pdftoppm",
                 {"-r", "300", "-png", "-thinlinemode", "solid", pdf, dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QStringList pages = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 5); // every sheet has a piece, and no empty last page

    // Sheets abut every paperWidthMm on the arrangement; the printable-area
    // margin shifts every page alike, so it drops out of the difference.
    const double mmPerPixel = 25.4 / 300;
    const int sheetMm = form.state().sheet.paperWidthMm;
    double leftMm = std::numeric_limits<double>::max();
    double rightMm = std::numeric_limits<double>::lowest();
    for (int page = 0; page < pages.size(); ++page) {
        const QImage image(dir.filePath(pages[page]));
        ASSERT_FALSE(image.isNull());
        int minX = std::numeric_limits<int>::max();
        int maxX = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isBlue(image.pixel(x, y))) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0) << "no curve on page " << page;
        leftMm = std::min(leftMm, page * sheetMm + minX * mmPerPixel);
        rightMm = std::max(rightMm, page * sheetMm + (maxX + 1) * mmPerPixel);
    }
    EXPECT_NEAR(rightMm - leftMm, 918.0, 0.5);

    // The next printout on the same printer starts from its own black pen.
    form.close();
    const QString table = dir.filePath("table.pdf");
    prompts.confirmPrint([&](QPrinter& p) { UseA4Pdf(p, table); });
    const std::vector<TableRow> rows{{0.0f, 0.0f, 0.0f}, {0.459f, 0.1756f, 37.4f}};
    PrintBeamTableCommand(prompts, printer, rows, 0);
    QProcess tableRender;
    tableRender.start("pdftoppm", {"-r", "100", "-png", table, dir.filePath("table")});
    ASSERT_TRUE(tableRender.waitForFinished(60000));
    const QImage tablePage(dir.filePath("table-1.png"));
    ASSERT_FALSE(tablePage.isNull());
    int blue = 0;
    int dark = 0;
    for (int y = 0; y < tablePage.height(); ++y)
        for (int x = 0; x < tablePage.width(); ++x) {
            const QRgb c = tablePage.pixel(x, y);
            blue += isBlue(c);
            dark += qGray(c) < 100;
        }
    EXPECT_EQ(blue, 0);
    EXPECT_GT(dark, 100) << "the table's text is printed";
}

} // namespace
