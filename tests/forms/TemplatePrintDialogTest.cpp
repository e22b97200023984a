#include "TemplatePrintDialog.h"
#include "DesignRequest.h"
#include "PrinterCorrection.h"
#include "ScriptedPrompts.h"
#include "StartDesign.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The 1000 x 250 mm curve (focal height 250 mm): on A4 portrait with the
// default margin and overlap, 2 rows of 6 sheets.
TemplateRequest Request(std::vector<CurvePoint> curve, double focalHeight = 0.25)
{
    TemplateRequest request;
    request.curve = std::move(curve);
    request.focalHeight = focalHeight;
    request.designLine = QStringLiteral("Focal height 250,00 mm, aperture 1000,00 mm");
    return request;
}
const std::vector<CurvePoint> kCurve = {{0.0f, 0.0f}, {0.25f, 0.0625f}, {0.5f, 0.25f}};

struct TemplatePrintDialogTest : ::testing::Test {
    // No correction stored by another test.
    TemplatePrintDialogTest()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Vardelo", "Vardelo").clear();
    }
    QTemporaryDir dir;
    QString pdf = dir.filePath("out.pdf");
    QPrinter printer{QPrinter::HighResolution};
    ScriptedPrompts prompts;
    std::unique_ptr<TemplatePrintDialog> dialog;

    // One answer per printer-setup dialog: true confirms A4 into the PDF file.
    void open(TemplateRequest request, const std::vector<bool>& answers,
              QPageSize::PageSizeId paper = QPageSize::A4)
    {
        for (const bool confirm : answers)
            if (confirm)
                prompts.confirmPrinterSetup(ScriptedPrompts::PdfPrinter(pdf, paper));
            else
                prompts.cancelPrinterSetup();
        dialog =
            std::make_unique<TemplatePrintDialog>(nullptr, std::move(request), prompts, printer);
        dialog->show();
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

    const TemplatePlan& plan() const { return dialog->state().plan; }

    // Drags the overlay from a point on it (panel pixels) to another and lets go.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(dialog->curveOverlay, Qt::LeftButton, {},
                          from - dialog->curveOverlay->pos());
        QTest::mouseMove(dialog->curveOverlay, to - dialog->curveOverlay->pos());
        QTest::mouseRelease(dialog->curveOverlay, Qt::LeftButton, {},
                            to - dialog->curveOverlay->pos());
    }
};

TEST_F(TemplatePrintDialogTest, EmptyCurveNeverBecomesReadyAndPrintsNothing)
{
    open(Request({}), {true, true});
    EXPECT_FALSE(dialog->state().printerReady);
    EXPECT_FALSE(dialog->sheetsImage->isVisible());
    EXPECT_FALSE(dialog->curveOverlay->isVisible());
    QTest::mouseClick(dialog->setupButton, Qt::LeftButton);
    EXPECT_EQ(setupCalls(), 2);
    EXPECT_FALSE(dialog->state().printerReady);
    dialog->printTemplate();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The dialog says why instead of showing an empty panel.
    EXPECT_TRUE(dialog->notReadyLabel->isVisible());
    EXPECT_TRUE(dialog->notReadyLabel->text().contains("press OK first"));
    EXPECT_TRUE(dialog->printedSummary().isEmpty());
}

TEST_F(TemplatePrintDialogTest, CancelledSetupStaysNotReady)
{
    open(Request(kCurve), {false});
    EXPECT_FALSE(dialog->state().printerReady);
    EXPECT_FALSE(dialog->curveOverlay->isVisible());
    EXPECT_TRUE(dialog->notReadyLabel->text().contains("Printer Setup"));
    dialog->printTemplate();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(TemplatePrintDialogTest, ThePreviewShowsTheSheetsThatWillPrint)
{
    open(Request(kCurve), {true});
    ASSERT_TRUE(dialog->state().printerReady);
    // The printer's paper, the default margin and overlap: the export's plan.
    TemplateRequest a4 = Request(kCurve);
    const TemplatePlan expected = PlanTemplate(a4);
    EXPECT_EQ(plan().paperName, "A4");
    EXPECT_EQ(plan().paperMm, QSizeF(210, 297));
    EXPECT_EQ(plan().rows, expected.rows);
    EXPECT_EQ(plan().columns, expected.columns);
    EXPECT_EQ(plan().printedCount, expected.printedCount);
    EXPECT_EQ(plan().vertexMm, expected.vertexMm);
    ASSERT_LT(plan().printedCount, plan().rows * plan().columns) << "the case needs empty sheets";

    const TemplatePreview& preview = dialog->state().preview;
    EXPECT_EQ(dialog->sheetsImage->geometry(), QRect(QPoint(0, 0), preview.paperImage));
    EXPECT_EQ(dialog->curveOverlay->geometry(), preview.overlay);
    EXPECT_EQ(preview.paperImage.width(), 506);
    EXPECT_EQ(dialog->size(), preview.clientSize);
    EXPECT_TRUE(dialog->sheetsLabel->text().startsWith(
        QStringLiteral("%1 sheets of A4 portrait").arg(plan().printedCount)));
    // Empty sheets are grey; printed ones white, outlined.
    const QImage& grid = dialog->sheetsImage->image()->raster();
    const double s = preview.pixelsPerMm;
    for (const TemplateSheet& sheet : plan().sheets) {
        const QPoint pixel = (sheet.windowMm.topLeft() * s).toPoint() + QPoint(3, 3);
        EXPECT_EQ(grid.pixelColor(pixel) == QColor(Qt::white), sheet.printed)
            << "row " << sheet.row << " column " << sheet.column;
    }
    // The overlay carries the curve: its vertex lies at the middle of its bottom border.
    const QImage& curve = dialog->curveOverlay->image()->raster();
    const QPoint vertex(curve.width() / 2, int(curve.height() - kTemplateBorderMm * s));
    EXPECT_NE(curve.pixelColor(vertex), QColor(Qt::white));
}

TEST_F(TemplatePrintDialogTest, DraggingPlacesTheCurveInMillimetresAndKeepsItOnTheSheets)
{
    open(Request(kCurve), {true});
    const double s = dialog->state().preview.pixelsPerMm;
    const QPointF centred = plan().vertexMm;
    const QPoint on = dialog->curveOverlay->geometry().center();

    // Ten pixels left: the vertex moves by ten pixels' worth of whole
    // millimetres, and on by the few that keep the axis clear of the strip
    // where two columns meet.
    drag(on, on - QPoint(10, 0));
    EXPECT_NEAR(plan().vertexMm.x(), centred.x() - 10 / s, 1.0 + kCrossAxisClearanceMm);
    EXPECT_EQ(plan().vertexMm.x(), std::round(plan().vertexMm.x()));
    EXPECT_EQ(dialog->curveOverlay->geometry(), dialog->state().preview.overlay);

    // Far past the right and bottom edges: the curve's box stops at the grid's edge.
    const QPoint now = dialog->curveOverlay->geometry().center();
    drag(now, now + QPoint(2000, 2000));
    EXPECT_DOUBLE_EQ(plan().vertexMm.x(),
                     plan().templateMm.width() - plan().halfWidthMm - kTemplateBorderMm);
    EXPECT_DOUBLE_EQ(plan().vertexMm.y(), plan().templateMm.height() - kTemplateBorderMm);
    EXPECT_LE(dialog->curveOverlay->geometry().right(), dialog->sheetsImage->geometry().right());

    // Another setup, even a cancelled one, puts the curve back as it was laid out.
    prompts.cancelPrinterSetup();
    QTest::mouseClick(dialog->setupButton, Qt::LeftButton);
    EXPECT_TRUE(dialog->state().printerReady);
    EXPECT_EQ(plan().vertexMm, centred);
}

// The curve goes where it prints the fewest sheets, and the label says what
// that saves; the printer's orientation is kept, and where the other one
// would print fewer the label says so. The start design on Letter: 5 sheets
// portrait either way, 4 landscape moved (6 centred).
TEST_F(TemplatePrintDialogTest, TheCurveLiesWhereItPrintsTheFewestSheets)
{
    const struct {
        QPageLayout::Orientation orientation;
        const char* label;
    } cases[] = {
        {QPageLayout::Portrait,
         "5 sheets of Letter portrait and the overview. Landscape would print 4 (Printer Setup)."},
        {QPageLayout::Landscape, "4 sheets of Letter landscape and the overview. Fewest sheets: 4 "
                                 "instead of 6 centred."},
    };
    for (const auto& c : cases) {
        prompts.confirmPrinterSetup(
            ScriptedPrompts::PdfPrinter(pdf, QPageSize::Letter, 600, c.orientation));
        dialog = std::make_unique<TemplatePrintDialog>(
            nullptr, TemplateRequestOf(StartDesign(), Unit::Millimetres), prompts, printer);
        dialog->show();
        for (int i = 0; i < 20 && !dialog->state().printerReady; ++i)
            QTest::qWait(5);
        ASSERT_TRUE(dialog->state().printerReady);
        EXPECT_EQ(dialog->sheetsLabel->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(plan().landscape, c.orientation == QPageLayout::Landscape);
    }
    // Dragged, the curve stays where the user put it and nothing is claimed.
    const QPoint on = dialog->curveOverlay->geometry().center();
    drag(on, on + QPoint(dialog->curveOverlay->x() > 0 ? -2000 : 2000, 0));
    EXPECT_TRUE(plan().placedByHand);
    EXPECT_FALSE(dialog->sheetsLabel->text().contains(QStringLiteral("Fewest")))
        << dialog->sheetsLabel->text().toStdString();
}

// The start design on A4 portrait prints fewest on a grid of one more
// column (5 sheets instead of 6); moved by hand, the curve stays on that
// grid rather than being pushed back onto the narrower one.
TEST_F(TemplatePrintDialogTest, DraggingOnTheFewestSheetsWiderGridKeepsIt)
{
    open(TemplateRequestOf(StartDesign(), Unit::Millimetres), {true});
    ASSERT_TRUE(dialog->state().printerReady);
    ASSERT_EQ(plan().layout, TemplateLayout::Fewest);
    ASSERT_EQ(plan().extraColumns, 1);
    const int columns = plan().columns;
    const QPointF before = plan().vertexMm;
    const double s = dialog->state().preview.pixelsPerMm;
    const QPoint on = dialog->curveOverlay->geometry().center();
    drag(on, on + QPoint(10, 0));
    EXPECT_TRUE(plan().placedByHand);
    EXPECT_EQ(plan().columns, columns);
    EXPECT_EQ(plan().extraColumns, 1);
    EXPECT_NEAR(plan().vertexMm.x(), before.x() + 10 / s, 1.0 + kCrossAxisClearanceMm);
    EXPECT_EQ(dialog->curveOverlay->geometry(), dialog->state().preview.overlay);
}

// Where the two halves print fewer sheets on pieces of their own, the dialog
// shows and prints the split; dragged, the whole curve lies where it is put.
TEST_F(TemplatePrintDialogTest, TheSplitAtTheAxisIsShownPrintedAndOverriddenByADrag)
{
    open(DesignRequest(1200, 100, 300), {true}, QPageSize::A3);
    ASSERT_TRUE(dialog->state().printerReady);
    ASSERT_TRUE(plan().split());
    EXPECT_EQ(dialog->sheetsLabel->text(),
              "4 sheets of A3 portrait and the overview. Fewest sheets: 4 instead of 5 centred, "
              "in two halves joined at the axis. Landscape would print 3 (Printer Setup).")
        << dialog->sheetsLabel->text().toStdString();
    // Four lines of it: the button panel grows so that none is cut off.
    QLabel* label = dialog->sheetsLabel;
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_EQ(dialog->size(), dialog->state().preview.clientSize);
    EXPECT_EQ(label->parentWidget()->geometry().bottom(), dialog->height() - 1);
    // The preview shows the pieces joined, the curve's box on them.
    EXPECT_EQ(dialog->curveOverlay->geometry(), dialog->state().preview.overlay);
    EXPECT_TRUE(dialog->sheetsImage->geometry().contains(dialog->curveOverlay->geometry()));
    QTest::mouseClick(dialog->printButton, Qt::LeftButton);
    EXPECT_EQ(PdfPageCount(pdf), 1 + 4);

    const QPoint on = dialog->curveOverlay->geometry().center();
    drag(on, on + QPoint(10, 0));
    EXPECT_TRUE(plan().placedByHand);
    EXPECT_FALSE(plan().split());
    EXPECT_FALSE(dialog->sheetsLabel->text().contains(QStringLiteral("Fewest")))
        << dialog->sheetsLabel->text().toStdString();
}

TEST_F(TemplatePrintDialogTest, PrintWritesTheOverviewAndEveryPrintedSheet)
{
    open(Request(kCurve), {true});
    ASSERT_FALSE(printer.fullPage());
    QTest::mouseClick(dialog->printButton, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(PdfPageCount(pdf), 1 + plan().printedCount);
    EXPECT_EQ(dialog->printedSummary(),
              QStringLiteral("%1 sheets printed to %2").arg(plan().printedCount).arg(pdf));
    EXPECT_EQ(printer.docName(), "Parabolar 1:1 Plot");
    // The other printouts on this printer keep their printable-area origin.
    EXPECT_FALSE(printer.fullPage());
    QTest::mouseClick(dialog->closeButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(TemplatePrintDialogTest, AVertexOnlyCurveAndAnUnknownPaperStillPrint)
{
    // B5 is none of the export's papers: the printer's own size is used.
    open(Request({{0.0f, 0.0f}}), {true}, QPageSize::B5);
    ASSERT_TRUE(dialog->state().printerReady) << dialog->notReadyLabel->text().toStdString();
    EXPECT_EQ(plan().paperName, "B5");
    EXPECT_EQ(plan().paperMm, QSizeF(176, 250));
    EXPECT_EQ(plan().printedCount, 1);
    dialog->printTemplate();
    EXPECT_EQ(PdfPageCount(pdf), 2);
}

TEST_F(TemplatePrintDialogTest, TheStoredCorrectionOfThePrinterIsApplied)
{
    // Printing into a PDF file takes the correction of the PDF export.
    ASSERT_TRUE(StorePrinterCorrection(kPdfExportTarget, PrinterCorrection{0.5, -0.3}));
    ASSERT_TRUE(StorePrinterCorrection("Some other printer", PrinterCorrection{2.0, 2.0}));
    open(Request(kCurve), {true});
    ASSERT_TRUE(dialog->state().printerReady);
    EXPECT_EQ(plan().correction, (PrinterCorrection{0.5, -0.3}));
    EXPECT_TRUE(dialog->sheetsLabel->text().contains(
        QStringLiteral("and the overview, printer correction x +0,50 %, y \u22120,30 %")))
        << dialog->sheetsLabel->text().toStdString();
    // Drawn times the factors, a sheet's window still fits the paper inside its margins.
    const TemplateSheet& first = plan().sheets.front();
    EXPECT_NEAR(first.windowMm.width() * 1.005, 210 - 2 * plan().marginMm, 1e-9);
    EXPECT_NEAR(first.windowMm.height() * 0.997, 297 - 2 * plan().marginMm, 1e-9);
}

TEST_F(TemplatePrintDialogTest, ATemplateOfTooManySheetsIsRefusedWithTheReason)
{
    // 200 m across on A4.
    open(Request({{0.0f, 0.0f}, {100.0f, 1.0f}}, 2500.0), {true});
    EXPECT_FALSE(dialog->state().printerReady);
    EXPECT_FALSE(dialog->sheetsImage->isVisible());
    EXPECT_TRUE(dialog->notReadyLabel->isVisible());
    EXPECT_TRUE(dialog->notReadyLabel->text().contains("would print"))
        << dialog->notReadyLabel->text().toStdString();
    EXPECT_TRUE(dialog->notReadyLabel->text().contains("one piece"));
    EXPECT_FALSE(dialog->printButton->isEnabled());
    dialog->printTemplate();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

} // namespace
