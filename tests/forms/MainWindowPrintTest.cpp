#include "MainWindowFixture.h"
#include "TestFiles.h"

#include <QTemporaryDir>

namespace {

TEST_F(MainWindowTest, PrintMenuCommandsPrintTheTableAndThePlot)
{
    QTemporaryDir dir;
    clickOk();

    const QString table = dir.filePath("table.pdf");
    prompts->confirmPrint(ScriptedPrompts::PdfPrinter(table));
    form->mmPrintSamples->trigger();
    EXPECT_EQ(PdfPageCount(table), 1) << "five beams fit one page, no empty page after them";

    const QString plot = dir.filePath("plot.pdf");
    prompts->confirmPrint(ScriptedPrompts::PdfPrinter(plot));
    form->mmPrintPlot->trigger();
    EXPECT_EQ(PdfPageCount(plot), 1);

    prompts->cancelPrint();
    form->mmPrintSamples->trigger();
    EXPECT_EQ(prompts->requests().size(), 3u);
}

} // namespace
