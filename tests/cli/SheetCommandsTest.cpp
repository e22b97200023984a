// The bent sheet and the light on the tube on the command line: `report`,
// `optics` and `export --sheet-shape-csv`, checked against the core's numbers.
#include "CliRun.h"

#include "DesignFile.h"
#include "NumText.h"
#include "SheetAnalysis.h"
#include "StartDesign.h"
#include "TableCsv.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The tests use start, path() and files() from StartDesignFolder; files() is compared with
// {"start.ini"} to show that a refused command wrote nothing into the folder.
class SheetCommandsTest : public StartDesignFolder {
protected:
    // Parses a run's standard output as JSON. A parse error is a non-fatal expectation that prints
    // the raw output; the empty object then returned makes every later lookup read as empty, so
    // one test reports all of its mismatches.
    QJsonObject json(const CliRun& run)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        return document.object();
    }
};

// The core-side input for AnalyseOptics, so its results can be set against what the CLI reads from
// the start design; the numbers are text with a decimal comma, as in the design file's own
// Sampling=100,00.
DesignInput startInput()
{
    DesignInput input;
    input.sheetWidth = 1000.0;
    input.focalHeightText = QStringLiteral("300,00");
    input.beamSpacingText = QStringLiteral("100,00");
    input.unit = Unit::Millimetres;
    return input;
}

// The core analyses run first, and the report must match them with exact double equality, so the
// JSON has to carry full precision rather than rounded display text.
TEST_F(SheetCommandsTest, ReportCarriesTheBentSheetAndTheLightOnTheTube)
{
    const DesignResult design = StartDesign();
    const SheetAnalysis sheet = AnalyseBentSheet(design);
    ASSERT_TRUE(sheet.solved());
    // The solved sheet is handed to the optics analysis here; the optics command test calls it
    // with nullptr instead.
    const OpticsAnalysis optics = AnalyseOptics(startInput(), design, &sheet, OpticsRequest());
    ASSERT_EQ(optics.status, OpticsAnalysis::Status::Done);

    const CliRun run = RunCli({"report", start, "--json", "--shape"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject report = json(run);
    const QJsonObject bent = report["bentSheet"].toObject();
    EXPECT_EQ(bent["status"].toString(), "solved");
    EXPECT_EQ(bent["maxDeviationMetres"].toDouble(), sheet.sheet.maxDeviation);
    // The plain field is in the display unit, millimetres; the tolerance allows for rounding in
    // the factor of 1000.
    EXPECT_NEAR(bent["maxDeviation"].toDouble(), sheet.sheet.maxDeviation * 1000, 1e-12);
    EXPECT_EQ(bent["maxDeviationXMetres"].toDouble(), sheet.sheet.maxDeviationX);
    EXPECT_EQ(bent["maxSlopeErrorMrad"].toDouble(), sheet.sheet.maxSlopeErrorMrad);
    EXPECT_EQ(bent["rmsSlopeErrorMrad"].toDouble(), sheet.sheet.rmsSlopeErrorMrad);
    const QJsonArray shape = bent["shape"].toArray();
    // One JSON point for each point of the half profile, and pointCount must agree with the array.
    ASSERT_EQ(shape.size(), qsizetype(sheet.sheet.profile.half.size()));
    ASSERT_EQ(bent["pointCount"].toInt(), shape.size());
    // Samples the first, middle and last points: with 101 points, indices 0, 50 and 100.
    for (qsizetype i : {qsizetype(0), shape.size() / 2, shape.size() - 1}) {
        const QJsonObject point = shape[i].toObject();
        const ProfilePoint& p = sheet.sheet.profile.half[size_t(i)];
        EXPECT_EQ(point["xMetres"].toDouble(), double(p.x));
        EXPECT_EQ(point["yMetres"].toDouble(), double(p.y));
        EXPECT_EQ(point["deviationMetres"].toDouble(), sheet.sheet.deviation[size_t(i)]);
        // The slope error is held in radians and reported in mrad, hence the factor of 1000.
        EXPECT_EQ(point["slopeErrorMrad"].toDouble(), sheet.sheet.slopeError[size_t(i)] * 1000);
    }

    const QJsonObject light = report["optics"].toObject();
    EXPECT_EQ(light["status"].toString(), "done");
    EXPECT_EQ(light["tubeDiameterMetres"].toDouble(), optics.tubeDiameter);
    EXPECT_TRUE(light["tubeIsDefault"].toBool());
    EXPECT_EQ(light["ideal"]["intercept"].toDouble(), optics.ideal.intercept);
    EXPECT_EQ(light["bent"]["intercept"].toDouble(), optics.bent.intercept);
    EXPECT_EQ(light["bent"]["rays"].toInteger(), optics.bent.rays);
    EXPECT_EQ(light["bent"]["diameter95Metres"].toDouble(), optics.bent.diameter95);
    // The intercept is a fraction, so 0.001 bounds the half width at 0.1 percentage points.
    EXPECT_LE(light["bent"]["interceptHalfWidth"].toDouble(), 0.001);
    EXPECT_EQ(light["bent"]["curve"].toArray().size(), qsizetype(optics.bent.curve.size()));
    EXPECT_EQ(light["advice"]["status"].toString(), "found");
    EXPECT_EQ(light["advice"]["spacingMetres"].toDouble(), optics.advice.spacing);
    // The advised spacing must reach an intercept of at least 0.95.
    EXPECT_GE(light["advice"]["intercept"].toDouble(), 0.95);
    EXPECT_EQ(light["adviceText"].toString(),
              SpacingAdviceText(optics, design.beamSpacing, Unit::Millimetres));

    // The same numbers on every run; without --shape no points.
    EXPECT_EQ(RunCli({"report", start, "--json", "--shape"}).out, run.out);
    // Without --shape the key is absent altogether, not an empty array.
    EXPECT_FALSE(
        json(RunCli({"report", start, "--json"}))["bentSheet"].toObject().contains("shape"));

    // The text gives the same numbers with the decimal comma.
    const CliRun text = RunCli({"report", start});
    ASSERT_EQ(text.status, 0);
    // A line ending in a space, like the intercept with its "±", is matched only up to the space;
    // each other line must end with a newline.
    for (const QString& line :
         {QStringLiteral("Largest distance from parabola:   %1 mm")
              .arg(FormatFixed(sheet.sheet.maxDeviation * 1000.0L, 3)),
          QStringLiteral("Intercept, bent sheet:            %1 ± ")
              .arg(FormatFixed(optics.bent.intercept * 100.0L, 2)),
          QStringLiteral("Beam spacing:                     ") +
              SpacingAdviceText(optics, design.beamSpacing, Unit::Millimetres)})
        EXPECT_TRUE(text.out.contains(line + (line.endsWith(' ') ? "" : "\n")))
            << line.toStdString() << "\n"
            << text.out.toStdString();

    // Without beams the model's own status line stands in the report.
    const QString noBeams = path("nobeams.ini");
    // Setting Sampling to 0 leaves the design without beams, so there is no bent sheet to solve.
    WriteBytes(noBeams, QByteArray(kStartDesignFile).replace("Sampling=100,00", "Sampling=0"));
    const CliRun none = RunCli({"report", noBeams, "--json"});
    ASSERT_EQ(none.status, 0) << none.err.toStdString();
    const QJsonObject noSheet = json(none)["bentSheet"].toObject();
    // The model's own status and message are passed through, not replaced by a failure.
    EXPECT_EQ(noSheet["status"].toString(), "noBeams");
    EXPECT_TRUE(noSheet["message"].toString().contains("does not apply"));
    // The text report still prints the Bent sheet heading when there are no beams.
    EXPECT_TRUE(RunCli({"report", noBeams}).out.contains("Bent sheet:"));
}

TEST_F(SheetCommandsTest, OpticsCommandTakesTheTubeTheSurfaceTheTargetAndTheRays)
{
    // Options given as text: a 7,5 mm tube with a decimal comma, a 90 % target and 10000 rays.
    const CliRun run =
        RunCli({"optics", start, "--json", "--tube", "7,5", "--target", "90", "--rays", "10000"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject light = json(run)["optics"].toObject();
    // The diameter is reported in metres and in millimetres, and the percentage target as the
    // fraction 0.9.
    EXPECT_EQ(light["tubeDiameterMetres"].toDouble(), 0.0075);
    EXPECT_EQ(light["tubeDiameter"].toDouble(), 7.5);
    EXPECT_FALSE(light["tubeIsDefault"].toBool());
    EXPECT_EQ(light["target"].toDouble(), 0.9);
    // 10000 rays take 10000 / 4096 ≈ 2.44 blocks, rounded up to 3, so 3 × 4096 = 12288 are traced.
    EXPECT_EQ(light["ideal"]["rays"].toInteger(), 12288); // whole blocks of 4096
    EXPECT_EQ(light["bent"]["rays"].toInteger(), 12288);
    EXPECT_TRUE(light.contains("advice"));
    // The same request through the core.
    OpticsRequest request;
    request.tubeDiameter = 0.0075;
    request.target = 0.9;
    request.rays = 10000;
    // The CLI must give the same results as this direct core call with the same request.
    const OpticsAnalysis core = AnalyseOptics(startInput(), StartDesign(), nullptr, request);
    EXPECT_EQ(light["bent"]["intercept"].toDouble(), core.bent.intercept);
    EXPECT_EQ(light["advice"]["spacingMetres"].toDouble(), core.advice.spacing);

    // The parabola alone: no bent sheet, no advice; a point for the decimal.
    const QJsonObject ideal =
        json(RunCli({"optics", start, "--json", "--surface", "ideal", "--tube", "3.5"}));
    EXPECT_EQ(ideal["optics"]["tubeDiameterMetres"].toDouble(), 0.0035);
    EXPECT_TRUE(ideal["optics"].toObject().contains("ideal"));
    EXPECT_FALSE(ideal["optics"].toObject().contains("bent"));
    EXPECT_FALSE(ideal["optics"].toObject().contains("advice"));
    // Asking for the ideal surface alone leaves out the bentSheet section at top level too.
    EXPECT_FALSE(ideal.contains("bentSheet"));

    // The design's own tube and optical error.
    const QString tubeDesign = path("tube.ini");
    // An appended Build section supplies the design's own optical error of 1,5 mrad and tube of 9
    // mm; no --tube is given, so these must be used.
    WriteBytes(tubeDesign, kStartDesignFile + "[Build]\r\nOpticalError=1,5\r\nTubeDiameter=9\r\n");
    const CliRun own = RunCli({"optics", tubeDesign, "--surface", "bent", "--rays", "4096"});
    ASSERT_EQ(own.status, 0) << own.err.toStdString();
    EXPECT_TRUE(own.out.contains("\nTube diameter:                    9,00 mm\n"))
        << own.out.toStdString();
    // With --surface bent, the ideal parabola part of the text is left out.
    EXPECT_FALSE(own.out.contains("ideal parabola"));
    EXPECT_TRUE(own.out.contains("Intercept against tube diameter, bent sheet\n"));
    const QJsonObject ownJson =
        json(RunCli({"optics", tubeDesign, "--json", "--surface", "bent", "--rays", "4096"}));
    EXPECT_EQ(ownJson["optics"]["opticalErrorMrad"].toDouble(), 1.5);
    EXPECT_EQ(ownJson["optics"]["tubeDiameterMetres"].toDouble(), 0.009);

    // A tube the trough cannot hold: a failure naming the design.
    const CliRun large = RunCli({"optics", start, "--tube", "700"});
    EXPECT_EQ(large.status, 1);
    EXPECT_TRUE(large.out.isEmpty());
    EXPECT_TRUE(large.err.contains(start)) << large.err.toStdString();
    EXPECT_TRUE(large.err.contains("tube is too large")) << large.err.toStdString();
}

TEST_F(SheetCommandsTest, WrongUsageExitsTwo)
{
    // Each set of arguments with a fragment its error text must contain.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"optics"}, "missing the design file"},
        {{"optics", start, "--tube", "0"}, "--tube '0' is not a diameter above 0 mm"},
        {{"optics", start, "--tube", "wide"}, "--tube 'wide' is not a diameter"},
        {{"optics", start, "--tube", "-3"}, "is not a diameter"},
        {{"optics", start, "--tube", "5", "--tube", "6"}, "--tube is given more than once"},
        {{"optics", start, "--surface", "both"}, "--surface 'both' is not one of ideal, bent"},
        {{"optics", start, "--target", "100"}, "--target '100' is not a percentage"},
        {{"optics", start, "--target", "0"}, "--target '0' is not a percentage"},
        {{"optics", start, "--rays", "0"}, "--rays '0' is not a whole number from 1 to 2147483648"},
        {{"optics", start, "--rays", "1e6"}, "--rays '1e6' is not a whole number"},
        {{"optics", start, "--rays", "2147483649"}, "is not a whole number"},
        {{"optics", start, "--shape"}, "Unknown option 'shape'"},
        {{"optics", start, "--tube"}, "Missing value after '--tube'"},
        {{"report", start, "--shape"}, "report: --shape needs --json"},
        {{"report", start, "--tube", "5"}, "Unknown option 'tube'"},
        {{"export", start, "--sheet-shape-csv", start}, "would replace the design file"},
        {{"export", start, "--curve-csv", path("a.csv"), "--sheet-shape-csv", path("a.csv")},
         "--curve-csv and --sheet-shape-csv name the same file"},
        {{"export", start, "--sheet-shape-csv="}, "--sheet-shape-csv needs a file name"},
    };
    // Every case must exit with 2, print nothing to standard output, name its problem and show the
    // usage.
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args);
        const std::string name = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_TRUE(run.out.isEmpty()) << name;
        EXPECT_TRUE(run.err.contains(c.message)) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Usage: vardelo")) << name;
    }
    // The refused exports wrote nothing, and the start design is unchanged byte for byte, not even
    // by the case that names it as its CSV target.
    EXPECT_EQ(files(), QStringList{"start.ini"});
    EXPECT_EQ(ReadBytes(start), kStartDesignFile);

    const QString help = RunCli({"--help"}).out;
    for (const char* word : {"optics DESIGN.ini", "--tube MM", "--surface ideal|bent",
                             "--target PERCENT", "--rays N", "--shape", "--sheet-shape-csv FILE"})
        EXPECT_TRUE(help.contains(word)) << word;
    // A first argument of optics marks the launch as a command-line run.
    EXPECT_EQ(LaunchKindOf({"vardelo", "optics"}), LaunchKind::CommandLine);
}

TEST_F(SheetCommandsTest, ExportWritesTheBentSheetAsCsv)
{
    const QString csv = path("sheet.csv");
    const CliRun run = RunCli({"export", start, "--sheet-shape-csv", csv});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const DesignResult design = StartDesign();
    const SheetAnalysis sheet = AnalyseBentSheet(design);
    const QByteArray bytes = ReadBytes(csv);
    // The file must be byte-identical to the core's CSV for the same sheet, focal height and unit.
    EXPECT_EQ(bytes, BentSheetCsv(sheet.sheet, design.focalHeight, Unit::Millimetres));
    // Semicolon separators, CRLF line ends and decimal commas, with the first row at the origin.
    EXPECT_TRUE(bytes.startsWith("X;Y;Parabola Y;Deviation;Slope Error (mrad)\r\n0,000;0,000;"));

    // Without beams there is no bent sheet: a one-line failure, no file, and
    // the other files of the command are still written.
    const QString noBeams = path("nobeams.ini");
    // As in the report test, Sampling=0 gives a design without beams.
    WriteBytes(noBeams, QByteArray(kStartDesignFile).replace("Sampling=100,00", "Sampling=0"));
    const QString none = path("none.csv");
    const QString curve = path("curve.csv");
    const CliRun failed =
        RunCli({"export", noBeams, "--sheet-shape-csv", none, "--curve-csv", curve});
    // A single line naming the missing CSV, with no file created, while the curve CSV in the same
    // command is still written.
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.startsWith("vardelo: " + none + ": ")) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains("does not apply"));
    EXPECT_EQ(failed.err.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_TRUE(QFile::exists(curve));
}

} // namespace
