#include "MainWindowFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

int pdfPages(const QString& pdf)
{
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(30000);
    for (const QString& line : QString::fromLatin1(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

TEST_F(MainWindowTest, PrintMenuCommandsPrintTheTableAndThePlot)
{
    QTemporaryDir dir;
    clickOk();

    const QString table = dir.filePath("table.pdf");
    prompts->confirmPrint(ScriptedPrompts::PdfPrinter(table));
    form->mmPrintSamples->trigger();
    EXPECT_EQ(pdfPages(table), 1) << "five beams fit one page, no empty page after them";

    const QString plot = dir.filePath("plot.pdf");
    prompts->confirmPrint(ScriptedPrompts::PdfPrinter(plot));
    form->mmPrintPlot->trigger();
    EXPECT_EQ(pdfPages(plot), 1);

    prompts->cancelPrint();
    form->mmPrintSamples->trigger();
    EXPECT_EQ(prompts->requests().size(), 3u);
}

} // namespace
