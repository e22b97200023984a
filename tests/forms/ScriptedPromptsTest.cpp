/*
 * Tests the ScriptedPrompts double: scripted answers come back in the order pushed, every prompt
 * is logged in requests(), and a confirmed printer answer runs its configuration on the QPrinter.
 * Prompts without a matching answer, and answers never used, must each raise a non-fatal failure,
 * caught with EXPECT_NONFATAL_FAILURE from gtest-spi.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(ScriptedPrompts, AnswersInOrderAndRecordsEveryRequest)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    ScriptedPrompts prompts;
    // Each script call returns the double, so the five answers chain, and their order must match
    // the calls below.
    prompts.choose("/tmp/x.csv")
        .answerNo()
        .cancelFile()
        .acknowledge()
        .confirmPrinterSetup(
            ScriptedPrompts::PdfPrinter(pdf, QPageSize::A3, 300, QPageLayout::Landscape));

    EXPECT_EQ(prompts.saveFile({"", "csv|*.csv", 1, "/w/Curve.csv"}), QString("/tmp/x.csv"));
    EXPECT_FALSE(prompts.askYesNo("File already exists. Overwrite?", "Question"));
    // cancelFile makes the open dialog return nullopt, yet the request is still recorded with its
    // title and filter index.
    EXPECT_EQ(prompts.openFile({"Open", "ini|*.ini", 2, "/w/w.ini"}), std::nullopt);
    prompts.showMessage("File does not exist.", "File Error");
    QPrinter printer;
    // The confirmed setup runs the PdfPrinter configuration on this printer, which the checks
    // below read back.
    EXPECT_TRUE(prompts.printerSetup(printer));

    // All five answers are used up, so the destructor adds no failure.
    EXPECT_TRUE(prompts.allAnswersUsed());
    EXPECT_EQ(printer.outputFileName(), pdf);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.resolution(), 300);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A3);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    const auto& r = prompts.requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(r[0].fileName, "/w/Curve.csv");
    EXPECT_EQ(r[0].filter, "csv|*.csv");
    EXPECT_EQ(r[1].kind, ScriptedPrompts::Kind::YesNo);
    EXPECT_EQ(r[1].caption, "Question");
    EXPECT_EQ(r[2].kind, ScriptedPrompts::Kind::OpenFile);
    EXPECT_EQ(r[2].title, "Open");
    EXPECT_EQ(r[2].filterIndex, 2);
    EXPECT_EQ(r[3].kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(r[3].text, "File does not exist.");
    EXPECT_EQ(r[4].kind, ScriptedPrompts::Kind::PrinterSetup);
}

TEST(ScriptedPrompts, UnscriptedOrMismatchedPromptsFailTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            EXPECT_FALSE(prompts.askYesNo("?", "Question"));
        },
        "unscripted yes/no question");
    // The scripted Yes does not match a file dialog, so saveFile fails and returns nullopt without
    // using it up, and the later askYesNo still gets Yes.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.answerYes();
            EXPECT_EQ(prompts.saveFile({}), std::nullopt);
            EXPECT_TRUE(prompts.askYesNo("?", "Question"));
        },
        "a file dialog arrived () but the script expected a yes/no question");
    // The temporary is destroyed at the end of the statement, and its destructor reports the
    // unused print answer.
    EXPECT_NONFATAL_FAILURE({ ScriptedPrompts().cancelPrint(); }, "never asked for: print dialog");
}

} // namespace
