/*
 * Checks the build sheet PDF from outside: each test builds a BuildSheetContent, has
 * WriteBuildSheetPdf write it to a temporary file, and reads the result back. The text comes back
 * through poppler's pdftotext and the first page through pdftoppm. The rib sketch tests skip the
 * PDF and paint LayoutRibSketch's result onto QImages. Those tests then compare ink pixels against
 * the label boxes the layout reports. Numbers are expected with a decimal comma, and in the unit
 * the content names.
 */
#include "BuildSheetPdf.h"

#include "DesignCalc.h"

#include "ReadOnlyDir.h"
#include "StartDesign.h"
#include "TestFiles.h"
#include "WorkshopDesigns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Fills the content the way the window does: workshop data and rib outline from the input, plus a
// fixed date and title so the page text can be matched word for word.
BuildSheetContent contentFor(const WorkshopInput& in, double spacing, Unit unit)
{
    BuildSheetContent c;
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void; a failed computation is still reported.
    EXPECT_TRUE(ComputeWorkshopData(in, &c.data));
    EXPECT_TRUE(MakeRibOutline(in, &c.rib));
    c.beamSpacing = spacing;
    c.unit = unit;
    c.date = QDate(2024, 5, 17);
    c.title = QStringLiteral("start.par");
    return c;
}

// The text of every page, laid out as on the page.
QString pdfText(const QString& path)
{
    QProcess p;
    // The -layout option keeps columns on one line each, so a beam's number and its marks can be
    // matched by one regular expression; "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // On a timeout or a failing tool the text is empty, so every contains check fails and prints
    // what was read.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page 1 rendered by poppler at a low resolution.
QImage firstPage(const QString& path, const QString& dir)
{
    const QString prefix = QDir(dir).filePath(QStringLiteral("page"));
    QProcess p;
    // At 40 dpi with -singlefile, pdftoppm writes one file named prefix.png with no page number
    // appended, which is the name opened below.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
             QStringLiteral("-singlefile"), path, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

// Counts the pixels the predicate accepts, row by row; zero for a null image.
int countPixels(const QImage& image, bool (*match)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}

TEST(BuildSheetPdf, HoldsTheDesignTheNumbersAndTheBeamMarks)
{
    // The spacing is given in metres: 0.0918 m prints as 91,80 in millimetres.
    const BuildSheetContent c = contentFor(StartWorkshopInput(), 0.0918, Unit::Millimetres);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QString error;
    ASSERT_TRUE(WriteBuildSheetPdf(c, path, &error)) << error.toStdString();
    EXPECT_TRUE(ReadBytes(path).startsWith("%PDF-"));
    // Without the bent sheet and optics pointers, the start design fits on one page.
    EXPECT_EQ(PdfPageCount(path), 1);

    const QString text = pdfText(path);
    // The strings are matched singly, so the layout may put them in any order or column.
    const std::vector<const char*> expected = {
        "Build sheet", "Date: 2024-05-17", "start.par",
        // design
        "Sheet width", "1000,00", "Beam spacing", "91,80", "Focal height", "300,00", "millimetres",
        // build numbers
        "Sheet thickness", "2,00", "Rim angle", "74,83", "Arc length of the curve", "1000,97",
        "Smallest receiver tube diameter", "4,42", "Concentration ratio", "66,1",
        // beams: marks from the centre and the edge, rib heights
        "Mark from", "92,16", "407,84", "48,00",
        // where the sheet's edge lands, beside the walk's half width
        "Half width (end of the curve)", "459,00", "458,61", "Past the sheet's edge (x 458,61 mm)",
        // the drawing's dimensions
        "width 920,43 mm", "centre 48,00 mm"};
    for (const char* s : expected)
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // A point in any number would mean the locale-free formatter was used somewhere.
    EXPECT_FALSE(text.contains(QStringLiteral("1000.00"))) << "a decimal point slipped in";
    // A negative millimetre value would print as -0,…; none of the marks lies past the sheet.
    EXPECT_FALSE(text.contains(QStringLiteral("-0,"))) << "no mark lies off the sheet";

    const QImage page = firstPage(path, dir.path());
    ASSERT_FALSE(page.isNull());
    // A4 at 40 dpi: 210 × 40 / 25,4 ≈ 331 pixels across and 297 × 40 / 25,4 ≈ 468 down, within 2
    // pixels of rounding.
    EXPECT_NEAR(page.width(), 210 * 40 / 25.4, 2) << "A4 portrait";
    EXPECT_NEAR(page.height(), 297 * 40 / 25.4, 2);
    // Strong red with little green and blue is the cutting line's colour; the 180/120 limits leave
    // room for antialiased edges.
    const int red = countPixels(
        page, [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120; });
    EXPECT_GT(red, 100) << "the rib's cutting line is drawn";
}

// Ticks outside a thin rib are said under its drawing, and only there.
TEST(BuildSheetPdf, SaysWhenTheTicksStandOutsideAThinRib)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    WorkshopInput in = StartWorkshopInput();
    // A rib depth of 2,1 mm is shallower than the ticks need, which brings out the note.
    in.ribDepth = 0.0021;
    ASSERT_TRUE(WriteBuildSheetPdf(contentFor(in, 0.0918, Unit::Millimetres), path));
    const QString note = QStringLiteral("The rib is too shallow for the beam ticks (0,10 mm at the "
                                        "axis): they stand outside the cutting line, on the waste "
                                        "side.");
    EXPECT_TRUE(pdfText(path).simplified().contains(note)) << pdfText(path).toStdString();
    // The same path is rewritten with the start design, so the note is shown to depend on the rib
    // rather than on some state of the file.
    ASSERT_TRUE(
        WriteBuildSheetPdf(contentFor(StartWorkshopInput(), 0.0918, Unit::Millimetres), path));
    EXPECT_FALSE(pdfText(path).contains(QStringLiteral("too shallow")));
}

TEST(BuildSheetPdf, ALongBeamListGoesOnToFurtherPagesInMetres)
{
    WorkshopInput in;
    in.focalHeight = 1.5;
    in.halfWidth = 2.0;
    in.sheetWidth = 4.4;
    // 101 beams, 0 to 2,00 m in steps of 0,02 m, the last one at the half width, which is too many
    // for one page.
    for (int i = 0; i <= 100; ++i)
        in.beamX.push_back(i * 0.02);
    in.ribDepth = 0.1;
    const BuildSheetContent c = contentFor(in, 0.02, Unit::Metres);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(WriteBuildSheetPdf(c, path));
    EXPECT_GE(PdfPageCount(path), 3);

    const QString text = pdfText(path);
    // With focal height 1,5 m the last beam's height is x² / (4f) = 2² / 6 = 0,667 m; metres are
    // shown with three decimals.
    for (const char* s : {"metres", "Arc length of the curve", "4,279", "67,38", "Rib height",
                          "101", "2,200", "Page 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // The last beam, at the edge: x 2,000 m, y 0,667 m.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("101\\s+2,000\\s+0,667"))));
}

// A list too long for three pages gives its first and last 50 beams and
// says where all of them are; up to 150 beams are listed whole.
TEST(BuildSheetPdf, ALongBeamListGivesItsEndsAndNamesTheFullList)
{
    // Each case gives a beam count, how many middle beams are dropped (151 = 50 + 51 + 50) and the
    // page limit that must still hold.
    const struct {
        int beams;
        int leftOut; // beams not listed: numbers 51 to 50 + leftOut
        int maxPages;
    } cases[] = {{150, 0, 4}, {151, 51, 4}, {20000, 19900, 4}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beams);
        WorkshopInput in;
        in.focalHeight = 1.5;
        in.halfWidth = 2.0;
        in.sheetWidth = 4.4;
        // Beams are spread evenly from 0 to 2,0 m, so the last one always lands on the half width.
        for (int i = 0; i < c.beams; ++i)
            in.beamX.push_back(i * (2.0 / (c.beams - 1)));
        in.ribDepth = 0.1;
        const BuildSheetContent content = contentFor(in, 2.0 / (c.beams - 1), Unit::Metres);
        const QString path = dir.filePath(QStringLiteral("long.pdf"));
        ASSERT_TRUE(WriteBuildSheetPdf(content, path));
        EXPECT_LE(PdfPageCount(path), c.maxPages);

        const QString text = pdfText(path);
        // A beam counts as listed when a line starts with its number followed by its x text in
        // metres, escaped so the comma and digits match literally.
        const auto listed = [&](int number) {
            const QString x =
                WorkshopLengthText(content.data.beams[size_t(number - 1)].x, Unit::Metres);
            return text.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s+%2\\s")
                                                        .arg(number)
                                                        .arg(QRegularExpression::escape(x))));
        };
        for (int number = 1; number <= c.beams; ++number) {
            const bool shown = number <= 50 || number > 50 + c.leftOut;
            // Only the beams near both ends of the cut and every 97th beam are checked, not all
            // 20000, while both sides of the gap are still covered.
            if (number <= 52 || number >= c.beams - 52 || number % 97 == 0) {
                EXPECT_EQ(listed(number), shown) << "beam " << number;
            }
        }
        // The note gives the last dropped number and the count: for 151 beams, "Beams 51 to 101
        // (51 beams)".
        const QString note =
            QStringLiteral("Beams 51 to %1 (%2 beams) are not listed here. The full list: File > "
                           "Export > Beam Marks (CSV) in the window, or vardelo export DESIGN.ini "
                           "--beam-marks-csv FILE.")
                .arg(50 + c.leftOut)
                .arg(c.leftOut);
        // Both sides are simplified, because pdftotext can break the long note across lines.
        EXPECT_EQ(text.simplified().contains(note), c.leftOut > 0) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("not listed")), c.leftOut > 0);
    }
}

// The bent sheet and the light on the tube: their numbers as the core
// words them, and both plots.
TEST(BuildSheetPdf, CarriesTheBentSheetAndTheLightOnTheTube)
{
    // The start design supplies both the workshop content and the bent sheet and optics analyses
    // that are attached by pointer.
    const DesignResult design = StartDesign();
    BuildSheetContent c = contentFor(StartWorkshopInput(), design.beamSpacing, Unit::Millimetres);
    const SheetAnalysis sheet = AnalyseBentSheet(design);
    c.sheet = &sheet;
    ASSERT_TRUE(c.sheet->solved());
    DesignInput input;
    input.sheetWidth = 1000.0;
    input.focalHeightText = QStringLiteral("300,00");
    input.beamSpacingText = QStringLiteral("100,00");
    OpticsRequest request;
    // 16384 rays are enough for the optics analysis to finish with Status::Done, which is asserted
    // below.
    request.rays = 16384;
    const OpticsAnalysis optics = AnalyseOptics(input, design, &sheet, request);
    c.optics = &optics;
    ASSERT_EQ(c.optics->status, OpticsAnalysis::Status::Done);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QString error;
    ASSERT_TRUE(WriteBuildSheetPdf(c, path, &error)) << error.toStdString();
    // The bent sheet and the light on the tube add exactly one page to the one-page sheet.
    EXPECT_EQ(PdfPageCount(path), 2);
    // Words wrap and spaces stretch in the layout: compare word by word.
    const QString text = pdfText(path).simplified();
    std::vector<QString> expected{"Bent sheet (as it bends between the beams)",
                                  "Distance from the parabola across the sheet",
                                  "Light on the tube",
                                  "Intercept against tube diameter",
                                  "ideal parabola",
                                  "tube diameter [mm]"};
    // The expected words come from the same formatting functions the PDF uses, so the test follows
    // their wording. Labels are trimmed because the PDF drops their leading spaces.
    for (const WorkshopTextRow& row : BentSheetNumberTexts(*c.sheet, Unit::Millimetres))
        expected.push_back(row.label.trimmed() + QLatin1Char(' ') + row.value);
    // The spacing advice row is a sentence that the page shows without its label, so only its
    // value is expected.
    for (const WorkshopTextRow& row :
         OpticsNumberTexts(*c.optics, c.beamSpacing, Unit::Millimetres))
        expected.push_back(row.key == QLatin1String("spacingAdvice")
                               ? row.value.simplified()
                               : row.label + QLatin1Char(' ') + row.value);
    for (const QString& s : expected)
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();

    // Without them the sheet is one page, as before.
    BuildSheetContent plain = c;
    // Null pointers are the way the content says there is no analysis; the writer then leaves out
    // both sections.
    plain.sheet = nullptr;
    plain.optics = nullptr;
    const QString plainPath = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(WriteBuildSheetPdf(plain, plainPath));
    EXPECT_EQ(PdfPageCount(plainPath), 1);
    EXPECT_FALSE(pdfText(plainPath).contains("Bent sheet"));

    // A sheet the model does not apply to says so in place of its numbers.
    DesignInput none = input;
    // A spacing of 0 means no beams, so the bent sheet model has nothing to apply to and carries a
    // message instead of numbers.
    none.beamSpacingText = QStringLiteral("0");
    BuildSheetContent noBeams = plain;
    const SheetAnalysis noBeamsSheet = AnalyseBentSheet(CalculateDesign(none));
    noBeams.sheet = &noBeamsSheet;
    const QString noBeamsPath = dir.filePath(QStringLiteral("none.pdf"));
    ASSERT_TRUE(WriteBuildSheetPdf(noBeams, noBeamsPath));
    EXPECT_TRUE(pdfText(noBeamsPath).simplified().contains(noBeams.sheet->sheet.message))
        << pdfText(noBeamsPath).toStdString();
}

// A design as the window calculates it, with the build inputs in metres.
struct SketchDesign {
    const char* name;
    // Width and the focal and spacing texts are in the design's unit; the texts use a decimal
    // comma, as typed in the window.
    double width;
    const char* focal;
    const char* spacing;
    Unit unit;
    // Thickness and rib depth are always given in metres, whatever the unit.
    double thickness;
    double ribDepth;
};

BuildSheetContent calculated(const SketchDesign& d)
{
    DesignInput input;
    input.sheetWidth = d.width;
    input.focalHeightText = QString::fromLatin1(d.focal);
    input.beamSpacingText = QString::fromLatin1(d.spacing);
    input.unit = d.unit;
    const DesignResult result = CalculateDesign(input);
    EXPECT_EQ(result.status, DesignResult::Status::Done) << d.name;
    // The last argument to WorkshopInputOf is passed as 0 for every design.
    return contentFor(WorkshopInputOf(result, d.thickness, d.ribDepth, 0), result.beamSpacing,
                      d.unit);
}

// Lines and letters; the rib's light fill is not ink, a label may sit on it.
bool isInk(QRgb c)
{
    // The light rib fill stays above 200 in grey, so it does not count as ink.
    return qGray(c) < 200;
}

TEST(BuildSheetPdf, RibLabelsKeepClearOfEveryLine)
{
    const SketchDesign designs[] = {
        {"start", 1000, "300,00", "100,00", Unit::Millimetres, 0.002, 0.05},
        // The focus lies below the rim: beside its cross runs the cutting line.
        {"deep trough", 1000, "80,00", "50,00", Unit::Millimetres, 0.001, 0.03},
        {"very deep trough", 2000, "20,00", "100,00", Unit::Millimetres, 0.003, 0.05},
        {"2500 by 600", 2500, "600,00", "300,00", Unit::Millimetres, 0.003, 0.05},
        // Shallow and wide: the rib is a thin strip, thinner than a text.
        {"metres, wide and flat", 40, "100", "5", Unit::Metres, 0.0015, 0.046},
        {"large in metres", 12, "3", "0,5", Unit::Metres, 0.002, 0.1},
        // Narrow and tall: the focal point far above a small rib.
        {"far focus", 1000, "10000,00", "100,00", Unit::Millimetres, 0.002, 0.05},
        {"small", 60, "300,00", "10,00", Unit::Millimetres, 0.0005, 0.01},
        {"many beams", 3000, "800,00", "20,00", Unit::Millimetres, 0.002, 0.06},
    };
    // 10 pixels per millimetre turns A4 into 2100 × 2970 pixels, and 0,1 mm steps into single
    // pixels.
    constexpr double kPxPerMm = 10;
    for (const SketchDesign& d : designs) {
        SCOPED_TRACE(d.name);
        const BuildSheetContent c = calculated(d);
        // The lines and the labels rendered apart, each on an A4 page.
        QImage lines(int(210 * kPxPerMm), int(297 * kPxPerMm), QImage::Format_RGB32);
        lines.setDotsPerMeterX(int(kPxPerMm * 1000));
        lines.setDotsPerMeterY(int(kPxPerMm * 1000));
        lines.fill(Qt::white);
        QImage labels = lines.copy();
        RibSketch sketch;
        {
            QPainter painter(&lines);
            PaperPainter paper(painter, kPxPerMm);
            // The layout is computed once, starting 40 mm down the page, and both paintings below
            // use it, so their boxes and ink line up.
            sketch = LayoutRibSketch(c, paper, 40);
            // The two flags pick lines only here and labels only below; keeping them on separate
            // images shows what the labels would cover.
            PaintRibSketch(paper, sketch, true, false);
        }
        {
            QPainter painter(&labels);
            PaperPainter paper(painter, kPxPerMm);
            PaintRibSketch(paper, sketch, false, true);
        }
        // Every design yields exactly four labels, so a label dropped to avoid a collision also
        // fails.
        ASSERT_EQ(sketch.labels.size(), 4u);
        for (const RibSketchLabel& label : sketch.labels) {
            // A box in millimetres is scaled to pixels, rounded outward and grown by one pixel, so
            // ink just touching the edge counts as touching.
            const QRect box = QRectF(label.box.topLeft() * kPxPerMm, label.box.size() * kPxPerMm)
                                  .toAlignedRect()
                                  .adjusted(-1, -1, 1, 1);
            int touching = 0;
            for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), lines.height() - 1);
                 ++y)
                for (int x = std::max(box.left(), 0); x <= std::min(box.right(), lines.width() - 1);
                     ++x)
                    touching += isInk(lines.pixel(x, y)) ? 1 : 0;
            EXPECT_EQ(touching, 0) << label.text.toStdString();
            // Labels stay within 15 mm of both sides of the 210 mm page.
            EXPECT_GE(label.box.left(), 15) << label.text.toStdString();
            EXPECT_LE(label.box.right(), 195) << label.text.toStdString();
            for (const RibSketchLabel& other : sketch.labels) {
                if (&other != &label) {
                    EXPECT_FALSE(label.box.intersects(other.box))
                        << label.text.toStdString() << " / " << other.text.toStdString();
                }
            }
        }
        // The boxes hold all the labels' ink, so clear boxes mean clear labels.
        int outside = 0, inked = 0;
        for (int y = 0; y < labels.height(); ++y)
            for (int x = 0; x < labels.width(); ++x) {
                if (!isInk(labels.pixel(x, y)))
                    continue;
                ++inked;
                // The pixel's centre in millimetres is compared with the boxes, each grown by 0,15
                // mm to allow for antialiasing at the glyph edges.
                const QPointF mm((x + 0.5) / kPxPerMm, (y + 0.5) / kPxPerMm);
                bool inside = false;
                for (const RibSketchLabel& label : sketch.labels)
                    inside = inside || label.box.adjusted(-0.15, -0.15, 0.15, 0.15).contains(mm);
                outside += inside ? 0 : 1;
            }
        // More than 200 inked pixels shows the labels were actually painted, so an empty image
        // cannot pass.
        EXPECT_GT(inked, 200);
        EXPECT_EQ(outside, 0);
        // The sketch starts at 40 mm and must reach below it.
        EXPECT_GT(sketch.bottomMm, 40);
    }
}

// The sketch keeps every vertex and tick of a rib the page can show apart,
// and of a dense one what the page can show: a few thousand, with the
// curve's ends, the corners, the axis and the focal cross.
TEST(BuildSheetPdf, ARibSketchDrawsWhatThePageCanShow)
{
    // A case is whole when the sketch must keep every outline vertex and every tick; otherwise it
    // may thin them.
    const struct {
        SketchDesign design;
        bool whole;
    } cases[] = {
        {{"start", 1000, "300,00", "100,00", Unit::Millimetres, 0.002, 0.05}, true},
        {{"2500 by 600", 2500, "600,00", "300,00", Unit::Millimetres, 0.003, 0.05}, true},
        {{"a beam every millimetre", 200, "50", "0,001", Unit::Metres, 0.002, 0.1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design.name);
        const BuildSheetContent content = calculated(c.design);
        QImage page(2100, 2970, QImage::Format_RGB32);
        page.setDotsPerMeterX(10000);
        page.setDotsPerMeterY(10000);
        QPainter painter(&page);
        PaperPainter paper(painter, 10);
        const RibSketch sketch = LayoutRibSketch(content, paper, 40);
        // RibMarkLines with a 5 mm tick gives the full list of ticks, to compare with what the
        // layout kept.
        const std::vector<QLineF> marks = RibMarkLines(content.rib, 5.0);
        const size_t outline = content.rib.outline.size();
        if (c.whole) {
            EXPECT_EQ(size_t(sketch.outline.size()), outline);
            EXPECT_EQ(sketch.marks.size(), marks.size());
            continue;
        }
        // A beam every millimetre over 200 m gives far more ticks than the page can separate; the
        // kept count must lie between 500 and 3000.
        EXPECT_LE(size_t(sketch.outline.size()), outline);
        EXPECT_LT(sketch.marks.size(), 3000u);
        EXPECT_GT(sketch.marks.size(), 500u) << "the ticks still fill the rib";
        // The ends and corners are kept: the drawing has the rib's shape.
        QPolygonF full;
        for (const QPointF& p : content.rib.outline)
            full << p;
        const QRectF rib = full.boundingRect();
        const QRectF drawn = sketch.outline.boundingRect();
        // The kept outline's width-to-height ratio must match the full rib's within 0,1 %, which
        // holds only if the extreme points survived thinning.
        EXPECT_NEAR(drawn.width() / drawn.height(), rib.width() / rib.height(),
                    0.001 * rib.width() / rib.height());
        // The axis after the ticks, upright through the middle.
        const QLineF axis = sketch.marks[sketch.marks.size() - 3];
        EXPECT_NEAR(axis.x1(), drawn.center().x(), 0.01);
        EXPECT_NEAR(axis.x2(), axis.x1(), 1e-9);
    }
}

TEST(BuildSheetPdf, AFailedWriteNamesTheFileAndLeavesItAlone)
{
    const BuildSheetContent c = contentFor(StartWorkshopInput(), 0.0918, Unit::Millimetres);
    ReadOnlyDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    // The old content is written before the folder becomes read-only, so it can be checked
    // afterwards.
    WriteBytes(path, "old sheet");
    ASSERT_TRUE(dir.makeReadOnly());
    QString error;
    EXPECT_FALSE(WriteBuildSheetPdf(c, path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // A failed write must leave the earlier file byte for byte.
    EXPECT_EQ(ReadBytes(path), QByteArray("old sheet"));
}

} // namespace
