#include "PrintCommands.h"
#include "BeamTablePrint.h"
#include "QtPrintSurface.h"
#include "SetupAnswerPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace {

struct PrintCommands : ::testing::Test {
    QTemporaryDir dir;
    QString pdf = dir.filePath("out.pdf");
    QPrinter printer{QPrinter::HighResolution};
    SetupAnswerPrompts prompts;

    PrintCommands() {
        prompts.configure = [this](QPrinter& p) { UseA4Pdf(p, pdf); };
    }

    int pdfPages() {
        QProcess info;
        info.start("pdfinfo", {pdf});
        info.waitForFinished(30000);
        for (const QString& line : QString::fromLatin1(info.readAllStandardOutput()).split('\n'))
            if (line.startsWith("Pages:"))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
};

TEST_F(PrintCommands, CancelledPrintDialogPrintsNothing) {
    const std::vector<TableRow> rows{{0.1f, 0.2f, 3.0f}};
    PrintBeamTableCommand(prompts, printer, rows, 0);
    PrintCurveCommand(prompts, printer, QImage(50, 50, QImage::Format_RGB32));
    EXPECT_EQ(prompts.printCalls, 2);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintCommands, BeamTableFillingItsPageExactlyEndsWithoutAnEmptyPage) {
    // How many rows one A4 page at 600 dpi holds with the printer's own metrics.
    UseA4Pdf(printer, pdf);
    const std::vector<TableRow> one{{0.25f, 0.05f, 14.0f}};
    int rowsPerPage = 0;
    {
        QtPrintSurface probe(printer);
        probe.setFont("Arial", 10);
        const BeamTableLayout layout = MeasureBeamTable(probe, one);
        ASSERT_GT(layout.linePitch, 0);
        while (probe.pageHeight() >= layout.linePitch * (rowsPerPage + 1) + 600)
            ++rowsPerPage;
        ++rowsPerPage;
    }
    ASSERT_GT(rowsPerPage, 20);

    const std::vector<TableRow> rows(size_t(rowsPerPage), one[0]);
    printer.setCopyCount(7);
    prompts.printAnswers = {true, true};
    PrintBeamTableCommand(prompts, printer, rows, 0);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(), 1);
    EXPECT_EQ(printer.copyCount(), 1); // the dialog starts from one copy, not 7
    EXPECT_EQ(printer.docName(), "Parabola Samples");

    const std::vector<TableRow> more(size_t(rowsPerPage) + 1, one[0]);
    PrintBeamTableCommand(prompts, printer, more, 0);
    EXPECT_EQ(pdfPages(), 2);
}

TEST_F(PrintCommands, CurvePrintsOnePage) {
    prompts.printAnswers = {true};
    QImage plot(509, 372, QImage::Format_RGB32);
    plot.fill(Qt::blue);
    PrintCurveCommand(prompts, printer, plot);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(), 1);
    EXPECT_EQ(printer.docName(), "Parabola Plot");
}

TEST_F(PrintCommands, PrintOneRunsTheDialogModallyUntilItCloses) {
    prompts.setupAnswers = {false};
    // Close the dialog once it has offered the setup.
    prompts.configure = nullptr;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (prompts.setupCalls > 0 && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    closer.start(10);
    const std::vector<TableRow> rows{{0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 45.0f}};
    PrintOneCommand(nullptr, prompts, printer, rows);
    EXPECT_EQ(prompts.setupCalls, 1);
}

} // namespace
