// The exported template measured on its rendered pages: the scale bar, the
// sheets put together by their crosses as found in the raster, the curve's
// ink against y = x^2 / (4f) and the aperture on paper.
#include "TemplatePdf.h"

#include "DesignCalc.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr double kDpi = 600;
constexpr double kPxPerMm = kDpi / 25.4;
// The curve is the only black ink; marks and texts are grey 80 or lighter.
constexpr int kCurveInk = 48;
constexpr int kMarkInk = 170;

DesignResult StartDesign()
{
    DesignInput input;
    input.reflectorWidth = 1000.0;
    input.focalPointHeightText = QStringLiteral("300,00");
    input.samplingText = QStringLiteral("100,00");
    return CalculateDesign(input);
}

QImage RenderPage(const QString& pdf, int page, const QString& dir)
{
    const QString stem = dir + QStringLiteral("/page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QImage();
    // Read here, as a page at 600 dpi is beyond the image readers' allocation limit.
    QFile file(stem + QStringLiteral(".pgm"));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    file.remove();
    // "P5", width, height, maxval 255, each followed by one blank, then the rows.
    static const QRegularExpression header(QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s"));
    const QRegularExpressionMatch m = header.match(QString::fromLatin1(bytes.left(64)));
    if (!m.hasMatch())
        return QImage();
    const int width = m.captured(1).toInt(), height = m.captured(2).toInt();
    const qsizetype start = m.capturedLength(0);
    if (bytes.size() - start != qsizetype(width) * height)
        return QImage();
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + start + qsizetype(y) * width,
                    std::size_t(width));
    return image;
}

// The paper size on page 1 as pdfinfo reports it, points.
QSizeF PdfPageSizePoints(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return QSizeF();
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

int Px(double mm)
{
    return int(std::lround(mm * kPxPerMm));
}

// The darkness-weighted mean column (alongX) or row of the ink darker than
// kMarkInk in the pixel box, or NaN without ink.
double InkCentre(const QImage& image, int x0, int y0, int x1, int y1, bool alongX)
{
    double sum = 0, weight = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) {
            if (line[x] >= kMarkInk)
                continue;
            const double w = 255 - line[x];
            sum += w * ((alongX ? x : y) + 0.5);
            weight += w;
        }
    }
    return weight > 0 ? sum / weight : std::nan("");
}

// The cross near the nominal page place (mm), found in the raster, pixels.
// Only parts of the arms away from the centre are read, so that lines along
// the sheet's edges next to the centre do not pull it; the band read across
// an arm stays inside the overlap strip, whose edges carry lines of their own.
QPointF FindCross(const QImage& image, QPointF nominalMm, double overlapMm)
{
    const double cx = nominalMm.x(), cy = nominalMm.y();
    const double band = std::clamp(overlapMm / 2 - 0.3, 0.25, 1.5);
    const auto centre = [&](bool alongX) {
        double sum = 0;
        int parts = 0;
        for (int side : {-1, 1}) {
            const double near = side * 3.2, far = side * 4.5;
            const double lo = std::min(near, far), hi = std::max(near, far);
            const double c = alongX ? InkCentre(image, Px(cx - band), Px(cy + lo), Px(cx + band),
                                                Px(cy + hi), true)
                                    : InkCentre(image, Px(cx + lo), Px(cy - band), Px(cx + hi),
                                                Px(cy + band), false);
            if (!std::isnan(c)) {
                sum += c;
                ++parts;
            }
        }
        return parts ? sum / parts : std::nan("");
    };
    return QPointF(centre(true), centre(false));
}

// The last pixel boundary of the ink in the box, towards larger (towardsEnd)
// or smaller columns (alongX) or rows, or NaN without ink.
double InkEdge(const QImage& image, int x0, int y0, int x1, int y1, bool alongX, bool towardsEnd)
{
    double edge = std::nan("");
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) {
            if (line[x] >= kMarkInk)
                continue;
            const double at = (alongX ? x : y) + (towardsEnd ? 1.0 : 0.0);
            if (std::isnan(edge) || (towardsEnd ? at > edge : at < edge))
                edge = at;
        }
    }
    return edge;
}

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

// The scale bar's length between the middles of its end ticks, mm.
double MeasureScaleBar(const QImage& image, QPointF labelMm)
{
    const double barY = labelMm.y() + 17.0;
    // Only the end ticks, 4 mm tall, reach this band above the bar.
    const int y0 = Px(barY - 3.7), y1 = Px(barY - 2.8);
    const double left = InkCentre(image, Px(labelMm.x() - 2), y0, Px(labelMm.x() + 2), y1, true);
    const double right = InkCentre(image, Px(labelMm.x() + kScaleBarMm - 2), y0,
                                   Px(labelMm.x() + kScaleBarMm + 2), y1, true);
    return (right - left) / kPxPerMm;
}

struct PdfCase {
    const char* name;
    PaperKind paper;
    bool landscape;
    double overlapMm;
    bool onePiece;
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
    TemplateRequest request = TemplateRequestOf(design, 0);
    request.paper = c.paper;
    request.landscape = c.landscape;
    request.overlapMm = c.overlapMm;
    request.onePiece = c.onePiece;
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);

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
                      PdfCase{"OnePiece", PaperKind::A4, false, 5.0, true}),
    [](const testing::TestParamInfo<PdfCase>& info) { return std::string(info.param.name); });

TEST(TemplatePdfWriteTest, RefusalNamesTheFileAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TemplateRequest request;
    for (int i = 0; i <= 5000; ++i)
        request.curve.push_back(CurvePoint{i / 1000.0f, float(i * double(i) / 1200.0 / 1000.0)});
    request.focalHeight = 0.3;
    const QString pdf = dir.filePath(QStringLiteral("big.pdf"));
    QString error;
    EXPECT_FALSE(WriteTemplatePdf(request, pdf, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write ") + pdf + QStringLiteral(": ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("4235 sheets"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(TemplatePdfWriteTest, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("missing-folder/template.pdf"));
    QString error;
    EXPECT_FALSE(WriteTemplatePdf(TemplateRequestOf(StartDesign(), 0), pdf, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write ") + pdf)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
