/*
 * Tests TPrintOneForm, a dialog that spreads a curve over printer sheets. It is built with curve
 * points, a point count, 1000.0f, the scripted prompts and a printer, and asks for printer setup
 * once after it is shown. A confirmed setup makes state().printerReady true and lays out a paper
 * preview (imgPaper) with a draggable curve overlay (imgCurve) inside panImg. Printing fills
 * state().tiles and writes the PDF; closing empties them. The fixture's open() queues the setup
 * answers, shows the form and waits for that first request. The mouse helpers turn preview-panel
 * points into the overlay-local points QTest needs.
 */
#include "ScriptedPrompts.h"
#include "dlgPrintOne.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The 1000 x 250 mm curve: A4 gives 5 x 1 sheets, preview 506 x 143, overlay 484 x 120.
const CurvePoint kCurve[] = {{0.0f, 0.0f}, {0.25f, 0.0625f}, {0.5f, 0.25f}};

// dir is declared before pdf, whose initializer uses it.
struct PrintOneForm : ::testing::Test {
    QTemporaryDir dir;
    QString pdf = dir.filePath("out.pdf");
    QPrinter printer{QPrinter::HighResolution};
    ScriptedPrompts prompts;
    std::unique_ptr<TPrintOneForm> form;

    // One answer per printer-setup dialog: true confirms A4 into the PDF file.
    void open(const CurvePoint* points, int count, const std::vector<bool>& answers)
    {
        // Answers are used in order: the first by the setup raised on show, later ones by
        // btnSetupDlg.
        for (const bool confirm : answers)
            if (confirm)
                prompts.confirmPrinterSetup(ScriptedPrompts::PdfPrinter(pdf));
            else
                prompts.cancelPrinterSetup();
        form = std::make_unique<TPrintOneForm>(nullptr, points, count, 1000.0f, prompts, printer);
        form->show();
        // The setup request arrives through events after show, so this waits up to 20 × 5 ms.
        // Exactly one request must have come.
        for (int i = 0; i < 20 && setupCalls() == 0; ++i)
            QTest::qWait(5);
        ASSERT_EQ(setupCalls(), 1);
    }

    long setupCalls() const
    {
        return std::count_if(
            prompts.requests().begin(), prompts.requests().end(),
            [](const auto& r) { return r.kind == ScriptedPrompts::Kind::PrinterSetup; });
    }

    // Mouse on the overlay at a point given in the preview panel's pixels.
    void press(QPoint panel)
    {
        // Subtracting the overlay's position gives local coordinates: with the overlay at (10, 5),
        // panel (110, 55) becomes (100, 50).
        QTest::mousePress(form->imgCurve, Qt::LeftButton, {}, panel - form->imgCurve->pos());
    }
    void dragTo(QPoint panel) { QTest::mouseMove(form->imgCurve, panel - form->imgCurve->pos()); }
    void release(QPoint panel)
    {
        QTest::mouseRelease(form->imgCurve, Qt::LeftButton, {}, panel - form->imgCurve->pos());
    }
};

TEST_F(PrintOneForm, EmptyCurveNeverBecomesReadyAndPrintsNothing)
{
    // Both answers confirm, yet an empty curve never becomes ready. The second answer is used by
    // the explicit setup click, raising the count to two.
    open(nullptr, 0, {true, true});
    EXPECT_FALSE(form->state().printerReady);
    EXPECT_FALSE(form->imgPaper->isVisible());
    EXPECT_FALSE(form->imgCurve->isVisible());
    QTest::mouseClick(form->btnSetupDlg, Qt::LeftButton);
    EXPECT_EQ(setupCalls(), 2);
    EXPECT_FALSE(form->state().printerReady);
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The dialog says why instead of showing an empty panel.
    EXPECT_TRUE(form->lblNotReady->isVisible());
    EXPECT_TRUE(form->lblNotReady->text().contains("press OK first"));
    EXPECT_TRUE(form->printedSummary().isEmpty());
}

TEST_F(PrintOneForm, CancelledSetupStaysNotReady)
{
    open(kCurve, 3, {false});
    EXPECT_FALSE(form->state().printerReady);
    EXPECT_FALSE(form->imgCurve->isVisible());
    EXPECT_TRUE(form->lblNotReady->text().contains("Printer Setup"));
    // Called directly, so printing is tried even though no button click could reach it.
    form->btnPrintClick();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintOneForm, ConfirmedSetupShowsThePreviewWithTheOverlayInTheCorner)
{
    open(kCurve, 3, {true});
    ASSERT_TRUE(form->state().printerReady);
    // A4 reported as 209 × 297 mm for the sheet.
    EXPECT_EQ(form->state().sheet.paperWidthMm, 209);
    EXPECT_EQ(form->state().sheet.paperHeightMm, 297);
    EXPECT_TRUE(form->imgPaper->isVisible());
    EXPECT_TRUE(form->imgCurve->isVisible());
    // The preview panel is 506 × 143 and the overlay 484 × 120 starts at its top-left corner. The
    // form adds 41 px below the panel.
    EXPECT_EQ(form->imgPaper->geometry(), QRect(0, 0, 506, 143));
    EXPECT_EQ(form->imgCurve->geometry(), QRect(0, 0, 484, 120));
    EXPECT_EQ(form->size(), QSize(506, 184));
    EXPECT_EQ(form->panImg->size(), QSize(506, 143));
    // The grid shows the sheet boundaries; the overlay carries the outline.
    EXPECT_EQ(form->imgPaper->image()->raster().pixelColor(101, 50), QColor(Qt::red));
    EXPECT_EQ(form->imgCurve->image()->raster().pixelColor(1, 1), QColor(Qt::black));
}

TEST_F(PrintOneForm, DragStopsAtTheEdgesAndRegrabsWhenThePointerComesBack)
{
    open(kCurve, 3, {true});
    press({100, 50});
    dragTo({110, 55});
    // The pointer moved (10, 5) from the grab point, so the overlay moves the same amount.
    EXPECT_EQ(form->imgCurve->pos(), QPoint(10, 5));
    dragTo({1000, 55}); // far past the right edge: stops there, pointer leaves
    // Movement stops at x = 506 − 484 = 22.
    EXPECT_EQ(form->imgCurve->pos(), QPoint(22, 5));
    dragTo({1000, 300}); // outside the overlay: nothing moves
    EXPECT_EQ(form->imgCurve->pos(), QPoint(22, 5));
    dragTo({122, 60}); // back over the overlay: a new grab point, no jump
    EXPECT_EQ(form->imgCurve->pos(), QPoint(22, 5));
    dragTo({112, 400}); // down past the bottom edge
    // x follows the pointer back by 10 to 12, while y stops at 143 − 120 = 23.
    EXPECT_EQ(form->imgCurve->pos(), QPoint(12, 23));
    release({112, 400});

    press({50, 30});
    dragTo({-500, -500});
    // A drag far up and left stops at the panel origin.
    EXPECT_EQ(form->imgCurve->pos(), QPoint(0, 0));
    release({-500, -500});
}

TEST_F(PrintOneForm, SetupPutsTheOverlayBackEvenWhenCancelled)
{
    // The second answer cancels the explicit setup: the form stays ready but the overlay returns
    // to (0, 0).
    open(kCurve, 3, {true, false});
    press({100, 50});
    dragTo({110, 60});
    release({110, 60});
    ASSERT_EQ(form->imgCurve->pos(), QPoint(10, 10));
    QTest::mouseClick(form->btnSetupDlg, Qt::LeftButton); // cancelled
    EXPECT_TRUE(form->state().printerReady);
    EXPECT_EQ(form->imgCurve->pos(), QPoint(0, 0));
}

TEST_F(PrintOneForm, PrintWritesOnePagePerSheetAndCloseReleasesEverything)
{
    open(kCurve, 3, {true});
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // Five tiles, one per sheet of the 5 × 1 arrangement.
    EXPECT_EQ(form->state().tiles.size(), 5u);
    EXPECT_FALSE(form->lblNotReady->isVisible());
    EXPECT_EQ(form->printedSummary(), "5 sheets printed to " + pdf);
    QTest::mouseClick(form->btnClose, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Closing empties the tiles, and afterwards the setup handler raises no further request.
    EXPECT_TRUE(form->state().tiles.empty());
    form->btnSetupDlgClick(); // no setup dialog any more
    EXPECT_EQ(setupCalls(), 1);
}

TEST_F(PrintOneForm, DegenerateCurvesLayOutAndPrintWithoutFailing)
{
    // A curve opening downwards is shown and printed upright, like its mirror.
    const CurvePoint down[] = {{0.0f, 0.0f}, {0.25f, -0.0625f}, {0.5f, -0.25f}};
    open(down, 3, {true});
    ASSERT_TRUE(form->state().printerReady);
    EXPECT_EQ(form->imgCurve->geometry(), QRect(0, 0, 484, 120));
    const QImage& outline = form->imgCurve->image()->raster();
    // (0.25, 0.0625) m lies at column 242 + 121 and row 120 - 30 of the outline.
    EXPECT_EQ(outline.pixelColor(363, 89), QColor(Qt::blue));
    form->btnPrintClick();
    ASSERT_EQ(form->state().tiles.size(), 5u);
    // The middle tile of the five holds exactly one curve point.
    EXPECT_EQ(form->state().tiles[2].points.size(), 1u);
}

TEST_F(PrintOneForm, VertexOnlyCurveNeedsOneSheet)
{
    const CurvePoint vertex[] = {{0.0f, 0.0f}};
    open(vertex, 1, {true});
    ASSERT_TRUE(form->state().printerReady);
    // A single point fits one sheet, so the preview is 1 × 1 and printing gives one tile holding
    // that point.
    EXPECT_EQ(form->state().preview.pageColumns, 1);
    EXPECT_EQ(form->state().preview.pageRows, 1);
    form->btnPrintClick();
    ASSERT_EQ(form->state().tiles.size(), 1u);
    EXPECT_EQ(form->state().tiles[0].points.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

} // namespace
