// The template printed through "Print 1:1" into a PDF file is the template
#include "StartDesign.h"
// the export writes for the same paper, page for page.
#include "DesignCalc.h"
#include "PrintCommands.h"
#include "ScriptedPrompts.h"
#include "TemplatePdf.h"
#include "TemplatePrintDialog.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the start design's request in millimetres; it is called once for the dialog and once for
// the export so that both begin from the same request.
TemplateRequest StartDesignTemplate()
{
    return TemplateRequestOf(StartDesign(), Unit::Millimetres);
}

// The pages of a PDF rendered at 100 dpi, in order.
QStringList RenderPages(const QString& pdf, const QString& stem)
{
    QProcess render;
    // Renders each page as a grey .pgm file at 100 dpi; a run that fails or takes over 60 seconds
    // yields an empty list, which the caller rejects.
    render.start("pdftoppm", {"-r", "100", "-gray", pdf, stem});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {};
    const QFileInfo info(stem);
    // Only the files this stem produced are picked up, and they are turned into full paths for
    // QImage to load.
    QStringList pages =
        QDir(info.path()).entryList({info.fileName() + "-*.pgm"}, QDir::Files, QDir::Name);
    for (QString& page : pages)
        page = info.path() + "/" + page;
    return pages;
}

TEST(TemplatePrintPdf, TheStartDesignPrintsTheSheetsTheExportWrites)
{
    // No correction stored by another test.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Vardelo", "Vardelo").clear();
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
        QTemporaryDir dir;
        const QString printed = dir.filePath("printed.pdf");
        const QString exported = dir.filePath("exported.pdf");
        QPrinter printer(QPrinter::HighResolution);
        ScriptedPrompts prompts;
        prompts.confirmPrinterSetup(
            ScriptedPrompts::PdfPrinter(printed, QPageSize::A4, 1200, orientation));

        TemplatePrintDialog dialog(nullptr, StartDesignTemplate(), prompts, printer);
        dialog.show();
        // Waits up to about 100 ms for the dialog to ask its scripted printer setup before the
        // readiness check.
        for (int i = 0; i < 20 && prompts.requests().empty(); ++i)
            QTest::qWait(5);
        ASSERT_TRUE(dialog.state().printerReady);
        dialog.printTemplate();

        TemplateRequest request = StartDesignTemplate();
        request.landscape = orientation == QPageLayout::Landscape;
        QString error;
        ASSERT_TRUE(WriteTemplatePdf(request, exported, &error)) << error.toStdString();

        const QStringList a = RenderPages(printed, dir.filePath("printed"));
        const QStringList b = RenderPages(exported, dir.filePath("exported"));
        ASSERT_FALSE(a.isEmpty());
        ASSERT_EQ(a.size(), b.size());
        // The count is the overview plus one page per printed sheet, so both files must match it.
        ASSERT_EQ(a.size(), 1 + PlanTemplate(request).printedCount);
        for (int page = 0; page < a.size(); ++page) {
            const QImage left(a[page]);
            const QImage right(b[page]);
            ASSERT_EQ(left.size(), right.size()) << "page " << page + 1;
            // A pixel counts as ink when its grey is below 128 and as differing when the two pages
            // differ by more than 64; a page with 20000 ink pixels may have at most 200 differing
            // ones.
            long differing = 0, ink = 0;
            for (int y = 0; y < left.height(); ++y)
                for (int x = 0; x < left.width(); ++x) {
                    const int l = qGray(left.pixel(x, y));
                    ink += l < 128;
                    differing += std::abs(l - qGray(right.pixel(x, y))) > 64;
                }
            EXPECT_GT(ink, 100) << "page " << page + 1 << " is blank";
            EXPECT_LE(differing, ink / 100) << "page " << page + 1;
        }
    }
}

} // namespace
