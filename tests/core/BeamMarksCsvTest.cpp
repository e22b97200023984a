#include "TableCsv.h"

#include "TestFiles.h"
#include "WorkshopDesigns.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

WorkshopData dataOf(const WorkshopInput& in)
{
    WorkshopData data;
    QString error;
    EXPECT_TRUE(ComputeWorkshopData(in, &data, &error)) << error.toStdString();
    return data;
}

// The bytes built from the build sheet's own row texts, one cell at a time.
QByteArray rowByRowCsv(const WorkshopData& data, Unit unit)
{
    QByteArray bytes = WorkshopBeamHeaders(unit).join(';').toLatin1() + "\r\n";
    for (const QStringList& row : WorkshopBeamTexts(data, unit))
        bytes += row.join(';').toLatin1() + "\r\n";
    return bytes;
}

// The start design's marks as the build sheet and the report give them.
TEST(BeamMarksCsv, HoldsTheBuildSheetsBeamList)
{
    const WorkshopData data = dataOf(StartWorkshopInput());
    const QByteArray bytes = BeamMarksCsv(data, Unit::Millimetres);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 8) << "header, six beams, nothing after the last line end";
    EXPECT_EQ(lines[0], "Beam;x [mm];y [mm];Mark from centre [mm];Mark from edge [mm];"
                        "Rib height at x [mm];Tick at x [mm];Rib height at tick [mm]\r");
    // Beam 2 at 91,80 mm: marked 92,16 mm from the centre line and 407,84 mm
    // from the edge; the centre beam's rib is the depth plus the thickness
    // short, 48,00 mm; the edge beam is marked at the edge.
    EXPECT_TRUE(lines[1].startsWith("1;0,00;0,00;0,00;500,00;48,00;")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2;91,80;7,02;92,16;407,84;")) << lines[2].toStdString();
    EXPECT_TRUE(lines[6].startsWith("6;459,00;175,57;500,00;0,00;")) << lines[6].toStdString();
    EXPECT_TRUE(lines[7].isEmpty());
    EXPECT_EQ(bytes.count("\r\n"), 7);
    EXPECT_EQ(bytes.count('\n'), 7) << "every line ends in CR LF";
    EXPECT_FALSE(bytes.contains('.')) << "the decimal comma";
    EXPECT_FALSE(bytes.contains("-0,")) << "no mark lies off the sheet";
}

// Every cell is the build sheet's text, in both units, on designs of every
// size, and on one long enough to be written in several pieces.
TEST(BeamMarksCsv, EveryCellIsTheBuildSheetsText)
{
    WorkshopInput many = MetreWorkshopInput();
    many.beamX.clear();
    for (int i = 0; i <= 6000; ++i)
        many.beamX.push_back(i * (2.0 / 6000));
    WorkshopInput deep = StartWorkshopInput(0.003);
    deep.focalHeight = 0.6;
    deep.sheetWidth = 2.5;
    deep.halfWidth = 1.162;
    deep.beamX = {0, 0.3, 0.6, 0.9, 1.162};
    const WorkshopInput inputs[] = {StartWorkshopInput(), MetreWorkshopInput(), deep, many};
    QTemporaryDir dir;
    for (const WorkshopInput& in : inputs) {
        const WorkshopData data = dataOf(in);
        for (const Unit unit : {Unit::Millimetres, Unit::Metres}) {
            SCOPED_TRACE(testing::Message()
                         << in.beamX.size() << " beams in " << UnitName(unit).toStdString());
            const QByteArray bytes = BeamMarksCsv(data, unit);
            EXPECT_EQ(bytes, rowByRowCsv(data, unit));
            const QString path = dir.filePath(QStringLiteral("marks.csv"));
            QString error;
            ASSERT_TRUE(WriteBeamMarksCsv(path, data, unit, &error)) << error.toStdString();
            EXPECT_EQ(ReadBytes(path), bytes);
        }
    }
    EXPECT_GT(BeamMarksCsv(dataOf(many), Unit::Millimetres).size(), 1 << 18)
        << "the long design fills more than one piece";
}

// A length cell's text at its edges: signs of zero, ties, the largest.
TEST(BeamMarksCsv, LengthCellsAreWorkshopLengthTexts)
{
    const double values[] = {
        0.0,        -0.0,     -1e-12,    -0.000004999, 0.000004999,
        -0.000005,  0.000005, 0.0000125, 0.0005,       -0.0005,
        123.456789, -2046.0,  1e300,     -1e300,       std::numeric_limits<double>::max()};
    for (const double metres : values) {
        WorkshopData data;
        WorkshopBeam beam;
        beam.x = beam.y = beam.markFromCentre = beam.markFromEdge = metres;
        beam.ribHeight = beam.tickX = beam.tickHeight = metres;
        data.beams = {beam};
        for (const Unit unit : {Unit::Millimetres, Unit::Metres}) {
            SCOPED_TRACE(testing::Message() << metres << " m in " << UnitName(unit).toStdString());
            const QByteArray text = WorkshopLengthText(metres, unit).toLatin1();
            const QByteArray line = "1;" + QByteArrayList(7, text).join(';') + "\r\n";
            EXPECT_TRUE(BeamMarksCsv(data, unit).endsWith(line));
        }
    }
}

TEST(BeamMarksCsv, NoBeamsGiveTheHeaderAloneAndAFailedWriteLeavesNoFile)
{
    WorkshopData none;
    EXPECT_EQ(BeamMarksCsv(none, Unit::Metres),
              "Beam;x [m];y [m];Mark from centre [m];Mark from edge [m];Rib height at x [m];"
              "Tick at x [m];Rib height at tick [m]\r\n");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/marks.csv"));
    QString error;
    EXPECT_FALSE(WriteBeamMarksCsv(path, dataOf(StartWorkshopInput()), Unit::Millimetres, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
