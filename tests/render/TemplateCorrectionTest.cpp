// A template with a printer correction, measured on its rendered pages
#include "StartDesign.h"
// against the same template without one: the curve, the crosses and the
// scale bar come out larger or smaller by exactly the correction, and the
// sheets still fit their paper.
#include "TemplatePdf.h"

#include "DesignCalc.h"
#include "PdfRaster.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

namespace {

// The only values the tests read from this correction are its xFactor() and yFactor(), which the
// curve, the crosses, the scale bar and the printable area are each checked against.
const PrinterCorrection kCorrection{0.5, -0.3};
// "To 0.05 %" of the measured length.
constexpr double kRatioTolerance = 0.0005;

TemplateRequest StartRequest(bool onePiece, PrinterCorrection correction)
{
    // Every request starts from the same design in millimetres, so plain and corrected runs differ
    // only in onePiece and the correction.
    TemplateRequest request = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    request.onePiece = onePiece;
    request.correction = correction;
    return request;
}

// The box of the curve's ink (black), pixels.
QRectF CurveInkBox(const QImage& page)
{
    // The box starts inverted (left at the width, right at -1) so the first dark pixel sets all
    // four sides, and right and bottom are one past the last dark pixel; with no dark pixel right
    // stays -1 and the box comes back empty, which the tests assert against.
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        // Each pixel is read as one byte, so the page is expected in a one-byte grey format.
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            if (line[x] < kCurveInk) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    }
    return right < 0 ? QRectF() : QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The curve's box is in pixels; the scale bar and the page size are in millimetres.
struct Measured {
    QRectF curve; // pixels
    double barMm = 0.0;
    QSizeF pageMm;
};

Measured MeasureOnePiece(const TemplateRequest& request, const QString& dir)
{
    // Both calls write the same file name, so each measurement is taken and returned before the
    // next call overwrites the PDF.
    const QString pdf = dir + QStringLiteral("/one.pdf");
    QString error;
    // EXPECT rather than ASSERT, since an ASSERT cannot return from a function with a value; a
    // failed write still shows up through the null page check below.
    EXPECT_TRUE(WriteTemplatePdf(request, pdf, &error)) << error.toStdString();
    const TemplatePlan plan = PlanTemplate(request);
    const QImage page = RenderPage(pdf, 1, dir);
    EXPECT_FALSE(page.isNull());
    const QSizeF points = PdfPageSizePoints(pdf);
    const TemplateSheet& sheet = plan.sheets.front();
    // The scale bar is looked for at the first sheet's label, mapped onto paper coordinates; the
    // page size converts PDF points to mm (1 pt = 25.4 / 72 mm).
    return {CurveInkBox(page), MeasureScaleBar(page, plan.onPaper(sheet, sheet.labelMm)),
            points * 25.4 / 72};
}

TEST(TemplateCorrectionTest, OnePieceComesOutLargerAndSmallerByTheCorrection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Measured plain = MeasureOnePiece(StartRequest(true, {}), dir.path());
    const Measured corrected = MeasureOnePiece(StartRequest(true, kCorrection), dir.path());
    ASSERT_FALSE(plain.curve.isEmpty());
    ASSERT_FALSE(corrected.curve.isEmpty());

    // The curve's ink is 0,25 mm wide across its run; its box grows by the
    // factors less what the line width adds, which is not scaled away.
    const double line = 0.25 * kPxPerMm;
    // A centre line spanning 100 mm drawn 0.25 mm wide gives a 100.25 mm box; taking the line
    // width off both boxes compares the centre-line spans, which is what the correction scales.
    const double xRatio = (corrected.curve.width() - line) / (plain.curve.width() - line);
    const double yRatio = (corrected.curve.height() - line) / (plain.curve.height() - line);
    EXPECT_NEAR(xRatio, kCorrection.xFactor(), kRatioTolerance);
    EXPECT_NEAR(yRatio, kCorrection.yFactor(), kRatioTolerance);
    // Uncorrected, the bar must print at its true 100 mm before its corrected length is compared
    // as a ratio.
    EXPECT_NEAR(plain.barMm, 100.0, 0.05);
    EXPECT_NEAR(corrected.barMm / plain.barMm, kCorrection.xFactor(), kRatioTolerance);
    // The page grows with what it carries; the margins stay as they are.
    const TemplatePlan plainPlan = PlanTemplate(StartRequest(true, {}));
    const TemplatePlan correctedPlan = PlanTemplate(StartRequest(true, kCorrection));
    // 0.18 mm is just over half a point (0.5 × 25.4 / 72 ≈ 0.176 mm).
    EXPECT_NEAR(corrected.pageMm.width(), correctedPlan.paperMm.width(), 0.18);
    EXPECT_NEAR(corrected.pageMm.height(), correctedPlan.paperMm.height(), 0.18);
    // Paper minus both margins scales by the x factor exactly, so the margins themselves stay the
    // same size.
    EXPECT_NEAR(correctedPlan.paperMm.width() - 2 * correctedPlan.marginMm,
                (plainPlan.paperMm.width() - 2 * plainPlan.marginMm) * kCorrection.xFactor(), 1e-9);
    std::printf("[ measured ] curve x %.5f, y %.5f, scale bar %.4f mm -> %.4f mm\n", xRatio, yRatio,
                plain.barMm, corrected.barMm);
}

TEST(TemplateCorrectionTest, SheetsCarryTheCorrectionInEveryMarkAndStillFitThePaper)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TemplateRequest request = StartRequest(false, kCorrection);
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);
    const QString pdf = dir.filePath(QStringLiteral("template.pdf"));
    QString error;
    ASSERT_TRUE(WriteTemplatePdf(request, pdf, &error)) << error.toStdString();
    // One page comes before the sheets, so sheet k is rendered from page 2 + k.
    ASSERT_EQ(PdfPageCount(pdf), plan.printedCount + 1);

    int crossPairs = 0;
    const std::vector<int> printed = plan.printedSheets();
    for (std::size_t k = 0; k < printed.size(); ++k) {
        const int index = printed[k];
        const TemplateSheet& sheet = plan.sheets[std::size_t(index)];
        SCOPED_TRACE(testing::Message() << "sheet " << sheet.number);
        const QImage page = RenderPage(pdf, 2 + int(k), dir.path());
        ASSERT_FALSE(page.isNull());
        // The rendered width must match the planned paper within 2 px, or every mm-from-pixel
        // reading below would be off.
        ASSERT_NEAR(page.width(), plan.paperMm.width() * kPxPerMm, 2.0);

        EXPECT_NEAR(MeasureScaleBar(page, plan.onPaper(sheet, sheet.labelMm)),
                    kScaleBarMm * kCorrection.xFactor(), kScaleBarMm * kRatioTolerance);

        // The crosses where the correction puts them, and as far apart on
        // paper as on the template times the factors.
        std::vector<std::pair<QPointF, QPointF>> crosses; // template mm, found mm
        for (const AlignmentCross& cross : plan.crosses) {
            // Only crosses shared with this sheet can be found on its page.
            if (cross.first != index && cross.second != index)
                continue;
            const QPointF nominal = plan.onPaper(sheet, cross.atMm);
            // FindCross answers in pixels; dividing by kPxPerMm puts found and nominal both in
            // paper mm.
            const QPointF found = FindCross(page, nominal, plan.overlapMm) / kPxPerMm;
            ASSERT_FALSE(std::isnan(found.x()) || std::isnan(found.y()));
            EXPECT_LT(std::hypot(found.x() - nominal.x(), found.y() - nominal.y()), 0.05);
            crosses.emplace_back(cross.atMm, found);
        }
        for (std::size_t i = 0; i < crosses.size(); ++i)
            for (std::size_t j = i + 1; j < crosses.size(); ++j) {
                const QPointF onTemplate = crosses[j].first - crosses[i].first;
                const QPointF onPaper = crosses[j].second - crosses[i].second;
                // Short spans are skipped because a fixed position error weighs more in their
                // ratio: 0.025 mm over 50 mm is already the 0.0005 tolerance.
                if (std::abs(onTemplate.x()) > 50) {
                    EXPECT_NEAR(onPaper.x() / onTemplate.x(), kCorrection.xFactor(),
                                kRatioTolerance);
                    // Each qualifying axis of a pair counts once, so one pair can add two; the
                    // final check needs at least one.
                    ++crossPairs;
                }
                if (std::abs(onTemplate.y()) > 50) {
                    EXPECT_NEAR(onPaper.y() / onTemplate.y(), kCorrection.yFactor(),
                                kRatioTolerance);
                    ++crossPairs;
                }
            }

        // Nothing lands in the margins of the real paper.
        const QRectF window(plan.onPaper(sheet, sheet.windowMm.topLeft()),
                            plan.onPaper(sheet, sheet.windowMm.bottomRight()));
        // The window, mapped to paper, must sit exactly on the margins of the corrected paper.
        EXPECT_NEAR(window.left(), plan.marginMm, 1e-9);
        EXPECT_NEAR(window.top(), plan.marginMm, 1e-9);
        EXPECT_NEAR(window.right(), plan.paperMm.width() - plan.marginMm, 1e-9);
        EXPECT_NEAR(window.bottom(), plan.paperMm.height() - plan.marginMm, 1e-9);
        int inMargin = 0;
        for (int y = 0; y < page.height(); ++y) {
            const uchar* line = page.constScanLine(y);
            // Anything darker than 250 counts as ink; one pixel of slack beyond the rounded window
            // edges absorbs rounding and antialiasing at the border.
            for (int x = 0; x < page.width(); ++x)
                if (line[x] < 250 && (x < Px(window.left()) - 1 || x > Px(window.right()) + 1 ||
                                      y < Px(window.top()) - 1 || y > Px(window.bottom()) + 1))
                    ++inMargin;
        }
        EXPECT_EQ(inMargin, 0);
    }
    EXPECT_GT(crossPairs, 0) << "no crosses far enough apart to measure";
}

} // namespace
