/*
 * Tests that drive the command line inside the test process through RunCli and judge each run by
 * its exit status, its captured stdout and stderr, and the files left in the test's own temporary
 * folder. The status tells the outcome class: 0 for success, 1 for a design that cannot be used or
 * a file that cannot be written, and 2 for wrong usage, which also prints the usage text.
 * ExpectOneLineFailure holds the shape that every status-1 message must have, and ExpectNotWritten
 * narrows it to failed writes. Each test starts from a fresh folder holding start.ini, so a
 * listing of that folder proves that nothing else was written.
 */
#include "CliRun.h"

#include "ReadOnlyDir.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The start design's geometry in metres, with comma decimals: 1 m sheet width, 0,1 m sampling, 0,3
// m focal height. Unit=1 makes the report use metres, and the numbers reappear in the metre test
// below, scaled by 1000.
const QByteArray kMetreDesign = "[General]\r\nType=0\r\nUnit=1\r\n[Material]\r\n"
                                "ReflectorWidth=1,00\r\nSampling=0,10\r\n[Parabolar]\r\n"
                                "FocalPointHeight=0,30\r\n";

// Each TEST_F gets its own temporary folder and start.ini from the fixture, so no test sees files
// written by another.
class CommandLineTest : public StartDesignFolder {};

// A failure is one line on stderr that names the file, nothing on stdout.
void ExpectOneLineFailure(const CliRun& run, const QString& file, const QString& reason)
{
    // Status 1, not 2, separates a design or write failure from wrong usage. Wrong usage is the
    // only case that also prints the usage text.
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith("vardelo: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
    // Exactly one newline, and it must be the last character, so a message split over lines or
    // lacking its end fails.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith('\n'));
}

// Help and version must succeed with status 0 and print on stdout, even after a command or a
// design file as in the third and fourth cases.
TEST_F(CommandLineTest, HelpAndVersionGoToStdoutAndSucceed)
{
    const struct {
        QStringList args;
        QString expected;
    } cases[] = {
        {{"--help"}, "Usage: vardelo [DESIGN.ini]\n"},
        {{"-h"}, "Usage: vardelo [DESIGN.ini]\n"},
        {{"report", "--help"}, "Usage: vardelo [DESIGN.ini]\n"},
        {{"export", start, "-h"}, "Usage: vardelo [DESIGN.ini]\n"},
        {{"--version"}, "vardelo 1.0\n"},
        {{"-v"}, "vardelo 1.0\n"},
    };
    // startsWith, not equality, because the full help text runs on past the usage line.
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_TRUE(run.out.startsWith(c.expected)) << name << ": " << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << name;
    }
    // The help must mention every command, output option and the limits quoted in it. These words
    // only prove that the text names them, not that the limits are enforced.
    const QString help = RunCli({"--help"}).out;
    for (const char* word :
         {"report", "export", "--json", "--beams-csv", "--curve-csv", "--plot-jpeg",
          "--plot-size WxH", "513x374", "blocks of 4096 ", "at most 2097152)", "a 95 % confidence"})
        EXPECT_TRUE(help.contains(word)) << word;
    // Every placeholder filled in, no printf escape left standing.
    EXPECT_FALSE(help.contains(QRegularExpression("%[0-9%]"))) << help.toStdString();
}

// Each case must fail with status 2, print nothing on stdout, give its reason and the usage text
// on stderr, and create no file.
TEST_F(CommandLineTest, WrongUsageExitsTwoWithTheUsageAndWritesNothing)
{
    const QString csv = path("out.csv");
    const QString jpg = path("out.jpg");
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "missing command"},
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"render", start}, "unknown command 'render'"},
        {{start, start}, "unknown command"},
        {{"report"}, "missing the design file"},
        {{"export", "", "--beams-csv", csv}, "missing the design file"},
        {{"report", start, "--csv"}, "Unknown option 'csv'"},
        {{"report", start, start}, "one design file only"},
        {{"export", start}, "at least one of"},
        {{"export", start, "--beams-csv"}, "Missing value after '--beams-csv'"},
        {{"export", start, "--beams-csv="}, "--beams-csv needs a file name"},
        {{"export", start, "--beams-csv", csv, "--plot-size", "10x10"},
         "--plot-size needs --plot-jpeg"},
        {{"export", start, "--plot-jpeg", jpg, "--plot-size", "0x10"}, "is not WxH"},
        {{"export", start, "--plot-jpeg", jpg, "--plot-size", "16385x10"}, "is not WxH"},
        {{"export", start, "--plot-jpeg", jpg, "--plot-size", "100*10"}, "is not WxH"},
        {{"export", start, "--plot-jpeg", jpg, "--plot-size", "-5x10"}, "is not WxH"},
    };
    // The reason is matched as a substring because the usage text follows it on stderr.
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_TRUE(run.out.isEmpty()) << name;
        EXPECT_TRUE(run.err.startsWith("vardelo: ")) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Usage: vardelo")) << name;
    }
    // Neither out.csv nor out.jpg may exist after any of the refused runs, so every check happens
    // before anything is written.
    EXPECT_EQ(files(), QStringList{"start.ini"});
}

// An export never replaces its own design or writes one file twice.
TEST_F(CommandLineTest, OutputsNamingTheDesignOrEachOtherAreRefusedBeforeWriting)
{
    // The sub folder lets sub/../start.ini reach the design by a different spelling, so the check
    // must compare resolved paths and not strings.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // link.csv is a symbolic link to the design, so writing to it would overwrite start.ini
    // through the link.
    ASSERT_TRUE(QFile::link(start, path("link.csv")));
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"--beams-csv", start}, "--beams-csv " + start + " would replace the design"},
        {{"--curve-csv", path("sub/../start.ini")}, "would replace the design file"},
        {{"--curve-csv", path("link.csv")}, "would replace the design file"},
        {{"--beams-csv", path("a.csv"), "--curve-csv", path("sub/../a.csv")},
         "--beams-csv and --curve-csv name the same file"},
        {{"--beams-csv", path("a.csv"), "--rib-svg", path("a.csv")},
         "--beams-csv and --rib-svg name the same file"},
        {{"--beams-csv", path("a.csv"), "--beams-csv", path("b.csv")},
         "--beams-csv is given more than once"},
    };
    // Each case is appended to "export start", so only the output options differ between runs.
    for (const auto& c : cases) {
        const CliRun run = RunCli(QStringList{"export", start} + c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_TRUE(run.err.contains(c.message)) << name << ": " << run.err.toStdString();
    }
    // The design keeps its bytes and only link.csv joins start.ini in the folder: no a.csv or
    // b.csv was written before the refusal.
    EXPECT_EQ(ReadBytes(start), kStartDesignFile);
    EXPECT_EQ(files(), (QStringList{"link.csv", "start.ini"}));
}

// Escape sequences from a file name or a design value reach the terminal as
// text, never as control characters.
TEST_F(CommandLineTest, ControlCharactersInMessagesAreShownEscaped)
{
    // This design does not exist, so report fails with status 1 and its message has to quote the
    // name with the control characters in it.
    const QString hostile = path("\x1b]0;owned\x07\x1b[2J.ini");
    // Here the control characters sit in a design value, so the failure message quotes the value
    // and not the file name.
    WriteBytes(path("value.ini"), "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=1\x1b[2J\r\n"
                                  "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n");
    // Both the bell and the escape character must be missing from stderr, and an escaped backslash
    // form must stand in their place.
    for (const QString& design : {hostile, path("value.ini")}) {
        const CliRun run = RunCli({"report", design});
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.err.contains(QChar(0x1b))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QChar(0x07)));
        EXPECT_TRUE(run.err.contains("\\x1b")) << run.err.toStdString();
    }
    // An unknown option holding an escape character is a usage error, status 2, and its echo on
    // stderr must be escaped too.
    const CliRun usage = RunCli({"report", start, "--\x1b[2Jx"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_FALSE(usage.err.contains(QChar(0x1b))) << usage.err.toStdString();
}

// Options that Qt would take are refused with status 2 and one exact line. When the option has a
// value, the hint names the environment variable to use instead.
TEST_F(CommandLineTest, QtOptionsGetAOneLineHint)
{
    const struct {
        QStringList args;
        const char* line;
    } cases[] = {
        {{"-platform", "offscreen"},
         "vardelo: -platform is an option of Qt, which vardelo does not take; set "
         "QT_QPA_PLATFORM=offscreen in the environment instead\n"},
        {{start, "-style=fusion"},
         "vardelo: -style is an option of Qt, which vardelo does not take; set "
         "QT_STYLE_OVERRIDE=fusion in the environment instead\n"},
        {{"report", start, "-reverse"},
         "vardelo: -reverse is an option of Qt, which vardelo does not take\n"},
    };
    // The whole of stderr is compared, so these hints carry no usage text after them, unlike the
    // other usage errors.
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_EQ(run.err, QString::fromUtf8(c.line));
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The help puts the range of lengths under the two length options.
    const QString help = RunCli({"--help"}).out;
    // The range note must sit after the --overlap MM line and before the --one-piece line, which
    // holds it under the two length options.
    const qsizetype range = help.indexOf("(both from 0 to 50 mm");
    EXPECT_GT(range, help.indexOf("--overlap MM"));
    EXPECT_LT(range, help.indexOf("--one-piece "));
}

// Worked numbers for the start design: the focal height f is 300 mm, so y = x²/(4f). Beam 2 at x =
// 91,8 gives 8427,24/1200 ≈ 7,0 mm and an angle of atan(91,8/600) ≈ 8,7°. Beam 6 at x = 459 gives
// 175,57 mm, the trough depth.
TEST_F(CommandLineTest, ReportTextOfTheStartDesign)
{
    const CliRun run = RunCli({"report", start});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    // The header and beam table must be the exact start of stdout, with comma decimals and fixed
    // column widths.
    EXPECT_TRUE(
        run.out.startsWith("Design:             " + start +
                           "\n"
                           "Unit:               mm\n"
                           "Sheet width:        1000,00 mm\n"
                           "Beam spacing:       91,80 mm (adjusted from 100,00 mm for an odd "
                           "beam count)\n"
                           "Focal point height: 300,00 mm\n"
                           "Aperture:           918,00 mm\n"
                           "Half width:         459,0 mm\n"
                           "Chunks:             1\n"
                           "Curve rows:         460\n"
                           "Beams:              6\n"
                           "\n"
                           " Beam       X (mm)       Y (mm)  Angle (deg)\n"
                           "    1          0,0          0,0          0,0\n"
                           "    2         91,8          7,0          8,7\n"
                           "    3        183,6         28,1         17,1\n"
                           "    4        275,4         63,2         24,7\n"
                           "    5        367,2        112,4         31,5\n"
                           "    6        459,0        175,6         37,4\n"))
        << run.out.toStdString();
    // Then the build numbers and the beam marks on the flat sheet.
    for (const char* line :
         {"\nBuild\n", "\nTrough depth:                     175,57 mm\n",
          "\nRim angle:                        74,83 °\n",
          "\nSmallest receiver tube diameter:  4,42 mm\n",
          "                  0,00                500,00                 50,00                  0,00"
          "                 50,00\n",
          "\nPast the sheet's edge (x 458,61 mm) the curve runs on 0,39 mm to x 459,00 mm and the "
          "rib 0,39 mm to its end at x 459,00 mm.\n"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(line))) << line;
}

TEST_F(CommandLineTest, WorkshopFilesAndTheBuildNumbersInJson)
{
    // The same numbers as the text report, read from the JSON "build" object in metres.
    const CliRun json = RunCli({"report", start, "--json"});
    ASSERT_EQ(json.status, 0);
    const QJsonObject build =
        QJsonDocument::fromJson(json.out.toUtf8()).object()["build"].toObject();
    // Depth is x²/(4f) at the half width: 0,459²/1,2 ≈ 0,17557 m, the 175,57 mm of the text
    // report.
    EXPECT_NEAR(build["troughDepthMetres"].toDouble(), 0.459 * 0.459 / 1.2, 1e-6);
    EXPECT_EQ(build["beams"].toArray().size(), 6);
    EXPECT_NEAR(build["sheetEdgeXMetres"].toDouble(), 0.45861, 1e-5);
    const QJsonObject edgeBeam = build["beams"].toArray()[5].toObject();
    // The sixth beam is marked 0 from the edge and 0,5 m from the centre, which is half of the 1 m
    // sheet width.
    EXPECT_EQ(edgeBeam["markFromEdgeMetres"].toDouble(), 0.0);
    EXPECT_EQ(edgeBeam["markFromCentreMetres"].toDouble(), 0.5);
    for (const char* key : {"ribHeightMetres", "tickXMetres", "tickHeightMetres"})
        EXPECT_TRUE(edgeBeam[key].isDouble()) << key;

    // One export run may write several files, here a DXF and an SVG of the rib, checked only by a
    // marker each must hold.
    const CliRun files =
        RunCli({"export", start, "--rib-dxf", path("rib.dxf"), "--rib-svg", path("rib.svg")});
    EXPECT_EQ(files.status, 0) << files.err.toStdString();
    EXPECT_TRUE(ReadBytes(path("rib.dxf")).contains("$INSUNITS"));
    EXPECT_TRUE(ReadBytes(path("rib.svg")).contains("<svg"));

    // A design the build numbers refuse fails with the reason.
    WriteBytes(path("down.ini"), "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=1000\r\n"
                                 "Sampling=100\r\n[Parabolar]\r\nFocalPointHeight=-300\r\n");
    // The negative focal height is refused by the build numbers, which fails the export with
    // status 1 before down.svg is created.
    const CliRun down = RunCli({"export", path("down.ini"), "--rib-svg", path("down.svg")});
    EXPECT_EQ(down.status, 1);
    EXPECT_TRUE(down.err.contains(path("down.ini"))) << down.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("down.svg")));
}

TEST_F(CommandLineTest, RibDxfVersionOption)
{
    const CliRun r12 =
        RunCli({"export", start, "--rib-dxf", path("r12.dxf"), "--dxf-version", "R12"});
    EXPECT_EQ(r12.status, 0) << r12.err.toStdString();
    // The DXF header's $ACADVER variable carries the version code, AC1009 for R12 and AC1015 for
    // 2000. The group-code layout is matched exactly.
    EXPECT_TRUE(ReadBytes(path("r12.dxf")).contains("$ACADVER\n  1\nAC1009\n"));
    const CliRun r2000 =
        RunCli({"export", start, "--rib-dxf", path("r2000.dxf"), "--dxf-version", "2000"});
    EXPECT_EQ(r2000.status, 0) << r2000.err.toStdString();
    EXPECT_TRUE(ReadBytes(path("r2000.dxf")).contains("$ACADVER\n  1\nAC1015\n"));

    const struct {
        QStringList args;
        QString message;
    } wrong[] = {
        {{"--rib-dxf", path("a.dxf"), "--dxf-version", "R14"},
         "export: --dxf-version 'R14' is not R12 or 2000"},
        {{"--rib-svg", path("a.svg"), "--dxf-version", "R12"},
         "export: --dxf-version needs --rib-dxf"},
        {{"--rib-dxf", path("a.dxf"), "--dxf-version", "R12", "--dxf-version", "2000"},
         "export: --dxf-version is given more than once"},
    };
    // Each wrong use is status 2, and stderr must begin with exactly this line before the usage
    // text.
    for (const auto& c : wrong) {
        const CliRun run = RunCli(QStringList{"export", start} + c.args);
        EXPECT_EQ(run.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("vardelo: " + c.message + "\n")) << run.err.toStdString();
    }
    // No a.dxf or a.svg may exist, so the version checks come before any file is written.
    EXPECT_FALSE(QFile::exists(path("a.dxf")));
    EXPECT_FALSE(QFile::exists(path("a.svg")));
}

// Limits and warnings of the rib, as the design file sets its inputs.
TEST_F(CommandLineTest, RibDepthBeyondItsLimitIsRefusedAndThinRibsAreTold)
{
    // Shared body of the rib designs. Each case appends only its own RibDepth line.
    const QByteArray design = "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=1000\r\n"
                              "Sampling=100\r\n[Parabolar]\r\nFocalPointHeight=300\r\n[Build]\r\n"
                              "SheetThickness=2\r\nOpticalError=0\r\n";
    // RibDepth is set far beyond the 10 m limit, so export must fail with one line naming the
    // design and write no SVG.
    WriteBytes(path("deep.ini"), design + "RibDepth=100000000\r\n");
    const CliRun deep = RunCli({"export", path("deep.ini"), "--rib-svg", path("deep.svg")});
    ExpectOneLineFailure(deep, path("deep.ini"),
                         "The rib depth is too large: it must stay within 10 m.");
    EXPECT_FALSE(QFile::exists(path("deep.svg")));
    // The same design still reports with status 0. The refusal appears as the text of the Build
    // section instead of failing the run.
    const CliRun report = RunCli({"report", path("deep.ini")});
    EXPECT_EQ(report.status, 0);
    EXPECT_TRUE(
        report.out.contains("\nBuild\nThe rib depth is too large: it must stay within 10 m.\n"))
        << report.out.toStdString();

    // RibDepth 2,1 minus SheetThickness 2 leaves the 0,10 mm at the axis that the warning quotes.
    WriteBytes(path("thin.ini"), design + "RibDepth=2,1\r\n");
    const CliRun thin = RunCli(
        {"export", path("thin.ini"), "--rib-dxf", path("thin.dxf"), "--rib-svg", path("thin.svg")});
    EXPECT_EQ(thin.status, 0) << thin.err.toStdString();
    const QString note = ": The rib is too shallow for the beam ticks (0,10 mm at the axis): they "
                         "stand outside the cutting line, on the waste side.\n";
    // A warning leaves the status at 0 but is printed once per written file, each line naming its
    // file, in the order the options were given.
    EXPECT_EQ(thin.err,
              "vardelo: " + path("thin.dxf") + note + "vardelo: " + path("thin.svg") + note);
    EXPECT_TRUE(QFile::exists(path("thin.svg")));
}

// The JSON is written piece by piece; it must stay byte for byte what
// QJsonDocument writes for the same values (keys sorted, numbers, escapes).
TEST_F(CommandLineTest, ReportJsonIsLaidOutAsQJsonDocumentLaysItOut)
{
    // The name holds a quote, a non-ASCII letter, a backslash and a tab, each of which the
    // "design" string must escape as QJsonDocument would.
    const QString odd = path(QString::fromUtf8("q\"é\\x\t.ini"));
    WriteBytes(odd, kMetreDesign + "[Build]\r\nSheetThickness=0,0015\r\nRibDepth=0,1\r\n"
                                   "OpticalError=3\r\n");
    WriteBytes(path("refused.ini"), "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=1000\r\n"
                                    "Sampling=100\r\n[Parabolar]\r\nFocalPointHeight=300\r\n"
                                    "[Build]\r\nRibDepth=100000000\r\n");
    // refused.ini has a rib depth the build numbers refuse, yet its JSON report must still succeed
    // and keep the same layout.
    for (const QString& design : {start, odd, path("refused.ini")}) {
        const CliRun run = RunCli({"report", design, "--json"});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QByteArray ours = run.out.toUtf8();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(ours, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << ours.toStdString();
        // Parsing the output and writing it again with Indented must give back the same bytes, so
        // any difference in key order, number text or escaping fails.
        EXPECT_EQ(document.toJson(QJsonDocument::Indented), ours);
        EXPECT_EQ(document.object()["design"].toString(), design);
    }
}

// Every number is compared with EXPECT_EQ, so the JSON must give the exact double of each stored
// value, not a rounded one.
TEST_F(CommandLineTest, ReportJsonOfTheStartDesign)
{
    const CliRun run = RunCli({"report", start, "--json"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    const QJsonObject o = document.object();
    EXPECT_EQ(o["design"].toString(), start);
    EXPECT_EQ(o["unit"].toString(), "mm");
    // The design's own values are exact; the computed ones are the stored
    // floats: 0,459 m is the float 0.45900002.
    const struct {
        const char* key;
        double value;
    } numbers[] = {
        {"sheetWidth", 1000},
        {"sheetWidthMetres", 1},
        {"spacingGiven", 100},
        {"focalHeight", 300},
        {"focalHeightMetres", 0.3},
        {"spacing", 91.800004},
        {"spacingMetres", 0.091800004},
        {"aperture", 918.00004},
        {"apertureMetres", 0.91800004},
        {"halfWidth", 459.00002},
        {"halfWidthMetres", 0.45900002},
        {"chunkCount", 1},
        {"beamCount", 6},
        {"curveRowCount", 460},
    };
    // isDouble first, so a number written as a string fails clearly instead of reading as 0.
    for (const auto& n : numbers) {
        ASSERT_TRUE(o[n.key].isDouble()) << n.key;
        EXPECT_EQ(o[n.key].toDouble(), n.value) << n.key;
    }
    // true because 100 mm was changed to 91,8 mm to keep the beam count odd.
    EXPECT_EQ(o["spacingAdjusted"], QJsonValue(true));

    const QJsonArray beams = o["beams"].toArray();
    ASSERT_EQ(beams.size(), 6);
    const double x[] = {0, 91.8, 183.6, 275.4, 367.2, 459.0};
    const double y[] = {0, 7.0, 28.1, 63.2, 112.4, 175.6};
    const double angle[] = {0, 8.7, 17.1, 24.7, 31.5, 37.4};
    // The table shows one decimal, hence the 0,05 tolerance. The metre and millimetre fields must
    // agree to 1e-9 after scaling by 1000.
    for (int i = 0; i < 6; ++i) {
        const QJsonObject beam = beams[i].toObject();
        // The stored floats, to the table's precision.
        EXPECT_NEAR(beam["x"].toDouble(), x[i], 0.05) << i;
        EXPECT_NEAR(beam["y"].toDouble(), y[i], 0.05) << i;
        EXPECT_NEAR(beam["angle"].toDouble(), angle[i], 0.05) << i;
        EXPECT_NEAR(beam["xMetres"].toDouble() * 1000, beam["x"].toDouble(), 1e-9) << i;
        EXPECT_NEAR(beam["yMetres"].toDouble() * 1000, beam["y"].toDouble(), 1e-9) << i;
    }
    // An exact 275.4 holds only if the float is written as its shortest round-tripping decimal and
    // not as its full double expansion.
    EXPECT_EQ(beams[3].toObject()["x"].toDouble(), 275.4) << "the shortest decimal of the float";
    EXPECT_EQ(beams[3].toObject()["xMetres"].toDouble(), 0.2754);
}

// The same geometry as the start design in metres: text uses three decimals and the unit m, and
// the JSON sizes are in metres.
TEST_F(CommandLineTest, ReportOfAMetreDesignUsesMetres)
{
    const QString metres = path("metres.ini");
    WriteBytes(metres, kMetreDesign);

    const CliRun text = RunCli({"report", metres});
    EXPECT_EQ(text.status, 0) << text.err.toStdString();
    // The beam 2 row shows 0,092 and 0,007 m, the 91,8 and 7,0 mm of the start design scaled,
    // while the angle stays 8,7°.
    for (const char* line : {"\nUnit:               m\n", "\nSheet width:        1,000 m\n",
                             "\nBeam spacing:       0,092 m (adjusted from 0,100 m for an odd",
                             "\nAperture:           0,918 m\n", "\nHalf width:         0,459 m\n",
                             "\n    2        0,092        0,007          8,7\n"})
        EXPECT_TRUE(text.out.contains(line)) << line << "\n" << text.out.toStdString();

    const CliRun json = RunCli({"report", metres, "--json"});
    EXPECT_EQ(json.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(o["unit"].toString(), "m");
    EXPECT_EQ(o["sheetWidth"].toDouble(), 1.0);
    EXPECT_EQ(o["spacing"].toDouble(), 0.091800004);
    EXPECT_EQ(o["spacingMetres"].toDouble(), 0.091800004);
    EXPECT_EQ(o["spacingGiven"].toDouble(), 0.1);
    EXPECT_EQ(o["aperture"].toDouble(), 0.91800004);
    EXPECT_EQ(o["focalHeight"].toDouble(), 0.3);
    EXPECT_EQ(o["beams"].toArray()[3].toObject()["x"].toDouble(), 0.2754);

    // Half width 0,498 m: four spacings of 0,1 m become five of 0,0996 m,
    // which shows as the 0,100 m given. The text says no more than it shows.
    WriteBytes(metres, "[General]\r\nUnit=1\r\n[Material]\r\nReflectorWidth=1\r\n"
                       "Sampling=0,1\r\n[Parabolar]\r\nFocalPointHeight=1,5\r\n");
    // 0,0996 m rounds to 0,100 at three decimals, so the text shows no change and leaves out
    // "adjusted".
    const CliRun hidden = RunCli({"report", metres});
    EXPECT_TRUE(hidden.out.contains("\nBeam spacing:       0,100 m\n")) << hidden.out.toStdString();
    EXPECT_FALSE(hidden.out.contains("adjusted")) << hidden.out.toStdString();
    const QJsonObject adjusted =
        QJsonDocument::fromJson(RunCli({"report", metres, "--json"}).out.toUtf8()).object();
    // The JSON still records the adjustment and the exact 0,0996 that the text hid.
    EXPECT_EQ(adjusted["spacingAdjusted"], QJsonValue(true));
    EXPECT_EQ(adjusted["spacingMetres"].toDouble(), 0.0996);
}

// Each unusable design must fail the same way, with status 1 and one line naming it, for the text
// report, the JSON report and an export.
TEST_F(CommandLineTest, DesignsThatCannotBeUsedFailWithALineNamingTheFile)
{
    const struct {
        const char* name;
        QByteArray content; // empty: no file
        const char* reason;
    } cases[] = {
        {"missing.ini", "", "no such design file"},
        {"bad-number.ini",
         "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=1.5\r\nSampling=1\r\n"
         "[Parabolar]\r\nFocalPointHeight=1\r\n",
         "'1.5' is not a valid floating point value"},
        {"bad-unit.ini", "[General]\r\nUnit=7\r\n", "its type or unit is unknown"},
        {"php.ini", "[PHP]\r\nengine = On\r\n",
         "is not a Vardelo design: it has no [General] section."},
        {"too-many-beams.ini",
         "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=1000\r\nSampling=0,0001\r\n"
         "[Parabolar]\r\nFocalPointHeight=300\r\n",
         "more than 1000000 beams"},
        {"zero-width.ini",
         "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=0\r\nSampling=100\r\n"
         "[Parabolar]\r\nFocalPointHeight=300\r\n",
         "nothing to calculate"},
        {"negative-width.ini",
         "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=-1000\r\nSampling=100\r\n"
         "[Parabolar]\r\nFocalPointHeight=300\r\n",
         "The reflector width must be above zero"},
    };
    for (const auto& c : cases) {
        const QString design = path(c.name);
        // An empty content means the file is never written, which is how the missing.ini case
        // exists.
        if (!c.content.isEmpty())
            WriteBytes(design, c.content);
        SCOPED_TRACE(c.name);
        ExpectOneLineFailure(RunCli({"report", design}), design, c.reason);
        ExpectOneLineFailure(RunCli({"report", design, "--json"}), design, c.reason);
        ExpectOneLineFailure(RunCli({"export", design, "--beams-csv", path("b.csv")}), design,
                             c.reason);
    }
    // None of the failing exports may have created b.csv.
    EXPECT_FALSE(QFile::exists(path("b.csv")));

    // A folder given as the design is a failure with status 1, not a usage error.
    ExpectOneLineFailure(RunCli({"report", dir.path()}), dir.path(),
                         "not a regular file (a folder)");

    // A short name that also occurs in the reason is still named.
    QDir::setCurrent(dir.path());
    // "e" also occurs inside the reason text, so contains() would pass even without the name. The
    // whole line is compared instead.
    WriteBytes(path("e"), cases[1].content);
    const CliRun shortName = RunCli({"report", "e"});
    EXPECT_EQ(shortName.err, "vardelo: e: '1.5' is not a valid floating point value\n");
    // Moves the working directory back out of the test folder before the folder is removed.
    QDir::setCurrent(QDir::tempPath());
}

// Every failed write has one wording, the window's, naming the file once.
void ExpectNotWritten(const CliRun& run, const QString& file)
{
    // A failed write is a status-1 failure that begins with "The file", names the target once, and
    // then gives a reason after the colon.
    ExpectOneLineFailure(run, file, "could not be written");
    EXPECT_TRUE(run.err.startsWith("vardelo: The file " + file + " could not be written: "))
        << run.err.toStdString();
    // Counting occurrences catches a message that repeats the path, for example once in the
    // wording and again in the reason.
    EXPECT_EQ(run.err.count(file), 1) << run.err.toStdString();
}

TEST_F(CommandLineTest, UnwritableTargetsFailAndTheOtherFilesAreStillWritten)
{
    // The design is written before the folder is made read-only, so it can still be read while
    // outputs into the folder must fail.
    ReadOnlyDir locked;
    const QString design = locked.filePath("start.ini");
    WriteBytes(design, kStartDesignFile);
    WriteBytes(locked.filePath("old.csv"), "old");
    ASSERT_TRUE(locked.makeReadOnly());

    const QString beams = locked.filePath("old.csv");
    const CliRun run = RunCli({"export", design, "--beams-csv", beams});
    ExpectNotWritten(run, beams);
    // The refused write leaves the existing file with its old bytes.
    EXPECT_EQ(ReadBytes(beams), "old");

    // Every output option must report the same wording. Each uses the same name "out", which must
    // not exist after the run.
    for (const char* option :
         {"--plot-jpeg", "--rib-dxf", "--rib-svg", "--build-sheet-pdf", "--beam-marks-csv"}) {
        SCOPED_TRACE(option);
        const QString file = locked.filePath("out");
        ExpectNotWritten(RunCli({"export", design, option, file}), file);
        EXPECT_FALSE(QFile::exists(file));
    }

    // A directory where the file should go.
    ExpectNotWritten(RunCli({"export", design, "--curve-csv", dir.path()}), dir.path());

    // Written by the dropped user id, so into a directory open to everyone.
    QTemporaryDir open;
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));
    const QString curve = open.filePath("curve.csv");
    // One failing target does not stop the others: curve.csv is written in full while the run
    // still ends with status 1 for beams.
    const CliRun mixed = RunCli({"export", design, "--beams-csv", beams, "--curve-csv", curve});
    ExpectNotWritten(mixed, beams);
    EXPECT_TRUE(ReadBytes(curve).startsWith("X;Y;Angle\r\n0,0;0,0;0,0\r\n"));
}

TEST_F(CommandLineTest, OutputThatCannotBeWrittenIsAFailure)
{
    // /dev/full rejects every write, so output that looks finished still has to be caught when it
    // is flushed. The test is skipped where the device cannot be opened.
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    for (const QStringList& args : {QStringList{"report", start}, QStringList{"--version"}}) {
        QTextStream out(&full);
        QString errText;
        QTextStream err(&errText);
        // Both a long report and the short version line must end with status 1 and the one message
        // about standard output on stderr.
        EXPECT_EQ(RunCommandLine(QStringList{"vardelo"} + args, out, err), 1);
        EXPECT_EQ(errText, "vardelo: The standard output could not be written.\n");
    }
}

} // namespace
