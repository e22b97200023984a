/*
 * Checks the text report built by DesignReportText against the number texts that the tables and
 * the workshop export use. Each case turns one set of typed values into a design file as read and
 * a design as calculated. It then computes workshop data with WorkshopInputOf and
 * ComputeWorkshopData and points a DesignReportInput at all three. The report is split into lines,
 * and its beam and build tables are compared cell for cell. The second test builds the same report
 * from beams made while it is written and from analyses handed over by callbacks. It requires text
 * and JSON identical to the report built from kept beams and given analyses.
 */
#include "DesignReport.h"

#include "NumText.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// One design as typed. The spacing and focal height are texts with a decimal comma, parsed both by
// readOf and by CalculateDesign. The sheet width is already a number in the case's unit.
struct ReportCase {
    const char* name;
    Unit unit;
    double sheet;
    const char* spacing;
    const char* focal;
    // These are in metres whatever the case's unit, as they go to WorkshopInputOf.
    double thickness, ribDepth; // metres
};

// The design file of a case as read, and the design calculated from it.
DesignFileRead readOf(const ReportCase& c)
{
    DesignFileRead read;
    read.status = DesignFileRead::Status::Read;
    read.data.unit = c.unit;
    read.sheetWidth = c.sheet;
    // ParseNumber's result is dereferenced without a check, so every case's texts must be numbers
    // it accepts.
    read.beamSpacing = *ParseNumber(QString::fromLatin1(c.spacing));
    read.focalHeight = *ParseNumber(QString::fromLatin1(c.focal));
    return read;
}

DesignResult resultOf(const ReportCase& c)
{
    DesignInput input;
    input.unit = c.unit;
    input.sheetWidth = c.sheet;
    // The texts go in rather than parsed numbers, so CalculateDesign parses them itself.
    input.beamSpacingText = QString::fromLatin1(c.spacing);
    input.focalHeightText = QString::fromLatin1(c.focal);
    return CalculateDesign(input);
}

// The report's rows are made in a buffer, not with the number texts of the
// tables; they must read exactly as those texts, padded as QString::arg pads.
TEST(DesignReport, RowsReadAsTheTablesNumberTexts)
{
    // Both units appear, and the last case has zero thickness. Each case must give more than four
    // beam rows, as asserted below.
    const ReportCase cases[] = {
        {"start", Unit::Millimetres, 1000.0, "100", "300", 0.002, 0.05},
        {"metres", Unit::Metres, 4.2, "0,37", "1,5", 0.0015, 0.1},
        {"many beams in mm", Unit::Millimetres, 3000.0, "0,7", "400", 0.001, 0.03},
        {"many beams in m", Unit::Metres, 9.0, "0,0031", "2,5", 0.0, 0.05},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignFileRead read = readOf(c);
        const DesignResult result = resultOf(c);
        ASSERT_EQ(result.status, DesignResult::Status::Done);
        WorkshopData workshop;
        ASSERT_TRUE(
            ComputeWorkshopData(WorkshopInputOf(result, c.thickness, c.ribDepth, 1.0), &workshop));
        DesignReportInput report;
        report.path = QStringLiteral("design.ini");
        report.read = &read;
        report.result = &result;
        report.workshop = &workshop;
        const QStringList lines = DesignReportText(report).split(QLatin1Char('\n'));

        // The beam table follows the header and its blank line.
        qsizetype beamTable = 0;
        // Skips the header down to the line that starts with " Beam ". The first beam row is the
        // line right after it.
        while (beamTable < lines.size() && !lines[beamTable].startsWith(QStringLiteral(" Beam ")))
            ++beamTable;
        ASSERT_LT(beamTable, lines.size());
        // More than four rows, so the comparison is not left to a handful of lines.
        ASSERT_GT(result.beamRows.size(), 4u);
        for (size_t i = 0; i < result.beamRows.size(); ++i) {
            const TableRow& row = result.beamRows[i];
            // A positive width makes arg right-align. Beam 1 reads "    1", then x, y and angle
            // follow, each right-aligned in 12 characters, with single spaces between the four
            // fields.
            const QString expected = QStringLiteral("%1 %2 %3 %4")
                                         .arg(int(i + 1), 5)
                                         .arg(TableLengthText(row.x, c.unit), 12)
                                         .arg(TableLengthText(row.y, c.unit), 12)
                                         .arg(AngleText(row.angle), 12);
            ASSERT_EQ(lines[beamTable + 1 + qsizetype(i)], expected) << "beam " << i;
        }
        const std::vector<QStringList> rows = WorkshopBeamTexts(workshop, c.unit);
        // The build table fills the lines just before the empty last element that split leaves
        // after the final line end. With 10 rows and 60 elements, it is elements 49 to 58.
        const qsizetype buildTable = lines.size() - 1 - qsizetype(rows.size());
        // Every column's name stands apart from its neighbours.
        EXPECT_TRUE(lines[buildTable - 1].contains(QStringLiteral(" Rib height at tick [")))
            << lines[buildTable - 1].toStdString();
        for (size_t i = 0; i < rows.size(); ++i) {
            QString expected;
            for (const QString& cell : rows[i])
                expected += QStringLiteral("%1").arg(cell, 22);
            ASSERT_EQ(lines[buildTable + qsizetype(i)], expected) << "build row " << i;
        }
        EXPECT_EQ(lines.back(), QString()) << "the report ends with a line end";
    }
}

// A report of a million beams makes each beam's build numbers as it writes
// them and waits for the bent sheet and the light where they are due; it
// must read byte for byte as the report of kept numbers and given analyses.
TEST(DesignReport, BeamsMadeWhenReadAndAwaitedAnalysesReadAsGiven)
{
    // Cases in both units, with thicknesses from zero to a tenth of a millimetre.
    const ReportCase cases[] = {
        {"start", Unit::Millimetres, 1000.0, "91,8", "300", 0.0, 0.05},
        {"metres", Unit::Metres, 4.2, "0,37", "1,5", 0.0015, 0.1},
        {"thin sheet, many beams", Unit::Millimetres, 3000.0, "7", "400", 0.0001, 0.03},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignFileRead read = readOf(c);
        const DesignResult result = resultOf(c);
        ASSERT_EQ(result.status, DesignResult::Status::Done);
        const WorkshopInput input = WorkshopInputOf(result, c.thickness, c.ribDepth, 1.0);
        WorkshopData kept, made;
        ASSERT_TRUE(ComputeWorkshopData(input, &kept));
        // MadeWhenRead leaves beams empty. WorkshopBeamCount must still report the count that the
        // kept computation stored.
        ASSERT_TRUE(ComputeWorkshopData(input, &made, nullptr, WorkshopBeams::MadeWhenRead));
        EXPECT_TRUE(made.beams.empty());
        ASSERT_EQ(WorkshopBeamCount(made), kept.beams.size());
        const SheetAnalysis sheet = AnalyseBentSheet(result);
        ASSERT_TRUE(sheet.solved());
        OpticsAnalysis optics;
        // An optics analysis that holds only a message. The report must carry it the same way
        // whether it is given or awaited.
        optics.message = QStringLiteral("The tube is too small.");

        DesignReportInput given;
        given.path = QStringLiteral("design.ini");
        given.read = &read;
        given.result = &result;
        given.workshop = &kept;
        given.sheet = &sheet;
        given.optics = &optics;
        // A copy of the given input that differs only in where the beams and the two analyses come
        // from.
        DesignReportInput awaited = given;
        awaited.workshop = &made;
        awaited.sheet = nullptr;
        awaited.optics = nullptr;
        int sheetCalls = 0, opticsCalls = 0;
        // The comma operator counts the call, then hands back the same analysis the given report
        // holds.
        awaited.awaitSheet = [&] { return ++sheetCalls, &sheet; };
        awaited.awaitOptics = [&] { return ++opticsCalls, &optics; };
        EXPECT_EQ(DesignReportText(awaited), DesignReportText(given));
        EXPECT_EQ(DesignReportJson(awaited), DesignReportJson(given));
        // Two report calls ran on the awaited input, so each asked once for the bent sheet and
        // once for the optics.
        EXPECT_EQ(sheetCalls, 2);
        EXPECT_EQ(opticsCalls, 2);
    }
}

} // namespace
