/*
 * Plans and previews a full-scale printout of a curve tiled over printer sheets, then prints it.
 * The printer setup is offered once, after the dialog first shows. Each successful setup copies
 * the printer's paper, margins and correction into the request and replans. showPlan then draws
 * the sheet grid with a draggable curve overlay above it. Releasing a drag replans with the vertex
 * taken from where the overlay now lies. state_ carries the request, plan, preview and grab point
 * between these handlers, and printerReady gates both the preview and Print.
 */
#include "dlgPrintOne.h"

#include "ClassicFont.h"
#include "PrintCommands.h"
#include "PrinterCorrection.h"
#include "Prompts.h"
#include "TemplatePdf.h"
#include "TemplatePreviewImage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {

constexpr QSize kButtonSize{75, 25};
// Design x of the buttons in a 506-pixel-wide panel; they keep their distance
// from the right edge when the form grows.
constexpr int kSetupX = 235;
constexpr int kPrintX = 315;
constexpr int kCloseX = 419;
constexpr int kButtonsY = 8;

} // namespace

// Takes the largest of the wanted margin and the printer's four minimum margins, in millimetres.
// For example, a wanted 5 with minimums 3, 4, 6 and 4 gives 6.
double PrinterTemplateMarginMm(const QPrinter& printer, double wantedMm)
{
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    return std::max({wantedMm, least.left(), least.top(), least.right(), least.bottom()});
}

// Resets the custom size first, so a known paper chosen after a custom one carries no stale size.
// A paper with no PaperKind keeps its full size in millimetres and its name instead of a kind and
// orientation.
void ApplyPrinterPaper(TemplateRequest& request, const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    request.customPaperMm.reset();
    request.customPaperName.clear();
    if (const std::optional<PaperKind> kind = PaperKindOf(layout.pageSize().id())) {
        request.paper = *kind;
        request.landscape = layout.orientation() == QPageLayout::Landscape;
    } else {
        request.customPaperMm = layout.fullRect(QPageLayout::Millimeter).size();
        request.customPaperName = layout.pageSize().name();
    }
    request.marginMm = PrinterTemplateMarginMm(printer, request.marginMm);
    request.onePiece = false;
    // A file printed to PDF is corrected as the PDF export is.
    request.correction = StoredPrinterCorrection(
        printer.outputFormat() == QPrinter::PdfFormat ? kPdfExportTarget : printer.printerName());
}

TPrintOneForm::TPrintOneForm(QWidget* owner, TemplateRequest request, Prompts& prompts,
                             QPrinter& printer)
    : QDialog(owner), prompts_(prompts), printer_(printer)
{
    setWindowTitle(QStringLiteral("Print 1:1"));
    setFont(ClassicFont());
    setModal(true);

    // The paper and curve images stay hidden until a plan is ready. The curve image is raised
    // above the paper and filtered here, so its mouse events reach eventFilter.
    panImg = new QWidget(this);
    imgPaper = new PlotImageWidget(panImg);
    imgPaper->setGeometry(0, 0, 241, 236);
    imgPaper->hide();
    imgCurve = new PlotImageWidget(panImg);
    imgCurve->setGeometry(104, 59, 121, 137);
    imgCurve->setTransparentWhite(true);
    imgCurve->setCursor(Qt::SizeAllCursor);
    imgCurve->setToolTip(QStringLiteral("Drag the curve to where it should lie on the sheets"));
    imgCurve->hide();
    imgCurve->raise();
    imgCurve->installEventFilter(this);
    lblNotReady = new QLabel(panImg);
    lblNotReady->setObjectName(QStringLiteral("lblNotReady"));
    lblNotReady->setWordWrap(true);
    lblNotReady->setAlignment(Qt::AlignCenter);

    panButtons = new QWidget(this);
    lblSheets = new QLabel(panButtons);
    lblSheets->setObjectName(QStringLiteral("lblSheets"));
    lblSheets->setWordWrap(true);
    btnSetupDlg = new QPushButton(QStringLiteral("Printer Setup"), panButtons);
    btnPrint = new QPushButton(QStringLiteral("Print"), panButtons);
    btnClose = new QPushButton(QStringLiteral("Close"), panButtons);
    // Tab order runs Print, Printer Setup, Close, which differs from the order of creation.
    setTabOrder(btnPrint, btnSetupDlg);
    setTabOrder(btnSetupDlg, btnClose);
    connect(btnSetupDlg, &QPushButton::clicked, this, &TPrintOneForm::btnSetupDlgClick);
    connect(btnPrint, &QPushButton::clicked, this, &TPrintOneForm::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &TPrintOneForm::btnCloseClick);

    // Starting size is the design panel plus the button strip; showPlan later fixes the size to
    // the preview's.
    setClientSize(QSize(kDesignPanelSize.width(), kDesignPanelSize.height() + kButtonsPanelHeight));

    state_.request = std::move(request);
    state_.printerReady = false;
    state_.firstPaint = true;
}

TPrintOneForm::~TPrintOneForm() = default;

void TPrintOneForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The setup dialog is modal; it opens once the form is on screen rather
    // than from inside a paint.
    if (state_.firstPaint)
        QTimer::singleShot(0, this, &TPrintOneForm::FormPaint);
}

// The guard stops a second setup dialog when several queued timers fire, for example after the
// dialog is shown twice before the first timer runs.
void TPrintOneForm::FormPaint()
{
    if (!state_.firstPaint)
        return;
    state_.firstPaint = false;
    btnSetupDlgClick();
}

// A cancelled setup leaves printerReady unchanged, so the previous printer stays in use. An empty
// curve makes the dialog not ready whatever the setup returned.
void TPrintOneForm::btnSetupDlgClick()
{
    if (prompts_.printerSetup(printer_))
        state_.printerReady = true;
    if (state_.request.curve.empty())
        state_.printerReady = false;
    // Every setup puts the curve back in the middle of the sheets.
    replan(std::nullopt);
}

// The request is rebuilt only while ready. A plan that refuses clears printerReady, and showPlan
// then shows the plan's refusal.
void TPrintOneForm::replan(std::optional<QPointF> vertexMm)
{
    if (state_.printerReady) {
        ApplyPrinterPaper(state_.request, printer_);
        state_.request.vertexMm = vertexMm;
        state_.plan = PlanTemplate(state_.request);
        state_.printerReady = state_.plan.ready;
    }
    showPlan();
}

// The message shown when not ready is chosen in order. No curve comes first, then a refusal text
// from a plan that is not ready, else the prompt to run Printer Setup.
void TPrintOneForm::showPlan()
{
    const bool ready = state_.printerReady;
    imgCurve->setVisible(ready);
    imgPaper->setVisible(ready);
    lblNotReady->setVisible(!ready);
    btnPrint->setEnabled(ready);
    if (!ready) {
        lblSheets->clear();
        lblNotReady->setText(
            state_.request.curve.empty()
                ? QStringLiteral("There is no curve to print. Close this window and press OK "
                                 "first.")
            : !state_.plan.refusal.isEmpty() && !state_.plan.ready
                ? state_.plan.refusal
                : QStringLiteral("Choose a printer and its paper with Printer Setup."));
        return;
    }
    const TemplatePlan& plan = state_.plan;
    state_.preview = LayoutTemplatePreview(plan);
    const TemplatePreview& p = state_.preview;
    // setClientSize fixes the dialog's size, so it follows the preview and the user cannot resize
    // it.
    setClientSize(p.clientSize);
    imgPaper->setGeometry(QRect(QPoint(0, 0), p.paperImage));
    imgPaper->image()->raster() = TemplateGridImage(plan, p);
    imgPaper->update();
    imgCurve->setGeometry(p.overlay);
    imgCurve->image()->raster() = TemplateCurveImage(plan, p);
    imgCurve->update();
    lblSheets->setText(
        QStringLiteral("%1 %2 of %3 %4 and the overview")
            .arg(plan.printedCount)
            .arg(plan.printedCount == 1 ? QStringLiteral("sheet") : QStringLiteral("sheets"))
            .arg(plan.paperName,
                 plan.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")) +
        (plan.correction.isNone() ? QString()
                                  : QStringLiteral(", ") + PrinterCorrectionText(plan.correction)));
}

// An overlay still at the spot showPlan gave it, as after a click without a drag, keeps the
// current plan.
void TPrintOneForm::placeFromOverlay()
{
    if (!state_.printerReady || imgCurve->pos() == state_.preview.overlay.topLeft())
        return;
    replan(VertexForOverlay(state_.plan, state_.preview, imgCurve->pos()));
}

void TPrintOneForm::btnPrintClick()
{
    if (!state_.printerReady || !state_.plan.ready)
        return;
    if (!MayWriteOutputFile(prompts_, printer_))
        return;
    printer_.setDocName(QStringLiteral("Parabolar 1:1 Plot"));
    // fullPage is saved before it is forced on, and the scope guard restores it on every return
    // below, including the failures.
    printer_.setCopyCount(1);
    // The plan measures from the paper's corner, not the printable area's;
    // the other printouts share the printer and keep their own setting.
    const bool fullPage = printer_.fullPage();
    printer_.setFullPage(true);
    const auto restore = qScopeGuard([&] { printer_.setFullPage(fullPage); });
    const QString where =
        printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName();
    QPainter painter;
    if (!painter.begin(&printer_)) {
        prompts_.showMessage(QStringLiteral("Printing to %1 could not be started.").arg(where),
                             QStringLiteral("Print 1:1"));
        return;
    }
    // The scale is printer dots per millimetre: 600 dpi gives 600 / 25.4 ≈ 23.6.
    PaintTemplatePages(painter, printer_, state_.plan, printer_.resolution() / 25.4);
    if (!painter.end()) {
        prompts_.showMessage(QStringLiteral("Printing to %1 did not finish.").arg(where),
                             QStringLiteral("Print 1:1"));
        return;
    }
    // The summary is set only after the painter ended without error. A failed print leaves the
    // previous summary in place.
    const int sheets = state_.plan.printedCount;
    printedSummary_ = QStringLiteral("%1 %2 printed to %3")
                          .arg(sheets)
                          .arg(sheets == 1 ? QStringLiteral("sheet") : QStringLiteral("sheets"))
                          .arg(where);
}

void TPrintOneForm::btnCloseClick()
{
    close();
}

void TPrintOneForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutPanels();
}

void TPrintOneForm::setClientSize(QSize size)
{
    setFixedSize(size);
    layoutPanels();
}

// The buttons keep their offset from the right edge. At a width of 706, shift is 200, so Setup
// sits at 435, Print at 515 and Close at 619. lblSheets spans 8 to 427, just short of Setup. The
// image panel's height is clamped at 0.
void TPrintOneForm::layoutPanels()
{
    const int w = width();
    const int h = height();
    panImg->setGeometry(0, 0, w, std::max(h - kButtonsPanelHeight, 0));
    lblNotReady->setGeometry(QRect(QPoint(16, 16), panImg->size() - QSize(32, 32)));
    panButtons->setGeometry(0, h - kButtonsPanelHeight, w, kButtonsPanelHeight);
    const int shift = w - kDesignPanelSize.width();
    lblSheets->setGeometry(8, 2, kSetupX + shift - 16, kButtonsPanelHeight - 4);
    btnSetupDlg->setGeometry(QRect(QPoint(kSetupX + shift, kButtonsY), kButtonSize));
    btnPrint->setGeometry(QRect(QPoint(kPrintX + shift, kButtonsY), kButtonSize));
    btnClose->setGeometry(QRect(QPoint(kCloseX + shift, kButtonsY), kButtonSize));
}

// The overlay's new position comes from its current position, both images' sizes, the grab point
// and the pointer, all in overlay coordinates.
void TPrintOneForm::moveOverlay(QPoint pointer)
{
    imgCurve->move(ClampOverlayMove(imgCurve->pos(), imgCurve->size(), imgPaper->size(),
                                    state_.grab, pointer));
}

bool TPrintOneForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != imgCurve)
        return QDialog::eventFilter(watched, event);
    // The drag follows the pointer while it is over the overlay: entering
    // stores the grab point, moving and leaving move the overlay by the
    // pointer's travel from it. Once the overlay stops at an edge the pointer
    // leaves it, and the drag resumes with a new grab point when it comes back.
    // Letting go places the curve where the overlay lies.
    switch (event->type()) {
    // Only the left button starts a drag; other buttons go on to QDialog.
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        dragging_ = true;
        pointerInside_ = true;
        state_.grab = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            break;
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const bool inside = imgCurve->rect().contains(pos);
        // inside is tested against the overlay as it stood before this move. If the move carried
        // the overlay from under the pointer, the next event finds the pointer outside and waits
        // for it to return.
        if (pointerInside_) {
            moveOverlay(pos);
            pointerInside_ = inside;
        } else if (inside) {
            state_.grab = pos;
            pointerInside_ = true;
        }
        return true;
    }
    // dragging_ is cleared before placing, so moves that arrive during the replan are not treated
    // as a drag.
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        dragging_ = false;
        placeFromOverlay();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
