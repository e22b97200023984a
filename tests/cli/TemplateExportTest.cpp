/*
 * Tests the export command's printable PDF template from the outside, by running the command-line
 * tool and reading back what it wrote. Page counts are checked against a TemplatePlan that
 * StartPlan builds from the same options through the core's PlanTemplate, so the CLI and the core
 * must agree sheet for sheet. Standard output must carry exactly the layout saving text, and bad
 * options must exit with 2 and leave the folder holding only start.ini. The printer correction and
 * roll panels are read back as text through pdftotext, and an oversized template must fail with
 * one line and no file.
 */
#include "CliRun.h"
#include "StartDesign.h"

#include "DesignCalc.h"
#include "TemplateSheets.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

// Every test writes to this same path, so each loop step removes it first; otherwise a PDF left by
// an earlier case could be counted for a case that wrote nothing.
class TemplateExportTest : public StartDesignFolder {
protected:
    const QString pdf = path("template.pdf");
};

// The plan of the start design with these options, to count its pages;
// without an orientation the one that prints fewer sheets.
TemplatePlan StartPlan(PaperKind paper, std::optional<bool> landscape, double margin,
                       double overlap, bool onePiece,
                       TemplateLayout layout = TemplateLayout::Fewest)
{
    // A missing orientation becomes landscape false with chooseOrientation set, so StartPlan(A4,
    // std::nullopt, ...) lets the planner pick, while true or false pins the orientation the way
    // --landscape or --portrait do.
    TemplateRequest request = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    request.paper = paper;
    request.landscape = landscape.value_or(false);
    request.chooseOrientation = !landscape;
    request.layout = layout;
    request.marginMm = margin;
    request.overlapMm = overlap;
    request.onePiece = onePiece;
    return PlanTemplate(request);
}

// Each option set runs through the CLI and through StartPlan, and the resulting PDF's page count
// must match the plan's count.
TEST_F(TemplateExportTest, WritesTheTemplateWithThePaperAndLengthsGiven)
{
    const struct {
        QStringList options;
        TemplatePlan plan;
    } cases[] = {
        {{}, StartPlan(PaperKind::A4, std::nullopt, 10, 5, false)},
        {{"--paper", "a4", "--landscape"}, StartPlan(PaperKind::A4, true, 10, 5, false)},
        {{"--portrait", "--layout", "centred"},
         StartPlan(PaperKind::A4, false, 10, 5, false, TemplateLayout::Centred)},
        // No orientation given: left to the layout.
        {{"--paper", "Letter", "--margin", "12.5", "--overlap", "0"},
         StartPlan(PaperKind::Letter, std::nullopt, 12.5, 0, false)},
        {{"--paper", "Tabloid", "--margin", "12,5", "--overlap", "7,5", "--landscape"},
         StartPlan(PaperKind::Tabloid, true, 12.5, 7.5, false)},
        {{"--one-piece"}, StartPlan(PaperKind::A4, false, 10, 5, true)},
    };
    for (const auto& c : cases) {
        const std::string name = c.options.join(' ').toStdString();
        // An unready plan would make the page count below meaningless, so the case stops here
        // rather than comparing against it.
        ASSERT_TRUE(c.plan.ready) << name;
        QFile::remove(pdf);
        const CliRun run = RunCli(QStringList{"export", start, "--template-pdf", pdf} + c.options);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << name;
        // Only a layout that saves sheets, or could, has something to say.
        EXPECT_EQ(run.out.isEmpty(), LayoutSavingText(c.plan).isEmpty()) << name;
        // The overview, then each printed sheet; the one piece alone.
        EXPECT_EQ(PdfPageCount(pdf), c.plan.printedCount + (c.plan.onePiece ? 0 : 1)) << name;
    }
    // Different sheets give different plans, so the counts above tell them apart.
    EXPECT_NE(StartPlan(PaperKind::A4, false, 10, 5, false).columns,
              StartPlan(PaperKind::Letter, false, 12.5, 0, false).columns);
}

// The fewest sheets by default, and what that saves said on the standard
// output; the centred layout and an orientation for the asking. The start
// design on Letter prints 5 sheets centred (portrait; 6 landscape) and 4
// moved, landscape.
TEST_F(TemplateExportTest, FewestSheetsIsTheDefaultAndSaysWhatItSaves)
{
    // The landscape and layout fields rebuild the plan for the page count, and out is the exact
    // standard output expected, with %1 standing for the file.
    const struct {
        QStringList options;
        std::optional<bool> landscape;
        TemplateLayout layout;
        const char* out; // %1: the file
    } cases[] = {
        {{},
         std::nullopt,
         TemplateLayout::Fewest,
         "%1: 4 sheets of Letter landscape. Fewest sheets: 4 instead of 5 centred.\n"},
        {{"--layout", "centred"},
         std::nullopt,
         TemplateLayout::Centred,
         "%1: 5 sheets of Letter portrait. Fewest sheets would print 4.\n"},
        {{"--portrait"}, false, TemplateLayout::Fewest, ""},
        {{"--landscape", "--layout", "FEWEST"},
         true,
         TemplateLayout::Fewest,
         "%1: 4 sheets of Letter landscape. Fewest sheets: 4 instead of 6 centred.\n"},
    };
    for (const auto& c : cases) {
        const std::string name = c.options.join(' ').toStdString();
        const TemplatePlan plan = StartPlan(PaperKind::Letter, c.landscape, 10, 5, false, c.layout);
        QFile::remove(pdf);
        const CliRun run = RunCli(
            QStringList{"export", start, "--template-pdf", pdf, "--paper", "letter"} + c.options);
        EXPECT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << name;
        const QString out = QString::fromUtf8(c.out);
        // An empty expectation is compared as it stands, because arg() is only meaningful on text
        // that holds the %1 placeholder.
        EXPECT_EQ(run.out, out.isEmpty() ? out : out.arg(pdf)) << name;
        // Plus one for the overview page, since none of these cases asks for one piece.
        EXPECT_EQ(PdfPageCount(pdf), plan.printedCount + 1) << name;
    }
}

// Where the two halves on pieces of their own print fewer sheets, the
// export prints them so and says it.
TEST_F(TemplateExportTest, TheSplitAtTheAxisIsSaid)
{
    // Widening the reflector from 1000 to 1200 mm is what tips A3 portrait into printing the
    // halves separately.
    const QString wide = path("wide.ini");
    QByteArray bytes = kStartDesignFile;
    bytes.replace("ReflectorWidth=1000,00", "ReflectorWidth=1200,00");
    WriteBytes(wide, bytes);
    const CliRun run =
        RunCli({"export", wide, "--template-pdf", pdf, "--paper", "A3", "--portrait"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("%1: 4 sheets of A3 portrait. Fewest sheets: 4 instead of 5 "
                                      "centred, in two halves joined at the axis.\n")
                           .arg(pdf));
    // One overview page and the four sheets the message names.
    EXPECT_EQ(PdfPageCount(pdf), 1 + 4);
}

// Each case is appended to "export start"; every one must exit with 2, name the problem and print
// the usage.
TEST_F(TemplateExportTest, BadTemplateOptionsAreWrongUsage)
{
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--template-pdf="}, "--template-pdf needs a file name"},
        {{"--beams-csv", "b.csv", "--paper", "A4"}, "--paper needs --template-pdf"},
        {{"--beams-csv", "b.csv", "--landscape"}, "--landscape needs --template-pdf"},
        {{"--beams-csv", "b.csv", "--one-piece"}, "--one-piece needs --template-pdf"},
        {{"--beams-csv", "b.csv", "--portrait"}, "--portrait needs --template-pdf"},
        {{"--beams-csv", "b.csv", "--layout", "fewest"}, "--layout needs --template-pdf"},
        {{"--template-pdf", "t.pdf", "--layout", "tight"},
         "--layout 'tight' is not fewest or centred"},
        {{"--template-pdf", "t.pdf", "--landscape", "--portrait"},
         "--portrait and --landscape exclude each other"},
        {{"--template-pdf", "t.pdf", "--paper", "A5"},
         "--paper 'A5' is not one of A4, A3, A2, Letter, Legal, Tabloid, Roll"},
        {{"--template-pdf", "t.pdf", "--paper", ""}, "--paper '' is not one of"},
        {{"--template-pdf", "t.pdf", "--margin", "abc"},
         "--margin 'abc' is not a length from 0 to 50 mm"},
        {{"--template-pdf", "t.pdf", "--margin", "-1"}, "--margin '-1' is not a length"},
        {{"--template-pdf", "t.pdf", "--margin", "50.1"}, "--margin '50.1' is not a length"},
        {{"--template-pdf", "t.pdf", "--margin", "nan"}, "--margin 'nan' is not a length"},
        // In its range, yet too wide for the paper: said before anything is written.
        // (Portrait: turned, an A4 sheet has room for it.)
        {{"--template-pdf", "t.pdf", "--margin", "50", "--portrait"},
         "export: a margin of 50 mm and an overlap of 5 mm leave too little of the A4 sheet to "
         "print on; a margin of at most 36 mm fits"},
        {{"--template-pdf", "t.pdf", "--overlap", "1,2.3"}, "--overlap '1,2.3' is not a length"},
        {{"--template-pdf", "t.pdf", "--overlap", ""}, "--overlap '' is not a length"},
        {{"--template-pdf", "t.pdf", "--overlap"}, "Missing value after '--overlap'"},
        {{"--beams-csv", "b.csv", "--scale-x", "0.3"}, "--scale-x needs --template-pdf"},
        {{"--beams-csv", "b.csv", "--scale-y", "0.3"}, "--scale-y needs --template-pdf"},
        {{"--template-pdf", "t.pdf", "--scale-x", "5.01"},
         "--scale-x '5.01' is not a percentage from -5 to 5"},
        {{"--template-pdf", "t.pdf", "--scale-y", "-5,5"},
         "--scale-y '-5,5' is not a percentage from -5 to 5"},
        {{"--template-pdf", "t.pdf", "--scale-x", "abc"}, "--scale-x 'abc' is not a percentage"},
        {{"--template-pdf", "t.pdf", "--scale-x", "inf"}, "--scale-x 'inf' is not a percentage"},
        {{"--template-pdf", "t.pdf", "--scale-y", "0,3%"}, "--scale-y '0,3%' is not a percentage"},
        {{"--template-pdf", "t.pdf", "--scale-y", ""}, "--scale-y '' is not a percentage"},
        {{"--template-pdf", "t.pdf", "--scale-y"}, "Missing value after '--scale-y'"},
        {{"--beams-csv", "b.csv", "--roll-width", "914"}, "--roll-width needs --template-pdf"},
        {{"--template-pdf", "t.pdf", "--paper", "roll"}, "--paper roll needs --roll-width MM"},
        {{"--template-pdf", "t.pdf", "--roll-width", "914"}, "--roll-width needs --paper roll"},
        {{"--template-pdf", "t.pdf", "--paper", "Roll", "--roll-width", "100"},
         "--roll-width '100' is not a width from 150 to 5000 mm"},
        {{"--template-pdf", "t.pdf", "--paper", "roll", "--roll-width", "5001"},
         "--roll-width '5001' is not a width"},
        {{"--template-pdf", "t.pdf", "--paper", "roll", "--roll-width", "914", "--one-piece"},
         "--one-piece and --paper roll exclude each other"},
    };
    // File names ending in .pdf or .csv are moved into the test folder, so a command that wrongly
    // wrote its file would show up in the files() check below instead of landing elsewhere.
    for (const auto& c : cases) {
        QStringList args{"export", start};
        for (const QString& a : c.args)
            args << (a.endsWith(".pdf") || a.endsWith(".csv") ? path(a) : a);
        const CliRun run = RunCli(args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_TRUE(run.err.contains(c.message)) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Usage: vardelo")) << name;
    }
    // None of the refused commands may leave a file behind, not even the CSV or PDF it named.
    EXPECT_EQ(files(), QStringList{"start.ini"});
    EXPECT_TRUE(RunCli({"--help"}).out.contains("--template-pdf FILE"));
    EXPECT_TRUE(RunCli({"--help"}).out.contains("--scale-x PERCENT"));
}

// The text of the PDF as pdftotext (poppler-utils) extracts it.
QString PdfText(const QString& pdf)
{
    // The "-" argument sends the extracted text to standard output. A run that fails or takes over
    // 60 s yields a marker text instead of an empty string, so a contains() check fails on it and
    // the message shows why.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Nonzero scale options must put one correction line on the overview and on each sheet; zero or
// absent ones must print none.
TEST_F(TemplateExportTest, ScaleOptionsPutThePrinterCorrectionOnEverySheet)
{
    const struct {
        QStringList options;
        const char* line; // nullptr: no correction line
    } cases[] = {
        {{}, nullptr},
        {{"--scale-x", "0", "--scale-y", "0,0"}, nullptr},
        {{"--scale-x", "0.5", "--scale-y", "-0,3"}, "printer correction x +0,50 %, y \u22120,30 %"},
        {{"--scale-y", "5"}, "printer correction x +0,00 %, y +5,00 %"},
        {{"--scale-x", "-5", "--one-piece"}, "printer correction x \u22125,00 %, y +0,00 %"},
    };
    for (const auto& c : cases) {
        const std::string name = c.options.join(' ').toStdString();
        QFile::remove(pdf);
        const CliRun run = RunCli(QStringList{"export", start, "--template-pdf", pdf} + c.options);
        ASSERT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        const QString text = PdfText(pdf);
        const int pages = PdfPageCount(pdf);
        if (!c.line) {
            EXPECT_FALSE(text.contains("printer correction")) << name;
            continue;
        }
        // Each sheet once, and the overview once more.
        const bool onePiece = c.options.contains("--one-piece");
        // One occurrence per page: with 4 pages the line appears 4 times, once on the overview and
        // once on each of 3 sheets.
        EXPECT_EQ(text.count(QString::fromUtf8(c.line)), pages)
            << name << ": " << text.toStdString();
        // At least three pages, or one for one piece, so the per-page count above is checked
        // across several pages rather than just one.
        EXPECT_GE(pages, onePiece ? 1 : 3) << name;
    }
}

// A roll plotter's template: panels across the roll, none longer than the
// page side PDF readers take.
TEST_F(TemplateExportTest, RollPaperComesInPanelsAcrossTheRoll)
{
    // A 12 m sheet with a 12 m focal height makes a template far too long for one panel, so the
    // roll has to be cut into panels across its width.
    const QString wide = path("wide.ini");
    WriteBytes(wide, "[General]\r\nType=0\r\nUnit=0\r\n[Material]\r\nReflectorWidth=12000,00\r\n"
                     "Sampling=1000,00\r\n[Parabolar]\r\nFocalPointHeight=12000,00\r\n");
    const CliRun run =
        RunCli({"export", wide, "--template-pdf", pdf, "--paper", "roll", "--roll-width", "914,4"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The overview and three panels of about 4 m across a roll 914,4 mm wide.
    EXPECT_EQ(PdfPageCount(pdf), 4);
    EXPECT_TRUE(PdfText(pdf).contains("3 panels of")) << PdfText(pdf).toStdString();
    EXPECT_TRUE(PdfText(pdf).contains("on a roll 914,4 mm wide"));
}

TEST_F(TemplateExportTest, TooManySheetsIsRefusedNamingTheFile)
{
    // 200 m of sheet bends to a curve some 22 m wide and 100 m deep: each arm
    // climbs through some 370 rows of A4.
    const QString big = path("big.ini");
    // The design is written inline rather than edited from the start file, so only its width and
    // focal height decide how large the template grows.
    WriteBytes(big, "[General]\r\nType=0\r\nUnit=0\r\n[Material]\r\nReflectorWidth=200000,00\r\n"
                    "Sampling=1000,00\r\n[Parabolar]\r\nFocalPointHeight=300,00\r\n");
    const CliRun run = RunCli({"export", big, "--template-pdf", pdf});
    // Too many sheets is a failure with status 1, not wrong usage, because the options themselves
    // were valid.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("vardelo: The file " + pdf +
                                   " could not be written: The template would print "))
        << run.err.toStdString();
    // The refusal states the limit of 500 sheets and points to the one-piece export.
    EXPECT_TRUE(run.err.contains("the most is 500. Export it as one piece instead"))
        << run.err.toStdString();
    // The whole error is a single line, and no partial PDF may be left behind.
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
