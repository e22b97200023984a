/*
 * Checks the CSV export of the beam table: a "X;Y;Angle" header, semicolons between cells, decimal
 * commas and CRLF after every line. TableCsv builds the bytes in memory, and WriteTableCsv writes
 * a file that ReadBytes must find byte for byte equal. Lengths are written in millimetres with one
 * decimal or in metres with three, and the angle always has one decimal. A cell-by-cell reference
 * export and a recorded SHA-256 pin the output of the largest design.
 */
#include "TableCsv.h"

#include "DesignCalc.h"
#include "NumText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// X and Y are in metres; the all-zero first row checks that zero prints as "0,0" or "0,000" and
// never as an empty cell.
const std::vector<TableRow> kBeams = {
    {0.0f, 0.0f, 0.0f},
    {0.0918f, 0.00702f, 8.74f},
    {0.459f, 0.1756f, 37.4f},
};

TEST(TableCsv, NoRowsGivesTheHeaderAlone)
{
    const QByteArray bytes = TableCsv({}, Unit::Millimetres);
    // Nine header characters plus CR and LF make the 11 bytes, so an empty table still writes a
    // complete header line.
    EXPECT_EQ(bytes, QByteArray("X;Y;Angle\r\n"));
    EXPECT_EQ(bytes.size(), 11);
    QTemporaryDir dir;
    ASSERT_TRUE(WriteTableCsv(dir.filePath(QStringLiteral("empty.csv")), {}, Unit::Millimetres));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("empty.csv"))), bytes);
}

TEST(TableCsv, MillimetresHaveOneDecimalAndAThousandTimesTheMetres)
{
    // 0.0918 m × 1000 = 91.8 gives "91,8", 0.00702 m gives "7,0", and the angle 8.74 rounds to
    // "8,7".
    EXPECT_EQ(TableCsv(kBeams, Unit::Millimetres), QByteArray("X;Y;Angle\r\n"
                                                              "0,0;0,0;0,0\r\n"
                                                              "91,8;7,0;8,7\r\n"
                                                              "459,0;175,6;37,4\r\n"));
}

TEST(TableCsv, MetresHaveThreeDecimalsAndTheAngleOne)
{
    // Rounded to three decimals, 0.0918 gives "0,092" and 0.1756 gives "0,176", while the angle
    // keeps one decimal in either unit.
    EXPECT_EQ(TableCsv(kBeams, Unit::Metres), QByteArray("X;Y;Angle\r\n"
                                                         "0,000;0,000;0,0\r\n"
                                                         "0,092;0,007;8,7\r\n"
                                                         "0,459;0,176;37,4\r\n"));
}

TEST(TableCsv, AnyUnitNumberOtherThanOneIsMillimetres)
{
    EXPECT_EQ(TableCsv(kBeams, UnitOfNumber(7)), TableCsv(kBeams, Unit::Millimetres));
    EXPECT_EQ(TableCsv(kBeams, UnitOfNumber(-1)), TableCsv(kBeams, Unit::Millimetres));
}

TEST(TableCsv, CellTextsHaveNoBlanksAndNegativesKeepTheirSign)
{
    // 0.1 m gives "100,0" without padding, and -0.1756 keeps its minus as "-175,6" or "-0,176".
    const std::vector<TableRow> rows = {{0.1f, -0.1756f, 5.0f}, {-0.459f, 0.0f, -37.4f}};
    EXPECT_EQ(TableCsv(rows, Unit::Millimetres), QByteArray("X;Y;Angle\r\n"
                                                            "100,0;-175,6;5,0\r\n"
                                                            "-459,0;0,0;-37,4\r\n"));
    EXPECT_EQ(TableCsv(rows, Unit::Metres), QByteArray("X;Y;Angle\r\n"
                                                       "0,100;-0,176;5,0\r\n"
                                                       "-0,459;0,000;-37,4\r\n"));
}

TEST(TableCsv, EveryLineOfALongTableEndsInCrLf)
{
    std::vector<TableRow> rows;
    // i runs from 0 to 460, giving 461 rows; with the header that is 462 lines. Counting CR, LF
    // and CRLF separately shows that no bare CR or LF slips in.
    for (int i = 0; i <= 460; ++i)
        rows.push_back({float(i) / 1000.0f, 0.0f, 0.0f});
    const QByteArray bytes = TableCsv(rows, Unit::Millimetres);
    EXPECT_EQ(bytes.count("\r\n"), 462);
    EXPECT_EQ(bytes.count('\n'), 462);
    EXPECT_EQ(bytes.count('\r'), 462);
    EXPECT_TRUE(bytes.endsWith("460,0;0,0;0,0\r\n"));
    // c > 0 rejects NUL bytes and, where char is signed, every byte from 0x80 upwards.
    for (char c : bytes)
        EXPECT_TRUE(c > 0) << "non-ASCII byte";
}

// The export as it was first written: one cell text after another, each
// formatted from the widened value, kept here to pin the bytes.
QByteArray cellByCellCsv(const std::vector<TableRow>& rows, Unit unit)
{
    QByteArray bytes("X;Y;Angle\r\n");
    for (const TableRow& row : rows) {
        bytes += TableLengthText(row.x, unit).toLatin1();
        bytes += ';';
        bytes += TableLengthText(row.y, unit).toLatin1();
        bytes += ';';
        bytes += AngleText(row.angle).toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

TEST(TableCsv, TheLargestDesignExportsTheRecordedBytes)
{
    // The curve table runs from 0 to 1023 m in 1 mm steps, which gives 1023 × 1000 + 1 rows.
    const DesignResult r = CalculateDesign({2046.0, "1000000", "0", Unit::Metres});
    ASSERT_EQ(r.status, DesignResult::Status::Done);
    // The table ends at the edge, 1023 m.
    ASSERT_EQ(r.curveRows.size(), 1023001u);
    // Recorded with the cell-by-cell export below.
    const struct {
        Unit unit;
        qsizetype size;
        const char* sha256;
    } cases[] = {{Unit::Metres, 19350031,
                  "e6915df12f3745e6b5581437cd99736d4136156024f5f907b802da274bf3a3da"},
                 {Unit::Millimetres, 19540124,
                  "894e6a2667dd1fbca6a70fd34b125bb7649d5e9ab080f6de4c60f9adeaed0aca"}};
    for (const auto& c : cases) {
        // Both the size and the hash must match the recorded values, so any rounding change in any
        // of the million rows shows here.
        const QByteArray bytes = TableCsv(r.curveRows, c.unit);
        EXPECT_EQ(bytes.size(), c.size) << UnitName(c.unit).toStdString();
        EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(),
                  c.sha256)
            << UnitName(c.unit).toStdString();
        // The reference export formats each cell with TableLengthText or AngleText, which ties
        // TableCsv to those formatters.
        EXPECT_EQ(bytes, cellByCellCsv(r.curveRows, c.unit)) << UnitName(c.unit).toStdString();
        // The file streamed a piece at a time holds the same bytes.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("curve.csv"));
        ASSERT_TRUE(WriteTableCsv(path, r.curveRows, c.unit)) << UnitName(c.unit).toStdString();
        EXPECT_EQ(ReadBytes(path), bytes) << UnitName(c.unit).toStdString();
    }
}

} // namespace
