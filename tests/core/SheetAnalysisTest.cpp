#include "SheetAnalysis.h"

#include "DesignFile.h"
#include "NumText.h"
#include "Parabola.h"
#include "StartDesign.h"
#include "TableCsv.h"
#include "TestFiles.h"
#include "WorkshopData.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

namespace {

DesignInput designInput(const char* spacing, Unit unit = Unit::Millimetres)
{
    DesignInput input;
    input.sheetWidth = unit == Unit::Metres ? 1.0 : 1000.0;
    input.focalHeightText = unit == Unit::Metres ? QStringLiteral("0,3") : QStringLiteral("300,00");
    input.beamSpacingText = QString::fromLatin1(spacing);
    input.unit = unit;
    return input;
}

TEST(SheetAnalysis, BentSheetOfTheDesignsBeams)
{
    const DesignResult start = StartDesign();
    const BentSheetInput in = BentSheetInputOf(start);
    EXPECT_EQ(in.focalHeight, double(start.focalHeight));
    EXPECT_EQ(in.sheetWidth, double(start.sheetWidth));
    ASSERT_EQ(in.beamX.size(), start.beamRows.size());
    EXPECT_EQ(in.beamX.back(), double(start.beamRows.back().x));

    const SheetAnalysis sheet = AnalyseBentSheet(start);
    ASSERT_TRUE(sheet.solved()) << sheet.sheet.message.toStdString();
    // The start design's beams every 91,8 mm: about a tenth of a millimetre
    // in the outer span, which flattens towards the free edge.
    EXPECT_GT(sheet.sheet.maxDeviation, 0.05e-3);
    EXPECT_LT(sheet.sheet.maxDeviation, 0.2e-3);
    EXPECT_GT(sheet.sheet.maxDeviationX, start.beamRows[start.beamRows.size() - 2].x);
    EXPECT_EQ(sheet.sheet.maxDeviation, SolveBentSheet(in).maxDeviation);

    // No spacing, no beams: the model says it does not apply.
    const SheetAnalysis none = AnalyseBentSheet(CalculateDesign(designInput("0")));
    EXPECT_EQ(none.sheet.status, BentSheetResult::Status::NoBeams);
    EXPECT_TRUE(none.sheet.message.contains("does not apply")) << none.sheet.message.toStdString();
}

TEST(SheetAnalysis, OpticsTraceBothSurfacesAndAdviseTheSpacing)
{
    const DesignInput input = designInput("100,00");
    const DesignResult start = CalculateDesign(input);
    const SheetAnalysis sheet = AnalyseBentSheet(start);
    OpticsRequest request;
    const OpticsAnalysis a = AnalyseOptics(input, start, &sheet, request);
    ASSERT_EQ(a.status, OpticsAnalysis::Status::Done) << a.message.toStdString();

    // The default tube: the Build tab's smallest receiver diameter, rounded
    // up to a whole millimetre.
    WorkshopData workshop;
    ASSERT_TRUE(ComputeWorkshopData(WorkshopInputOf(start, 0, 0.05, 0), &workshop));
    EXPECT_TRUE(a.tubeIsDefault);
    EXPECT_EQ(a.smallestDiameter, workshop.receiverDiameter);
    EXPECT_EQ(a.tubeDiameter, DefaultTubeDiameter(workshop));
    EXPECT_EQ(a.tubeDiameter, 0.005); // 4,42 mm rounded up
    EXPECT_NEAR(a.edgeX, double(Parabola(0.3).xAtArcLength(0.5L)), 1e-6);

    // The same numbers as the traces themselves, on the sheet's own edge.
    RayTraceOptions options;
    options.tubeDiameter = a.tubeDiameter;
    ASSERT_TRUE(a.idealTraced);
    ASSERT_TRUE(a.bentTraced);
    const RayTraceResult ideal = TraceIdealTrough(start.focalHeight, a.edgeX, options);
    EXPECT_EQ(a.ideal.intercept, ideal.intercept);
    EXPECT_EQ(a.ideal.rays, ideal.rays);
    const RayTraceResult bent = TraceSheetProfile(start.focalHeight, sheet.sheet.profile, options);
    EXPECT_EQ(a.bent.intercept, bent.intercept);
    EXPECT_EQ(a.bent.diameter95, bent.diameter95);
    EXPECT_TRUE(a.ideal.precisionReached);
    EXPECT_LE(a.ideal.interceptHalfWidth, 0.001);
    EXPECT_LE(a.bent.interceptHalfWidth, 0.001);
    // The bent sheet does no better than the parabola beyond noise.
    EXPECT_LE(a.bent.intercept, a.ideal.intercept + a.ideal.interceptHalfWidth);

    // The advice meets the target on a full trace, and its layout is one
    // the design's rule makes.
    ASSERT_TRUE(a.advised);
    ASSERT_EQ(a.advice.status, SpacingAdvice::Status::Found) << a.advice.message.toStdString();
    EXPECT_GE(a.advice.trace.intercept, 0.95);
    std::vector<double> beams;
    double used = 0;
    ASSERT_TRUE(BeamLayoutForSpacing(input, a.advice.spacing, &beams, &used));
    EXPECT_EQ(beams, a.advice.beamX);

    // Deterministic: a second run, solving the sheet itself, gives the same.
    const OpticsAnalysis again = AnalyseOptics(input, start, nullptr, request);
    EXPECT_EQ(again.ideal.intercept, a.ideal.intercept);
    EXPECT_EQ(again.bent.intercept, a.bent.intercept);
    EXPECT_EQ(again.bent.curve.size(), a.bent.curve.size());
    EXPECT_EQ(again.advice.spacing, a.advice.spacing);
    EXPECT_EQ(again.advice.trace.intercept, a.advice.trace.intercept);
}

TEST(SheetAnalysis, OpticsRequestsAndRefusals)
{
    const DesignInput input = designInput("100,00");
    const DesignResult start = CalculateDesign(input);

    // The ideal parabola alone: no sheet, no advice; a chosen tube and a
    // fixed number of rays.
    OpticsRequest ideal;
    ideal.surfaces = OpticsSurfaces::Ideal;
    ideal.tubeDiameter = 0.004;
    ideal.rays = 20000;
    const OpticsAnalysis a = AnalyseOptics(input, start, nullptr, ideal);
    ASSERT_EQ(a.status, OpticsAnalysis::Status::Done) << a.message.toStdString();
    EXPECT_TRUE(a.idealTraced);
    EXPECT_FALSE(a.bentTraced);
    EXPECT_FALSE(a.advised);
    EXPECT_FALSE(a.tubeIsDefault);
    EXPECT_EQ(a.ideal.tubeDiameter, 0.004);
    EXPECT_EQ(a.ideal.rays, 20480); // whole blocks of 4096
    EXPECT_LT(a.ideal.intercept, 1.0);
    EXPECT_GT(a.ideal.intercept, 0.5);

    // Without beams the bent sheet says why; the parabola is still traced.
    const DesignInput noBeams = designInput("0");
    OpticsRequest quick;
    quick.rays = 4096;
    quick.advise = false;
    const OpticsAnalysis b = AnalyseOptics(noBeams, CalculateDesign(noBeams), nullptr, quick);
    ASSERT_EQ(b.status, OpticsAnalysis::Status::Done) << b.message.toStdString();
    EXPECT_TRUE(b.idealTraced);
    EXPECT_FALSE(b.bentTraced);
    EXPECT_TRUE(b.bentMessage.contains("does not apply")) << b.bentMessage.toStdString();

    // A tube no parabola can fill: the advisor does not search in vain.
    OpticsRequest tiny;
    tiny.tubeDiameter = 0.001;
    tiny.rays = 4096;
    const OpticsAnalysis c = AnalyseOptics(input, start, nullptr, tiny);
    ASSERT_EQ(c.status, OpticsAnalysis::Status::Done);
    ASSERT_TRUE(c.advised);
    EXPECT_EQ(c.advice.status, SpacingAdvice::Status::NotFound);
    EXPECT_TRUE(c.advice.message.contains("ideal parabola")) << c.advice.message.toStdString();

    const struct {
        OpticsRequest request;
        const char* message;
    } refusals[] = {
        {[] {
             OpticsRequest r;
             r.tubeDiameter = 0.0;
             return r;
         }(),
         "tube diameter must be above zero"},
        {[] {
             OpticsRequest r;
             r.tubeDiameter = 0.7;
             return r;
         }(),
         "tube is too large"},
        {[] {
             OpticsRequest r;
             r.target = 1.0;
             return r;
         }(),
         "target share"},
        {[] {
             OpticsRequest r;
             r.opticalErrorMrad = -1;
             return r;
         }(),
         "optical error cannot be negative"},
    };
    for (const auto& refusal : refusals) {
        const OpticsAnalysis r = AnalyseOptics(input, start, nullptr, refusal.request);
        EXPECT_EQ(r.status, OpticsAnalysis::Status::Refused) << refusal.message;
        EXPECT_TRUE(r.message.contains(refusal.message)) << r.message.toStdString();
    }

    // Cancelled before it starts: nothing traced.
    std::atomic<bool> cancel{true};
    RayTraceControl control;
    control.cancel = &cancel;
    EXPECT_EQ(AnalyseOptics(input, start, nullptr, OpticsRequest(), &control).status,
              OpticsAnalysis::Status::Cancelled);
}

// The window shows one progress bar over the whole analysis and may stop it
// at any point.
TEST(SheetAnalysis, OpticsProgressRisesToOneAndCancelStopsIt)
{
    const DesignInput input = designInput("100,00");
    const DesignResult start = CalculateDesign(input);
    OpticsRequest request;
    request.rays = 8192;
    std::vector<double> seen;
    RayTraceControl control;
    control.progress = [&seen](double value) { seen.push_back(value); };
    const OpticsAnalysis a = AnalyseOptics(input, start, nullptr, request, &control);
    ASSERT_EQ(a.status, OpticsAnalysis::Status::Done);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_GE(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]) << i;

    // Stopped once a third is done: cancelled, whichever stage it was in.
    std::atomic<bool> cancel{false};
    control.cancel = &cancel;
    control.progress = [&cancel](double value) {
        if (value > 0.3)
            cancel = true;
    };
    EXPECT_EQ(AnalyseOptics(input, start, nullptr, request, &control).status,
              OpticsAnalysis::Status::Cancelled);
}

TEST(SheetAnalysis, RequestOfADesignFile)
{
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        std::optional<double> tube;
        double opticalError;
    } cases[] = {
        {kStartDesignFile, std::nullopt, 0.0},
        {kStartDesignFile + "[Build]\r\nOpticalError=2,5\r\nTubeDiameter=25\r\n", 0.025, 2.5},
        {"[General]\r\nUnit=1\r\n[Material]\r\nReflectorWidth=1\r\nSampling=0,1\r\n"
         "[Parabolar]\r\nFocalPointHeight=0,3\r\n[Build]\r\nTubeDiameter=0,03\r\n",
         0.03, 0.0},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath("design.ini");
        WriteBytes(path, c.bytes);
        const DesignFileRead read = ReadDesignFile(path);
        ASSERT_EQ(read.status, DesignFileRead::Status::Read) << read.message.toStdString();
        const OpticsRequest request = OpticsRequestOf(read);
        EXPECT_EQ(request.tubeDiameter.has_value(), c.tube.has_value());
        if (c.tube) {
            EXPECT_NEAR(*request.tubeDiameter, *c.tube, 1e-15);
        }
        EXPECT_EQ(request.opticalErrorMrad, c.opticalError);
    }
}

// Splits a CSV line at the semicolons and reads each cell's decimal comma.
std::vector<double> cells(const QByteArray& line)
{
    std::vector<double> values;
    for (const QByteArray& cell : line.split(';'))
        values.push_back(ParseNumber(QString::fromLatin1(cell)).value_or(NAN));
    return values;
}

TEST(SheetAnalysis, BentSheetCsvInBothUnits)
{
    const DesignResult start = StartDesign();
    const SheetAnalysis sheet = AnalyseBentSheet(start);
    ASSERT_TRUE(sheet.solved());
    const BentSheetResult& s = sheet.sheet;
    const double f = start.focalHeight;

    for (Unit unit : {Unit::Millimetres, Unit::Metres}) {
        const double scale = unit == Unit::Metres ? 1.0 : 1000.0;
        const QByteArray bytes = BentSheetCsv(s, f, unit);
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        QList<QByteArray> lines = bytes.chopped(2).split('\n');
        for (QByteArray& line : lines) {
            ASSERT_TRUE(line.endsWith('\r') || &line == &lines.back());
            if (line.endsWith('\r'))
                line.chop(1);
        }
        ASSERT_EQ(lines.size(), qsizetype(s.profile.half.size()) + 1);
        EXPECT_EQ(lines.front(), "X;Y;Parabola Y;Deviation;Slope Error (mrad)");
        for (qsizetype i = 1; i < lines.size(); ++i)
            EXPECT_FALSE(lines[i].contains('.')) << lines[i].toStdString();
        // The point of the largest deviation reads back within the last decimal.
        size_t worst = 0;
        for (size_t i = 0; i < s.deviation.size(); ++i)
            if (std::fabs(s.deviation[i]) > std::fabs(s.deviation[worst]))
                worst = i;
        const std::vector<double> row = cells(lines[qsizetype(worst) + 1]);
        ASSERT_EQ(row.size(), 5u);
        const double lsb = unit == Unit::Metres ? 1e-6 : 1e-3; // of x and y, in the unit
        const ProfilePoint& p = s.profile.half[worst];
        EXPECT_NEAR(row[0], double(p.x) * scale, lsb / 2 + 1e-12);
        EXPECT_NEAR(row[1], double(p.y) * scale, lsb / 2 + 1e-12);
        EXPECT_NEAR(row[2], double(p.x * p.x / (4 * f)) * scale, lsb / 2 + 1e-12);
        EXPECT_NEAR(row[3], s.deviation[worst] * scale, lsb / 20 + 1e-12);
        EXPECT_NEAR(std::fabs(row[3]), s.maxDeviation * scale, lsb / 20 + 1e-12);
        EXPECT_NEAR(row[4], s.slopeError[worst] * 1000.0, 5e-5);
        // The last line is the sheet's edge, on the parabola.
        const std::vector<double> edge = cells(lines.back());
        EXPECT_NEAR(edge[0], double(s.edgeX) * scale, lsb);
        EXPECT_NEAR(edge[1], edge[2], lsb);

        // The file holds the same bytes.
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.csv");
        QString error;
        ASSERT_TRUE(WriteBentSheetCsv(path, s, f, unit, &error)) << error.toStdString();
        EXPECT_EQ(ReadBytes(path), bytes);
    }

    // A sheet the model does not apply to: the header alone, and no file.
    const SheetAnalysis none = AnalyseBentSheet(CalculateDesign(designInput("0")));
    EXPECT_EQ(BentSheetCsv(none.sheet, f, Unit::Millimetres),
              "X;Y;Parabola Y;Deviation;Slope Error (mrad)\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("none.csv");
    QString error;
    EXPECT_FALSE(WriteBentSheetCsv(path, none.sheet, f, Unit::Millimetres, &error));
    EXPECT_TRUE(error.contains("does not apply")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
