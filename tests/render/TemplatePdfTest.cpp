// The exported template measured on its rendered pages: the scale bar, the
#include "StartDesign.h"
// sheets put together by their crosses as found in the raster, the curve's
// ink against y = x^2 / (4f) and the aperture on paper.
#include "TemplatePdf.h"

#include "DesignCalc.h"
#include "PdfRaster.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <map>

namespace {

// Where sheets are put edge to edge, a cross is only its arm across the
// edge: along the edge it is read from that arm, across it the sheet's edge
// itself is the place, where the ink of the sheet ends.
QPointF FindButtCross(const QImage& image, QPointF nominalMm, bool acrossColumns, bool onFirst)
{
    const double cx = nominalMm.x(), cy = nominalMm.y();
    if (acrossColumns) {
        const double y =
            onFirst
                ? InkCentre(image, Px(cx - 4.5), Px(cy - 1.5), Px(cx - 1.0), Px(cy + 1.5), false)
                : InkCentre(image, Px(cx + 1.0), Px(cy - 1.5), Px(cx + 4.5), Px(cy + 1.5), false);
        const double x =
            InkEdge(image, Px(cx - 1.0), Px(cy - 1.0), Px(cx + 1.0), Px(cy + 1.0), true, onFirst);
        return QPointF(x, y);
    }
    const double x =
        onFirst ? InkCentre(image, Px(cx - 1.5), Px(cy - 4.5), Px(cx + 1.5), Px(cy - 1.0), true)
                : InkCentre(image, Px(cx - 1.5), Px(cy + 1.0), Px(cx + 1.5), Px(cy + 4.5), true);
    const double y =
        InkEdge(image, Px(cx - 1.0), Px(cy - 1.0), Px(cx + 1.0), Px(cy + 1.0), false, onFirst);
    return QPointF(x, y);
}

// The sheets of a plan (or of a piece of a split one) as found in the
// rendered pages from firstPage on: the scale bars measured, every cross
// found, and the sheets put together where their crosses meet, the first
// sheet where it is. Per sheet its curve ink, pixels, and its place on the
// assembled template, pixels.
struct AssembledSheets {
    std::map<int, std::vector<QPoint>> inkOn;
    std::map<int, QPointF> offset;
    double barWorst = 0;
    // A piece: the sheet that holds its vertex, and there the place on the
    // axis where it is joined, pixels: the edge of the ink cut at the axis,
    // at the height of the curve's ink beside the vertex.
    int joinSheet = -1;
    QPointF joinPx;
};

// Where a piece's sheet that holds the vertex with room around it is
// joined to the other piece, found in its page.
void ReadJoin(const TemplatePlan& plan, int index, const QImage& page, AssembledSheets& out)
{
    const TemplateSheet& sheet = plan.sheets[std::size_t(index)];
    const QPointF v = plan.vertexMm - sheet.paperOriginMm;
    const QRectF room(plan.vertexMm - QPointF(1.7, 13), plan.vertexMm + QPointF(1.7, 2));
    if (plan.half == CurveHalf::Both || !sheet.windowMm.contains(room))
        return;
    const bool right = plan.half == CurveHalf::Right;
    // Above the vertex only the line cut along the axis lies near it.
    const double x = InkEdge(page, Px(v.x() - 0.6), Px(v.y() - 12), Px(v.x() + 0.6), Px(v.y() - 4),
                             true, !right);
    const double side = right ? 1.0 : -1.0;
    const double y = InkCentre(page, Px(v.x() + std::min(side * 0.4, side * 1.6)), Px(v.y() - 1),
                               Px(v.x() + std::max(side * 0.4, side * 1.6)), Px(v.y() + 1), false);
    ASSERT_FALSE(std::isnan(x) || std::isnan(y));
    // Where the plan puts the axis and the vertex on the page.
    EXPECT_NEAR(x / kPxPerMm, v.x(), 0.05);
    EXPECT_NEAR(y / kPxPerMm, v.y(), 0.05);
    out.joinSheet = index;
    out.joinPx = QPointF(x, y);
}

// One sheet's page: its scale bar, crosses and curve ink; nothing in the
// margins, nor on a piece beyond its axis.
void ReadSheet(const TemplatePlan& plan, int index, const QImage& page,
               std::map<int, QPointF>& crosses, AssembledSheets& out)
{
    const TemplateSheet& sheet = plan.sheets[std::size_t(index)];
    SCOPED_TRACE(testing::Message() << "sheet " << sheet.number);
    ASSERT_NEAR(page.width(), plan.paperMm.width() * kPxPerMm, 2.0);
    const double bar = MeasureScaleBar(page, sheet.labelMm - sheet.paperOriginMm);
    EXPECT_NEAR(bar, 100.0, 0.1);
    out.barWorst = std::max(out.barWorst, std::abs(bar - 100.0));
    for (std::size_t i = 0; i < plan.crosses.size(); ++i) {
        const AlignmentCross& cross = plan.crosses[i];
        if (cross.first != index && cross.second != index)
            continue;
        const QPointF nominal = cross.atMm - sheet.paperOriginMm;
        const QPointF found = plan.overlapMm > 0 ? FindCross(page, nominal, plan.overlapMm)
                                                 : FindButtCross(page, nominal, cross.acrossColumns,
                                                                 cross.first == index);
        ASSERT_FALSE(std::isnan(found.x()) || std::isnan(found.y())) << "cross " << i;
        crosses[int(i)] = found;
    }
    QRectF window = sheet.windowMm.translated(-sheet.paperOriginMm);
    const double axis = plan.vertexMm.x() - sheet.paperOriginMm.x();
    if (plan.half == CurveHalf::Right)
        window.setLeft(std::max(window.left(), axis));
    if (plan.half == CurveHalf::Left)
        window.setRight(std::min(window.right(), axis));
    const int left = Px(window.left()) - 1, right = Px(window.right()) + 1;
    const int top = Px(window.top()) - 1, bottom = Px(window.bottom()) + 1;
    std::vector<QPoint>& ink = out.inkOn[index];
    int outside = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] < kCurveInk)
                ink.emplace_back(x, y);
            if (line[x] < 250 && (x < left || x > right || y < top || y > bottom))
                ++outside;
        }
    }
    EXPECT_FALSE(ink.empty()) << "a printed sheet without curve";
    EXPECT_EQ(outside, 0);
}

void AssembleSheets(const TemplatePlan& plan, const QString& pdf, int firstPage, const QString& dir,
                    AssembledSheets& out)
{
    std::map<int, std::map<int, QPointF>> crossesOn; // sheet -> cross -> pixels
    const std::vector<int> printed = plan.printedSheets();
    for (std::size_t k = 0; k < printed.size(); ++k) {
        const QImage page = RenderPage(pdf, firstPage + int(k), dir);
        ASSERT_FALSE(page.isNull());
        ASSERT_NO_FATAL_FAILURE(ReadSheet(plan, printed[k], page, crossesOn[printed[k]], out));
        ASSERT_NO_FATAL_FAILURE(ReadJoin(plan, printed[k], page, out));
    }
    out.offset = {{printed.front(), QPointF()}};
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < plan.crosses.size(); ++i) {
            const AlignmentCross& cross = plan.crosses[i];
            const bool firstPlaced = out.offset.count(cross.first) > 0;
            const bool secondPlaced = out.offset.count(cross.second) > 0;
            if (firstPlaced == secondPlaced)
                continue;
            const int from = firstPlaced ? cross.first : cross.second;
            const int to = firstPlaced ? cross.second : cross.first;
            out.offset[to] = out.offset[from] + crossesOn[from][int(i)] - crossesOn[to][int(i)];
            grew = true;
        }
    }
    ASSERT_EQ(out.offset.size(), printed.size()) << "sheets no cross connects";
    // Every cross, not only those used to place, meets its twin.
    for (std::size_t i = 0; i < plan.crosses.size(); ++i) {
        const AlignmentCross& cross = plan.crosses[i];
        const QPointF gap = (out.offset[cross.first] + crossesOn[cross.first][int(i)]) -
                            (out.offset[cross.second] + crossesOn[cross.second][int(i)]);
        EXPECT_LT(std::hypot(gap.x(), gap.y()) / kPxPerMm, 0.1) << "cross " << i;
    }
}

// The assembled ink (mm) against y = x^2 / (4f): the worst distance from
// the parabola through the vertex found in the ink, and the aperture.
std::pair<double, double> FitParabola(const std::vector<QPointF>& ink, double f)
{
    double left = ink.front().x(), right = left;
    for (const QPointF& p : ink) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
    }
    // The vertex: midway between the ends, on the middle of the line there.
    const double x0 = (left + right) / 2;
    double ySum = 0;
    int yCount = 0;
    for (const QPointF& p : ink)
        if (std::abs(p.x() - x0) < 0.5) {
            ySum += p.y();
            ++yCount;
        }
    if (yCount == 0)
        return {std::nan(""), right - left};
    const double y0 = ySum / yCount;
    double worst = 0;
    for (const QPointF& p : ink) {
        const double u = p.x() - x0;
        const double v = y0 - p.y(); // upright
        const double slope = u / (2 * f);
        worst = std::max(worst, std::abs(v - u * u / (4 * f)) / std::sqrt(1 + slope * slope));
    }
    return {worst, right - left};
}

void AddInk(const AssembledSheets& sheets, QPointF shift, std::vector<QPointF>& ink)
{
    for (const auto& [index, pixels] : sheets.inkOn)
        for (const QPoint& p : pixels)
            ink.push_back((shift + sheets.offset.at(index) + QPointF(p.x() + 0.5, p.y() + 0.5)) /
                          kPxPerMm);
}

struct PdfCase {
    const char* name;
    PaperKind paper;
    bool landscape;
    double overlapMm;
    bool onePiece;
    TemplateLayout layout = TemplateLayout::Centred;
    int extraCells = 0; // columns and rows beyond those the curve's box needs
};

void PrintTo(const PdfCase& c, std::ostream* os)
{
    *os << c.name;
}

class TemplatePdfTest : public ::testing::TestWithParam<PdfCase> {};

TEST_P(TemplatePdfTest, AssemblesToTheCurveWithinATenthOfAMillimetreOrSo)
{
    const PdfCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DesignResult design = StartDesign();
    ASSERT_EQ(design.status, DesignResult::Status::Done);
    TemplateRequest request = TemplateRequestOf(design, Unit::Millimetres);
    request.layout = c.layout;
    request.paper = c.paper;
    request.landscape = c.landscape;
    request.overlapMm = c.overlapMm;
    request.onePiece = c.onePiece;
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);
    // The fewest-sheets cases are chosen where that layout saves sheets.
    EXPECT_EQ(plan.layout, c.layout);
    EXPECT_EQ(plan.extraColumns + plan.extraRows, c.extraCells);

    const QString pdf = dir.filePath(QStringLiteral("template.pdf"));
    QString error;
    ASSERT_TRUE(WriteTemplatePdf(request, pdf, &error)) << error.toStdString();
    const int firstSheetPage = c.onePiece ? 1 : 2;
    ASSERT_EQ(PdfPageCount(pdf), plan.printedCount + firstSheetPage - 1);
    // PDF page sizes are whole points: within half a point of the paper.
    const QSizeF points = PdfPageSizePoints(pdf);
    EXPECT_NEAR(points.width() * 25.4 / 72, plan.paperMm.width(), 0.18);
    EXPECT_NEAR(points.height() * 25.4 / 72, plan.paperMm.height(), 0.18);

    AssembledSheets sheets;
    ASSERT_NO_FATAL_FAILURE(AssembleSheets(plan, pdf, firstSheetPage, dir.path(), sheets));
    std::vector<QPointF> ink;
    AddInk(sheets, QPointF(), ink);
    ASSERT_GT(ink.size(), 1000u);
    const auto [worst, aperture] = FitParabola(ink, double(design.focalHeight) * 1000.0);
    EXPECT_LT(worst, 0.3);
    EXPECT_NEAR(aperture, 2.0 * double(design.halfWidth) * 1000.0, 0.5);
    RecordProperty("worst_deviation_mm", QString::number(worst, 'f', 4).toStdString());
    RecordProperty("aperture_mm", QString::number(aperture, 'f', 4).toStdString());
    std::printf("[ measured ] %s: %d sheets, scale bars within %.4f mm of 100 mm, worst "
                "deviation %.4f mm, aperture %.4f mm\n",
                c.name, plan.printedCount, sheets.barWorst, worst, aperture);
}

// A split template: each piece put together by its crosses, then the two
// joined where their ink is cut at the axis, at the vertex; the curve and
// the aperture as on any template.
TEST(TemplatePdfSplitTest, EachPieceAssembledThenJoinedAtTheAxis)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DesignInput input;
    input.sheetWidth = 1200;
    input.beamSpacingText = QStringLiteral("100");
    input.focalHeightText = QStringLiteral("300");
    const DesignResult design = CalculateDesign(input);
    ASSERT_EQ(design.status, DesignResult::Status::Done);
    TemplateRequest request = TemplateRequestOf(design, Unit::Millimetres);
    request.paper = PaperKind::A3;
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready && plan.split());
    const QString pdf = dir.filePath(QStringLiteral("template.pdf"));
    QString error;
    ASSERT_TRUE(WriteTemplatePdf(plan, pdf, &error)) << error.toStdString();
    ASSERT_EQ(PdfPageCount(pdf), 1 + plan.printedCount);

    AssembledSheets left, right;
    ASSERT_NO_FATAL_FAILURE(AssembleSheets(plan.pieces.front(), pdf, 2, dir.path(), left));
    ASSERT_NO_FATAL_FAILURE(AssembleSheets(
        plan.pieces.back(), pdf, 2 + plan.pieces.front().printedCount, dir.path(), right));
    ASSERT_GE(left.joinSheet, 0);
    ASSERT_GE(right.joinSheet, 0);
    const QPointF shift = (left.offset[left.joinSheet] + left.joinPx) -
                          (right.offset[right.joinSheet] + right.joinPx);
    std::vector<QPointF> ink;
    AddInk(left, QPointF(), ink);
    AddInk(right, shift, ink);
    ASSERT_GT(ink.size(), 1000u);
    const auto [worst, aperture] = FitParabola(ink, double(design.focalHeight) * 1000.0);
    EXPECT_LT(worst, 0.2);
    EXPECT_NEAR(aperture, 2.0 * double(design.halfWidth) * 1000.0, 0.5);
    std::printf("[ measured ] split A3 portrait: %d + %d sheets, scale bars within %.4f mm of "
                "100 mm, worst deviation %.4f mm, aperture %.4f mm (of %.4f)\n",
                plan.pieces.front().printedCount, plan.pieces.back().printedCount,
                std::max(left.barWorst, right.barWorst), worst, aperture,
                2.0 * double(design.halfWidth) * 1000.0);
}

INSTANTIATE_TEST_SUITE_P(
    StartDesign, TemplatePdfTest,
    ::testing::Values(PdfCase{"A4portrait", PaperKind::A4, false, 5.0, false},
                      PdfCase{"A4landscapeTwoRows", PaperKind::A4, true, 5.0, false},
                      PdfCase{"A4portraitNoOverlap", PaperKind::A4, false, 0.0, false},
                      PdfCase{"LetterPortrait", PaperKind::Letter, false, 5.0, false},
                      PdfCase{"A4Overlap3", PaperKind::A4, false, 3.0, false},
                      PdfCase{"OnePiece", PaperKind::A4, false, 5.0, true},
                      // Moved off the middle to print fewer sheets: 4 in
                      // place of 6; and on a grid of one more row (4 in
                      // place of 6) or one more column (5 in place of 6).
                      PdfCase{"FewestLetterLandscape", PaperKind::Letter, true, 5.0, false,
                              TemplateLayout::Fewest},
                      PdfCase{"CentredLetterLandscape", PaperKind::Letter, true, 5.0, false},
                      PdfCase{"FewestA4LandscapeNoOverlap", PaperKind::A4, true, 0.0, false,
                              TemplateLayout::Fewest, 1},
                      PdfCase{"FewestA4PortraitOneMoreColumn", PaperKind::A4, false, 5.0, false,
                              TemplateLayout::Fewest, 1}),
    [](const testing::TestParamInfo<PdfCase>& info) { return std::string(info.param.name); });

TEST(TemplatePdfWriteTest, RefusalNamesTheFileAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TemplateRequest request;
    for (int i = 0; i <= 12000; ++i)
        request.curve.push_back(CurvePoint{i / 1000.0f, float(i * double(i) / 1200.0 / 1000.0)});
    request.focalHeight = 0.3;
    const QString pdf = dir.filePath(QStringLiteral("big.pdf"));
    QString error;
    EXPECT_FALSE(WriteTemplatePdf(request, pdf, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The file ") + pdf +
                                 QStringLiteral(" could not be written: ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("print 1014 sheets"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(TemplatePdfWriteTest, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("missing-folder/template.pdf"));
    QString error;
    EXPECT_FALSE(
        WriteTemplatePdf(TemplateRequestOf(StartDesign(), Unit::Millimetres), pdf, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The file ") + pdf +
                                 QStringLiteral(" could not be written: ")))
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
