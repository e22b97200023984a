/*
 * Checks the beam-table and curve print commands against ScriptedPrompts, which answers dialogs
 * from a queue and records each request by kind. Output goes through a high-resolution QPrinter
 * into a PDF in a temporary directory. Each test queues its answers, runs one or more commands,
 * then checks request counts, whether the PDF exists, its page count from PdfPageCount, and the
 * printer's settings afterwards. The template command is driven through a real modal dialog that a
 * timer closes.
 */
#include "PrintCommands.h"
#include "BeamTablePrint.h"
#include "QtPrintSurface.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Member order matters: dir must be built before pdf, which takes its path, and pdf before a4,
// which targets it.
struct PrintCommands : ::testing::Test {
    QTemporaryDir dir;
    QString pdf = dir.filePath("out.pdf");
    QPrinter printer{QPrinter::HighResolution};
    ScriptedPrompts prompts;
    ScriptedPrompts::PrinterConfig a4 = ScriptedPrompts::PdfPrinter(pdf);

    // Number of recorded requests of one kind, across every command run so far.
    long calls(ScriptedPrompts::Kind kind) const
    {
        return std::count_if(prompts.requests().begin(), prompts.requests().end(),
                             [kind](const auto& r) { return r.kind == kind; });
    }

    int pdfPages() { return PdfPageCount(pdf); }
};

TEST_F(PrintCommands, CancelledPrintDialogPrintsNothing)
{
    // One cancel per command; both dialogs are still shown, which gives a count of two and no
    // file.
    prompts.cancelPrint().cancelPrint();
    const std::vector<TableRow> rows{{0.1f, 0.2f, 3.0f}};
    PrintBeamTableCommand(prompts, printer, rows, Unit::Millimetres, {});
    PrintCurveCommand(prompts, printer, QImage(50, 50, QImage::Format_RGB32));
    EXPECT_EQ(calls(ScriptedPrompts::Kind::PrintDialog), 2);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintCommands, BeamTableFillingItsPageExactlyEndsWithoutAnEmptyPage)
{
    // How many rows one A4 page at 600 dpi holds with the printer's own metrics.
    a4(printer);
    const std::vector<TableRow> one{{0.25f, 0.05f, 14.0f}};
    int rowsPerPage = 0;
    {
        // The probe measures with the same printer and font the command uses, so the row count
        // matches the real layout.
        QtPrintSurface probe(printer);
        probe.setFont("Arial", 10);
        const BeamTableLayout layout = MeasureBeamTable(probe, one);
        ASSERT_GT(layout.linePitch, 0);
        // Below the heading's four lines: title, design, blank, column names.
        while (probe.pageHeight() >= layout.linePitch * (rowsPerPage + 1 + 4) + 600)
            ++rowsPerPage;
        // With a pitch of 100 and a page height of 7000, the loop stops at 60 because 100·65+600 >
        // 7000. The final increment gives 61 rows.
        ++rowsPerPage;
    }
    // Guards against a measurement so small that the page-boundary case would prove little.
    ASSERT_GT(rowsPerPage, 20);

    const std::vector<TableRow> rows(size_t(rowsPerPage), one[0]);
    const BeamTableDesign design{QStringLiteral("trough.ini"), {1000.0, 91.8, 300.0, 918.0}};
    printer.setCopyCount(7);
    // Two confirmations are queued: the first print uses one and the second print uses the other.
    prompts.confirmPrint(a4).confirmPrint(a4);
    PrintBeamTableCommand(prompts, printer, rows, Unit::Millimetres, design);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(), 1);
    EXPECT_EQ(printer.copyCount(), 1); // the dialog starts from one copy, not 7
    EXPECT_EQ(printer.docName(), "Parabola Samples");

    // Printing into the same file again asks first.
    prompts.answerYes();
    // One row more than a page holds has to spill onto a second page. The Yes answer queued above
    // answers the overwrite question.
    const std::vector<TableRow> more(size_t(rowsPerPage) + 1, one[0]);
    PrintBeamTableCommand(prompts, printer, more, Unit::Millimetres, design);
    EXPECT_EQ(pdfPages(), 2);
}

TEST_F(PrintCommands, CurvePrintsOnePage)
{
    prompts.confirmPrint(a4);
    // An odd-sized plot still prints onto a single page.
    QImage plot(509, 372, QImage::Format_RGB32);
    plot.fill(Qt::blue);
    PrintCurveCommand(prompts, printer, plot);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(), 1);
    EXPECT_EQ(printer.docName(), "Parabola Plot");
}

TEST_F(PrintCommands, PrintTemplateRunsTheDialogModallyUntilItCloses)
{
    // The template command opens a modal dialog that blocks until it is closed. The timer closes
    // it only after the cancelled setup was requested.
    prompts.cancelPrinterSetup();
    // Close the dialog once it has offered the setup.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (calls(ScriptedPrompts::Kind::PrinterSetup) > 0 && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    closer.start(10);
    TemplateRequest request;
    request.curve = {{0.0f, 0.0f}, {0.5f, 0.25f}};
    request.focalHeight = 0.25;
    PrintTemplateCommand(nullptr, prompts, printer, request);
    // The dialog asks for printer setup exactly once before it is closed.
    EXPECT_EQ(calls(ScriptedPrompts::Kind::PrinterSetup), 1);
}

} // namespace
