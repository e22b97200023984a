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

// The start design after OK, in millimetres.
const BeamTableDesign kTrough{QStringLiteral("trough.ini"), {1000.0, 91.8, 300.0, 918.0}};

TEST(BeamTablePrint, WholeDocumentForTwoRowsInMillimetres)
{
    RecordingSurface s; // 20 dots per character, 80 dots high, page 4760 dots wide
    const std::vector<TableRow> rows{{0.25f, 0.5f, 30.0f}, {0.1f, 0.0f, 5.5f}};
    ASSERT_TRUE(PrintBeamTable(s, rows, Unit::Millimetres, 3, kTrough));
    // Widest measured text: GeneralNumberText(0.1f) = "0,100000001490116", 17
    // characters. The heading: title and page, the design, a blank line, the
    // column names; "Page 1 of 1" ends at the right margin.
    EXPECT_EQ(s.dump(), "title Parabola Samples\n"
                        "copies 3\n"
                        "begin\n"
                        "font Arial 10\n"
                        "textOut 300 300 Supporting Beams: trough.ini\n"
                        "textOut 4240 300 Page 1 of 1\n"
                        "textOut 300 420 Sheet width 1000,00 mm, beam spacing 91,80 mm, focal "
                        "height 300,00 mm, aperture 918,00 mm\n"
                        "textOut 300 660 X [mm]\n"
                        "textOut 740 660 Y [mm]\n"
                        "textOut 1180 660 Angle [\u00b0]\n"
                        "textOut 300 780 250,0\n"
                        "textOut 740 780 500,0\n"
                        "textOut 1180 780 30,0\n"
                        "textOut 300 900 100,0\n"
                        "textOut 740 900 0,0\n"
                        "textOut 1180 900 5,5\n"
                        "end\n");
}

TEST(BeamTablePrint, MetresUseThreeDecimalsInTheHeadingAndTheRows)
{
    RecordingSurface s;
    const std::vector<TableRow> rows{{0.25f, 0.0520833f, 14.036243f}};
    // A new design has no name; the spacing 91,8 mm shows as the metre field does.
    PrintBeamTable(s, rows, Unit::Metres, 1, {QString(), {1.0, 0.0918, 0.3, 0.918}});
    const auto texts = s.only(SurfaceCall::TextOut);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0].text, "Supporting Beams");
    EXPECT_EQ(texts[2].text, "Sheet width 1,000 m, beam spacing 0,092 m, focal height 0,300 m, "
                             "aperture 0,918 m");
    EXPECT_EQ(texts[3].text, "X [m]");
    EXPECT_EQ(texts[4].text, "Y [m]");
    EXPECT_EQ(texts[6].text, "0,250");
    EXPECT_EQ(texts[7].text, "0,052");
    EXPECT_EQ(texts[8].text, "14,0");
}

TEST(BeamTablePrint, DesignLineBreaksAfterACommaOnANarrowPage)
{
    const QString whole = BeamTableDesignLine(kTrough, Unit::Millimetres);
    // Printable widths in dots, 20 dots a character, 300-dot margins.
    for (int pageWidth : {4760, 2400, 1500, 700}) {
        SCOPED_TRACE(pageWidth);
        RecordingSurface s;
        s.pageDots.setWidth(pageWidth);
        PrintBeamTable(s, std::vector<TableRow>{{0.1f, 0.2f, 3.0f}}, Unit::Millimetres, 1, kTrough);
        QStringList lines;
        for (const SurfaceCall& call : s.only(SurfaceCall::TextOut))
            if (call.a == 300 && call.b > 300 && !call.text.startsWith('X') &&
                call.text.front().isLetter())
                lines << call.text;
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.join(' '), whole) << "nothing lost or doubled where it breaks";
        for (const QString& line : lines) {
            // A lone part wider than the page keeps its line.
            if (line.contains(", ")) {
                EXPECT_LE(20 * line.size(), pageWidth - 600) << line.toStdString();
            }
        }
        EXPECT_EQ(lines.size() > 1, 20 * whole.size() > pageWidth - 600);
    }
}

TEST(BeamTablePrint, ColumnsMakeRoomForTheirNames)
{
    RecordingSurface s;
    const TableRow row{0.5f, 0.25f, 3.0f};
    s.extents[GeneralNumberText(row.x)] = QSize(60, 80);
    s.extents[GeneralNumberText(row.y)] = QSize(60, 80);
    s.extents[QStringLiteral("Y [mm]")] = QSize(500, 80);
    PrintBeamTable(s, std::vector<TableRow>{row}, Unit::Millimetres, 1, kTrough);
    const auto texts = s.only(SurfaceCall::TextOut);
    ASSERT_EQ(texts.size(), 9u);
    // Y's name is the widest text of the first two columns: the column is
    // that plus the usual 100 dots, so the name stays clear of "Angle".
    EXPECT_EQ(texts[4].text, "Y [mm]");
    EXPECT_EQ(texts[4].a, 300 + 600);
    EXPECT_EQ(texts[5].a, 300 + 1200);
    EXPECT_EQ(texts[8].a, 300 + 1200);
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

TEST(BeamTablePrint, EveryPageCarriesTheHeadingAndTheRowsFillItWithoutTrailingEmptyPage)
{
    // Line pitch 120 on a page 6600 dots high with 300-dot margins: the
    // heading takes four lines (480 dots), so lines 0 to 46 hold rows, the
    // last one the last whose next line would reach into the bottom margin.
    struct Case {
        int rows;
        std::vector<int> rowsPerPage;
    };
    for (const Case& c :
         {Case{47, {47}}, Case{94, {47, 47}}, Case{95, {47, 47, 1}}, Case{46, {46}}}) {
        SCOPED_TRACE(c.rows);
        RecordingSurface s;
        s.pageDots = QSize(4760, 6600);
        PrintBeamTable(s, rowsOf(c.rows), Unit::Millimetres, 1, kTrough);
        const auto pages = s.pages();
        ASSERT_EQ(pages.size(), c.rowsPerPage.size()) << s.dump();
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<SurfaceCall> texts;
            for (const SurfaceCall& call : pages[p])
                if (call.kind == SurfaceCall::TextOut)
                    texts.push_back(call);
            ASSERT_EQ(int(texts.size()), 6 + 3 * c.rowsPerPage[p]);
            EXPECT_EQ(texts[0].text, "Supporting Beams: trough.ini");
            EXPECT_EQ(texts[1].text,
                      QStringLiteral("Page %1 of %2").arg(p + 1).arg(c.rowsPerPage.size()));
            EXPECT_EQ(texts[2].text, BeamTableDesignLine(kTrough, Unit::Millimetres));
            EXPECT_EQ(texts[3].text, "X [mm]");
            EXPECT_EQ(texts[6].b, 780);
            EXPECT_EQ(texts.back().b, 780 + 120 * (c.rowsPerPage[p] - 1));
            EXPECT_LE(texts.back().b, 6600 - 300);
        }
    }
}

TEST(BeamTablePrint, EmptyTableBeginsAndEndsAnEmptyDocument)
{
    RecordingSurface s;
    EXPECT_EQ(MeasureBeamTable(s, {}).columnWidth, 100);
    EXPECT_EQ(MeasureBeamTable(s, {}).linePitch, 0);
    ASSERT_TRUE(PrintBeamTable(s, {}, Unit::Millimetres, 1, kTrough));
    EXPECT_EQ(s.dump(), "title Parabola Samples\ncopies 1\nbegin\nfont Arial 10\nend\n");
}

TEST(BeamTablePrint, RefusedDocumentDrawsNothing)
{
    RecordingSurface s;
    s.refuseBegin = true;
    EXPECT_FALSE(PrintBeamTable(s, rowsOf(3), Unit::Millimetres, 1, kTrough));
    EXPECT_EQ(s.count(SurfaceCall::TextOut), 0);
    EXPECT_EQ(s.count(SurfaceCall::End), 0);
}

} // namespace
