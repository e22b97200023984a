#include "MainWindowFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST_F(MainWindowTest, PrintMenuCommandsPrintTheTableAndThePlot)
{
    QTemporaryDir dir;
    clickOk();

    const QString table = dir.filePath("table.pdf");
    prompts->confirmPrint(ScriptedPrompts::PdfPrinter(table));
    window->printBeamTableAction->trigger();
    EXPECT_EQ(PdfPageCount(table), 1) << "six beams fit one page, no empty page after them";

    const QString plot = dir.filePath("plot.pdf");
    prompts->confirmPrint(ScriptedPrompts::PdfPrinter(plot));
    window->printCurveAction->trigger();
    EXPECT_EQ(PdfPageCount(plot), 1);

    prompts->cancelPrint();
    window->printBeamTableAction->trigger();
    EXPECT_EQ(prompts->requests().size(), 3u);
}

// The file a print dialog proposed, recorded as the dialog opened; the user
// keeps it.
ScriptedPrompts::PrinterConfig KeepProposal(QString* proposed)
{
    return [proposed](QPrinter& printer) {
        *proposed = printer.outputFileName();
        ScriptedPrompts::PdfPrinter(printer.outputFileName())(printer);
    };
}

TEST_F(MainWindowTest, EachPrintoutProposesItsOwnFileAndAsksBeforeReplacingOne)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    clickOk();

    QString proposed;
    prompts->confirmPrint(KeepProposal(&proposed));
    window->printCurveAction->trigger();
    EXPECT_EQ(proposed, dir.filePath("Curve.pdf"));

    // The beam table does not offer the plot's file.
    prompts->confirmPrint(KeepProposal(&proposed));
    window->printBeamTableAction->trigger();
    EXPECT_EQ(proposed, dir.filePath("SupportingBeams.pdf"));
    const QByteArray first = ReadBytes(proposed);
    EXPECT_EQ(PdfPageCount(proposed), 1);

    // Its file exists now: No keeps it as it was.
    prompts->confirmPrint(KeepProposal(&proposed)).answerNo();
    window->printBeamTableAction->trigger();
    EXPECT_EQ(prompts->requests().back().caption, "Question");
    EXPECT_EQ(ReadBytes(proposed), first);

    // Once the design has a file, printouts are proposed beside it.
    prompts->choose(dir.filePath("trough.ini"));
    window->saveAsAction->trigger();
    prompts->confirmPrint(KeepProposal(&proposed));
    window->printBeamTableAction->trigger();
    EXPECT_EQ(proposed, dir.filePath("trough-SupportingBeams.pdf"));
    QDir::setCurrent(QDir::tempPath());
}

} // namespace
