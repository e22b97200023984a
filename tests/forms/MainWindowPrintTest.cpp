#include "MainWindowFixture.h"
#include "PdfRaster.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The lines of a PDF's page as a reader sees them: its words grouped by
// their top edge (points), left to right, joined by blanks.
std::vector<std::pair<double, std::vector<PdfWord>>> WordLines(const std::vector<PdfWord>& words)
{
    std::map<long, std::vector<PdfWord>> byTop;
    for (const PdfWord& word : words)
        byTop[std::lround(word.box.top())].push_back(word);
    std::vector<std::pair<double, std::vector<PdfWord>>> lines;
    for (auto& [top, line] : byTop) {
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
        lines.emplace_back(double(top), line);
    }
    return lines;
}

QString LineText(const std::vector<PdfWord>& line)
{
    QStringList texts;
    for (const PdfWord& word : line)
        texts << word.text;
    return texts.join(' ');
}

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

TEST_F(MainWindowTest, ThePrintedBeamTableCarriesTheDesignAndTheColumnNamesInTheUnitShown)
{
    QTemporaryDir dir;
    // Before OK there is nothing to head: refused as the export is.
    prompts->acknowledge();
    window->printBeamTableAction->trigger();
    ASSERT_EQ(prompts->requests().size(), 1u);
    EXPECT_EQ(prompts->requests().back().text, "There is no beam table yet: press OK first.");

    clickOk(); // the start design in millimetres: spacing 91,80, aperture 918,00
    prompts->choose(dir.filePath("trough.ini"));
    window->saveAsAction->trigger();

    const auto printedLines = [&](const QString& name) {
        const QString pdf = dir.filePath(name);
        prompts->confirmPrint(ScriptedPrompts::PdfPrinter(pdf));
        window->printBeamTableAction->trigger();
        const auto pages = PdfWordsOnPages(pdf);
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? std::vector<std::pair<double, std::vector<PdfWord>>>()
                             : WordLines(pages[0]);
    };

    const auto mm = printedLines("mm.pdf");
    ASSERT_EQ(mm.size(), 3u + 6u) << "title, design, column names, six beams";
    EXPECT_EQ(LineText(mm[0].second), "Supporting Beams: trough.ini Page 1 of 1");
    EXPECT_EQ(LineText(mm[1].second), "Sheet width 1000,00 mm, beam spacing 91,80 mm, focal "
                                      "height 300,00 mm, aperture 918,00 mm");
    EXPECT_EQ(LineText(mm[2].second), "X [mm] Y [mm] Angle [\u00b0]");
    EXPECT_EQ(LineText(mm[3].second), "0,0 0,0 0,0");
    EXPECT_EQ(LineText(mm[4].second), "91,8 7,0 8,7");
    // Each column's name starts where its numbers do, above them.
    const std::vector<PdfWord>& names = mm[2].second;
    const std::vector<PdfWord>& lastRow = mm.back().second;
    ASSERT_EQ(names.size(), 6u);
    ASSERT_EQ(lastRow.size(), 3u);
    EXPECT_NEAR(names[0].box.left(), lastRow[0].box.left(), 0.5);
    EXPECT_NEAR(names[2].box.left(), lastRow[1].box.left(), 0.5);
    EXPECT_NEAR(names[4].box.left(), lastRow[2].box.left(), 0.5);
    EXPECT_LT(names[1].box.right(), names[2].box.left());
    EXPECT_LT(names[3].box.right(), names[4].box.left());
    // Every line stays inside the right margin of the A4 page (300 dots at 600 dpi).
    for (const auto& [top, line] : mm)
        EXPECT_LE(line.back().box.right(), 595.0 - 36.0 + 1.0) << LineText(line).toStdString();
    EXPECT_LT(mm[1].first, mm[2].first);

    // In metres the heading shows the fields' digits of the same design...
    window->unitCombo->setCurrentIndex(1);
    window->switchUnit();
    const auto m = printedLines("m.pdf");
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(LineText(m[1].second), "Sheet width 1,000 m, beam spacing 0,092 m, focal height "
                                     "0,300 m, aperture 0,918 m");
    EXPECT_EQ(LineText(m[2].second), "X [m] Y [m] Angle [\u00b0]");
    EXPECT_EQ(LineText(m[4].second), "0,092 0,007 8,7");

    // ... and back in millimetres the exact spacing, not the rounded 0,092 m.
    window->unitCombo->setCurrentIndex(0);
    window->switchUnit();
    const auto back = printedLines("back.pdf");
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(LineText(back[1].second), LineText(mm[1].second));

    // Edited but not calculated: the heading still names the design of the beams.
    typeInto(window->sheetWidthEdit, "1500");
    leave(window->sheetWidthEdit);
    const auto edited = printedLines("edited.pdf");
    ASSERT_GE(edited.size(), 2u);
    EXPECT_EQ(LineText(edited[1].second), LineText(mm[1].second));
}

} // namespace
