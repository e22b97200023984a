#include "TableCsv.h"

#include <gtest/gtest.h>

namespace {

const std::vector<TableRow> kBeams = {
    {0.0f, 0.0f, 0.0f},
    {0.0918f, 0.00702f, 8.74f},
    {0.459f, 0.1756f, 37.4f},
};

TEST(TableCsv, NoRowsGivesTheHeaderAlone)
{
    const QByteArray bytes = TableCsv({}, 0);
    EXPECT_EQ(bytes, QByteArray("X;Y;Angle\r\n"));
    EXPECT_EQ(bytes.size(), 11);
}

TEST(TableCsv, MillimetresHaveOneDecimalAndAThousandTimesTheMetres)
{
    EXPECT_EQ(TableCsv(kBeams, 0), QByteArray("X;Y;Angle\r\n"
                                              "0,0;0,0;0,0\r\n"
                                              "91,8;7,0;8,7\r\n"
                                              "459,0;175,6;37,4\r\n"));
}

TEST(TableCsv, MetresHaveThreeDecimalsAndTheAngleOne)
{
    EXPECT_EQ(TableCsv(kBeams, 1), QByteArray("X;Y;Angle\r\n"
                                              "0,000;0,000;0,0\r\n"
                                              "0,092;0,007;8,7\r\n"
                                              "0,459;0,176;37,4\r\n"));
}

TEST(TableCsv, AnyUnitIndexOtherThanOneIsMillimetres)
{
    EXPECT_EQ(TableCsv(kBeams, 7), TableCsv(kBeams, 0));
    EXPECT_EQ(TableCsv(kBeams, -1), TableCsv(kBeams, 0));
}

TEST(TableCsv, CellTextsHaveNoBlanksAndNegativesKeepTheirSign)
{
    const std::vector<TableRow> rows = {{0.1f, -0.1756f, 5.0f}, {-0.459f, 0.0f, -37.4f}};
    EXPECT_EQ(TableCsv(rows, 0), QByteArray("X;Y;Angle\r\n"
                                            "100,0;-175,6;5,0\r\n"
                                            "-459,0;0,0;-37,4\r\n"));
    EXPECT_EQ(TableCsv(rows, 1), QByteArray("X;Y;Angle\r\n"
                                            "0,100;-0,176;5,0\r\n"
                                            "-0,459;0,000;-37,4\r\n"));
}

TEST(TableCsv, EveryLineOfALongTableEndsInCrLf)
{
    std::vector<TableRow> rows;
    for (int i = 0; i <= 460; ++i)
        rows.push_back({float(i) / 1000.0f, 0.0f, 0.0f});
    const QByteArray bytes = TableCsv(rows, 0);
    EXPECT_EQ(bytes.count("\r\n"), 462);
    EXPECT_EQ(bytes.count('\n'), 462);
    EXPECT_EQ(bytes.count('\r'), 462);
    EXPECT_TRUE(bytes.endsWith("460,0;0,0;0,0\r\n"));
    for (char c : bytes)
        EXPECT_TRUE(c > 0) << "non-ASCII byte";
}

} // namespace
