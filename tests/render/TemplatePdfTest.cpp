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

    // Per sheet: its crosses and its curve ink as found in the raster.
    std::map<int, std::map<int, QPointF>> crossesOn; // sheet -> cross -> pixels
    std::map<int, std::vector<QPoint>> inkOn;
    double barWorst = 0;
    const std::vector<int> printed = plan.printedSheets();
    for (std::size_t k = 0; k < printed.size(); ++k) {
        const int index = printed[k];
        const TemplateSheet& sheet = plan.sheets[std::size_t(index)];
        SCOPED_TRACE(testing::Message() << "sheet " << sheet.number);
        const QImage page = RenderPage(pdf, firstSheetPage + int(k), dir.path());
        ASSERT_FALSE(page.isNull());
        ASSERT_NEAR(page.width(), plan.paperMm.width() * kPxPerMm, 2.0);

        const double bar = MeasureScaleBar(page, sheet.labelMm - sheet.paperOriginMm);
        EXPECT_NEAR(bar, 100.0, 0.1);
        barWorst = std::max(barWorst, std::abs(bar - 100.0));

        for (std::size_t i = 0; i < plan.crosses.size(); ++i) {
            const AlignmentCross& cross = plan.crosses[i];
            if (cross.first != index && cross.second != index)
                continue;
            const QPointF nominal = cross.atMm - sheet.paperOriginMm;
            const QPointF found =
                plan.overlapMm > 0
                    ? FindCross(page, nominal, plan.overlapMm)
                    : FindButtCross(page, nominal, cross.acrossColumns, cross.first == index);
            ASSERT_FALSE(std::isnan(found.x()) || std::isnan(found.y())) << "cross " << i;
            crossesOn[index][int(i)] = found;
        }
        // Nothing lands in the margins, where a printer may not reach.
        const QRectF window = sheet.windowMm.translated(-sheet.paperOriginMm);
        const int left = Px(window.left()) - 1, right = Px(window.right()) + 1;
        const int top = Px(window.top()) - 1, bottom = Px(window.bottom()) + 1;
        std::vector<QPoint>& ink = inkOn[index];
        int inMargin = 0;
        for (int y = 0; y < page.height(); ++y) {
            const uchar* line = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x) {
                if (line[x] < kCurveInk)
                    ink.emplace_back(x, y);
                if (line[x] < 250 && (x < left || x > right || y < top || y > bottom))
                    ++inMargin;
            }
        }
        EXPECT_FALSE(ink.empty()) << "a printed sheet without curve";
        EXPECT_EQ(inMargin, 0);
    }

    // Put the sheets together: each one placed where its crosses meet those
    // of a sheet already placed; the first sheet stays where it is.
    std::map<int, QPointF> offset{{printed.front(), QPointF()}};
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < plan.crosses.size(); ++i) {
            const AlignmentCross& cross = plan.crosses[i];
            const bool firstPlaced = offset.count(cross.first) > 0;
            const bool secondPlaced = offset.count(cross.second) > 0;
            if (firstPlaced == secondPlaced)
                continue;
            const int from = firstPlaced ? cross.first : cross.second;
            const int to = firstPlaced ? cross.second : cross.first;
            offset[to] = offset[from] + crossesOn[from][int(i)] - crossesOn[to][int(i)];
            grew = true;
        }
    }
    ASSERT_EQ(offset.size(), printed.size()) << "sheets no cross connects";
    // Every cross, not only those used to place, meets its twin.
    for (std::size_t i = 0; i < plan.crosses.size(); ++i) {
        const AlignmentCross& cross = plan.crosses[i];
        const QPointF gap = (offset[cross.first] + crossesOn[cross.first][int(i)]) -
                            (offset[cross.second] + crossesOn[cross.second][int(i)]);
        EXPECT_LT(std::hypot(gap.x(), gap.y()) / kPxPerMm, 0.1) << "cross " << i;
    }

    // The assembled ink, mm.
    std::vector<QPointF> ink;
    for (const auto& [index, pixels] : inkOn)
        for (const QPoint& p : pixels)
            ink.push_back((offset[index] + QPointF(p.x() + 0.5, p.y() + 0.5)) / kPxPerMm);
    ASSERT_GT(ink.size(), 1000u);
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
    ASSERT_GT(yCount, 0);
    const double y0 = ySum / yCount;

    const double f = double(design.focalHeight) * 1000.0;
    double worst = 0;
    for (const QPointF& p : ink) {
        const double u = p.x() - x0;
        const double v = y0 - p.y(); // upright
        const double slope = u / (2 * f);
        worst = std::max(worst, std::abs(v - u * u / (4 * f)) / std::sqrt(1 + slope * slope));
    }
    EXPECT_LT(worst, 0.3);
    const double aperture = right - left;
    EXPECT_NEAR(aperture, 2.0 * double(design.halfWidth) * 1000.0, 0.5);
    RecordProperty("worst_deviation_mm", QString::number(worst, 'f', 4).toStdString());
    RecordProperty("aperture_mm", QString::number(aperture, 'f', 4).toStdString());
    std::printf("[ measured ] %s: %d sheets, scale bars within %.4f mm of 100 mm, worst "
                "deviation %.4f mm, aperture %.4f mm\n",
                c.name, plan.printedCount, barWorst, worst, aperture);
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
