#include "BeamTablePrint.h"
#include "NumText.h"
#include "RecordingSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TableRow> rowsOf(int n)
{
    std::vector<TableRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(TableRow{0.25f, 0.5f, 30.0f});
    return rows;
}

TEST(BeamTablePrint, WholeDocumentForTwoRowsInMillimetres)
{
    RecordingSurface s; // 20 dots per character, 80 dots high
    const std::vector<TableRow> rows{{0.25f, 0.5f, 30.0f}, {0.1f, 0.0f, 5.5f}};
    ASSERT_TRUE(PrintBeamTable(s, rows, Unit::Millimetres, 3));
    // Widest measured text: GeneralNumberText(0.1f) = "0,100000001490116", 17 characters.
    EXPECT_EQ(s.dump(), "title Parabola Samples\n"
                        "copies 3\n"
                        "begin\n"
                        "font Arial 10\n"
                        "textOut 300 300 250,0\n"
                        "textOut 740 300 500,0\n"
                        "textOut 1180 300 30,0\n"
                        "textOut 300 420 100,0\n"
                        "textOut 740 420 0,0\n"
                        "textOut 1180 420 5,5\n"
                        "end\n");
}

TEST(BeamTablePrint, MetresUseThreeDecimals)
{
    RecordingSurface s;
    const std::vector<TableRow> rows{{0.25f, 0.0520833f, 14.036243f}};
    PrintBeamTable(s, rows, Unit::Metres, 1);
    const auto texts = s.only(SurfaceCall::TextOut);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "0,250");
    EXPECT_EQ(texts[1].text, "0,052");
    EXPECT_EQ(texts[2].text, "14,0");
}

TEST(BeamTablePrint, WidthIgnoresTheAngleButHeightCountsIt)
{
    RecordingSurface s;
    const TableRow row{0.5f, 0.25f, 33.3333f};
    // The angle's full text is the longest; only its height may count.
    s.extents[GeneralNumberText(row.angle)] = QSize(5000, 101);
    s.extents[GeneralNumberText(row.x)] = QSize(60, 50);
    s.extents[GeneralNumberText(row.y)] = QSize(90, 40);
    const BeamTableLayout layout = MeasureBeamTable(s, std::vector<TableRow>{row});
    EXPECT_EQ(layout.columnWidth, 190);
    EXPECT_EQ(layout.linePitch, 151); // 101 + 101 div 2
}

TEST(BeamTablePrint, FiftyOneRowsPerPageWithoutTrailingEmptyPage)
{
    struct Case {
        int rows;
        std::vector<int> rowsPerPage;
    };
    for (const Case& c :
         {Case{51, {51}}, Case{102, {51, 51}}, Case{103, {51, 51, 1}}, Case{50, {50}}}) {
        SCOPED_TRACE(c.rows);
        RecordingSurface s; // line height 80: pitch 120
        s.pageDots = QSize(4760, 6600);
        PrintBeamTable(s, rowsOf(c.rows), Unit::Millimetres, 1);
        const auto pages = s.pages();
        ASSERT_EQ(pages.size(), c.rowsPerPage.size()) << s.dump();
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<SurfaceCall> texts;
            for (const SurfaceCall& call : pages[p])
                if (call.kind == SurfaceCall::TextOut)
                    texts.push_back(call);
            ASSERT_EQ(int(texts.size()), 3 * c.rowsPerPage[p]);
            EXPECT_EQ(texts.front().b, 300);
            EXPECT_EQ(texts.back().b, 300 + 120 * (c.rowsPerPage[p] - 1));
        }
    }
}

TEST(BeamTablePrint, EmptyTableBeginsAndEndsAnEmptyDocument)
{
    RecordingSurface s;
    EXPECT_EQ(MeasureBeamTable(s, {}).columnWidth, 100);
    EXPECT_EQ(MeasureBeamTable(s, {}).linePitch, 0);
    ASSERT_TRUE(PrintBeamTable(s, {}, Unit::Millimetres, 1));
    EXPECT_EQ(s.dump(), "title Parabola Samples\ncopies 1\nbegin\nfont Arial 10\nend\n");
}

TEST(BeamTablePrint, RefusedDocumentDrawsNothing)
{
    RecordingSurface s;
    s.refuseBegin = true;
    EXPECT_FALSE(PrintBeamTable(s, rowsOf(3), Unit::Millimetres, 1));
    EXPECT_EQ(s.count(SurfaceCall::TextOut), 0);
    EXPECT_EQ(s.count(SurfaceCall::End), 0);
}

} // namespace
