/*
 * Checks how a printer's page layout is folded into a template request. A known paper size becomes
 * its paper kind and orientation, while any other size becomes a custom size in millimetres under
 * its page-size name. The margin is raised to at least the printer's least margin. The stored
 * offset correction is chosen by printer name, or by the PDF export's entry when the output is a
 * PDF file. Requests start from stale values so that every field the call must replace is seen to
 * change.
 */
#include "PrinterPaper.h"

#include "PrinterCorrection.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QSettings>

namespace {

// Sets both the margins and the least margins to the same millimetres on all four sides, so one
// number fixes how close to the edge the printer can reach.
QPageLayout Layout(QPageSize::PageSizeId id, QPageLayout::Orientation orientation,
                   double leastMarginMm)
{
    const QMarginsF least(leastMarginMm, leastMarginMm, leastMarginMm, leastMarginMm);
    return QPageLayout(QPageSize(id), orientation, least, QPageLayout::Millimeter, least);
}

TEST(PrinterPaperTest, KnownPapersPrintAsTheirExportAndOthersAtTheirOwnSize)
{
    const struct {
        const char* name;
        QPageSize::PageSizeId id;
        QPageLayout::Orientation orientation;
        std::optional<PaperKind> kind; // nothing: the printer's own paper
        bool landscape;
        QSizeF customMm;
    } cases[] = {
        {"A4 portrait", QPageSize::A4, QPageLayout::Portrait, PaperKind::A4, false, {}},
        {"A3 landscape", QPageSize::A3, QPageLayout::Landscape, PaperKind::A3, true, {}},
        {"Letter", QPageSize::Letter, QPageLayout::Portrait, PaperKind::Letter, false, {}},
        {"B5", QPageSize::B5, QPageLayout::Portrait, std::nullopt, false, {176, 250}},
        {"B5 landscape", QPageSize::B5, QPageLayout::Landscape, std::nullopt, false, {250, 176}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request;
        request.paper = PaperKind::Tabloid;
        // Each field starts at a value the call must replace or keep. Landscape is the opposite of
        // the expected orientation, and the custom size and name are stale, so a call that ignored
        // them would fail.
        request.landscape = !c.landscape;
        request.customPaperMm = QSizeF(1, 1);
        request.customPaperName = "old";
        request.onePiece = true;
        request.overlapMm = 7.0;
        ApplyPrinterPaper(request, {Layout(c.id, c.orientation, 0.0), "Laser", false});
        if (c.kind) {
            EXPECT_EQ(request.paper, *c.kind);
            EXPECT_EQ(request.landscape, c.landscape);
            EXPECT_FALSE(request.customPaperMm);
            EXPECT_TRUE(request.customPaperName.isEmpty());
        } else {
            ASSERT_TRUE(request.customPaperMm);
            EXPECT_NEAR(request.customPaperMm->width(), c.customMm.width(), 0.01);
            EXPECT_NEAR(request.customPaperMm->height(), c.customMm.height(), 0.01);
            EXPECT_EQ(request.customPaperName, "B5");
        }
        EXPECT_FALSE(request.onePiece) << "a printer prints sheets";
        // The overlap passes through untouched, and with a least margin of zero the margin stays
        // at the request's default.
        EXPECT_EQ(request.overlapMm, 7.0);
        EXPECT_EQ(request.marginMm, kDefaultTemplateMarginMm);
    }
}

TEST(PrinterPaperTest, TheMarginIsRaisedToWhatThePrinterNeeds)
{
    const struct {
        double wanted, least, expected;
    } cases[] = {{10.0, 0.0, 10.0}, {10.0, 12.7, 12.7}, {15.0, 12.7, 15.0}, {0.0, 3.0, 3.0}};
    for (const auto& c : cases) {
        const QPageLayout layout = Layout(QPageSize::A4, QPageLayout::Portrait, c.least);
        EXPECT_NEAR(PrinterTemplateMarginMm(layout, c.wanted), c.expected, 1e-9)
            << c.wanted << " " << c.least;
        TemplateRequest request;
        request.marginMm = c.wanted;
        ApplyPrinterPaper(request, {layout, "Laser", false});
        EXPECT_NEAR(request.marginMm, c.expected, 1e-9);
    }
}

TEST(PrinterPaperTest, APdfFileTakesTheCorrectionOfThePdfExport)
{
    // The user-scope INI settings are cleared before and after, so corrections stored by other
    // runs cannot change the outcome here.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Vardelo", "Vardelo").clear();
    ASSERT_TRUE(StorePrinterCorrection(kPdfExportTarget, {0.5, -0.3}));
    ASSERT_TRUE(StorePrinterCorrection("Laser", {1.0, 2.0}));
    const QPageLayout a4 = Layout(QPageSize::A4, QPageLayout::Portrait, 0.0);
    TemplateRequest request;
    ApplyPrinterPaper(request, {a4, "Laser", false});
    EXPECT_EQ(request.correction, (PrinterCorrection{1.0, 2.0}));
    ApplyPrinterPaper(request, {a4, "Laser", true});
    EXPECT_EQ(request.correction, (PrinterCorrection{0.5, -0.3}));
    // A printer with no stored correction gets none, not the one left on this request by the
    // previous call.
    ApplyPrinterPaper(request, {a4, "Never calibrated", false});
    EXPECT_TRUE(request.correction.isNone());
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Vardelo", "Vardelo").clear();
}

} // namespace
