#include "TemplatePrintDialog.h"

#include "ClassicFont.h"
#include "FileTargets.h"
#include "PrinterCorrection.h"
#include "PrinterPaper.h"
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
// from the right edge when the dialog grows.
constexpr int kSetupX = 235;
constexpr int kPrintX = 315;
constexpr int kCloseX = 419;
constexpr int kButtonsY = 8;

// The printer's paper as the template needs it.
PrinterPaper PaperOf(const QPrinter& printer)
{
    return {printer.pageLayout(), printer.printerName(),
            printer.outputFormat() == QPrinter::PdfFormat};
}

} // namespace

TemplatePrintDialog::TemplatePrintDialog(QWidget* owner, TemplateRequest request, Prompts& prompts,
                                         QPrinter& printer)
    : QDialog(owner), prompts_(prompts), printer_(printer)
{
    setWindowTitle(QStringLiteral("Print 1:1"));
    setFont(ClassicFont());
    setModal(true);

    previewPanel = new QWidget(this);
    sheetsImage = new PlotImageWidget(previewPanel);
    sheetsImage->setGeometry(0, 0, 241, 236);
    sheetsImage->hide();
    curveOverlay = new PlotImageWidget(previewPanel);
    curveOverlay->setGeometry(104, 59, 121, 137);
    curveOverlay->setTransparentWhite(true);
    curveOverlay->setCursor(Qt::SizeAllCursor);
    curveOverlay->setToolTip(QStringLiteral("Drag the curve to where it should lie on the sheets"));
    curveOverlay->hide();
    curveOverlay->raise();
    curveOverlay->installEventFilter(this);
    notReadyLabel = new QLabel(previewPanel);
    notReadyLabel->setObjectName(QStringLiteral("notReadyLabel"));
    notReadyLabel->setWordWrap(true);
    notReadyLabel->setAlignment(Qt::AlignCenter);

    buttonPanel = new QWidget(this);
    sheetsLabel = new QLabel(buttonPanel);
    sheetsLabel->setObjectName(QStringLiteral("sheetsLabel"));
    sheetsLabel->setWordWrap(true);
    setupButton = new QPushButton(QStringLiteral("Printer Setup"), buttonPanel);
    printButton = new QPushButton(QStringLiteral("Print"), buttonPanel);
    closeButton = new QPushButton(QStringLiteral("Close"), buttonPanel);
    setTabOrder(printButton, setupButton);
    setTabOrder(setupButton, closeButton);
    connect(setupButton, &QPushButton::clicked, this, &TemplatePrintDialog::setUpPrinter);
    connect(printButton, &QPushButton::clicked, this, &TemplatePrintDialog::printTemplate);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    setClientSize(QSize(kDesignPanelSize.width(), kDesignPanelSize.height() + kButtonsPanelHeight));

    state_.request = std::move(request);
    state_.printerReady = false;
    state_.firstShow = true;
}

TemplatePrintDialog::~TemplatePrintDialog() = default;

void TemplatePrintDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The setup dialog is modal; it opens once the dialog is on screen rather
    // than from inside a paint.
    if (state_.firstShow)
        QTimer::singleShot(0, this, &TemplatePrintDialog::onFirstShow);
}

void TemplatePrintDialog::onFirstShow()
{
    if (!state_.firstShow)
        return;
    state_.firstShow = false;
    setUpPrinter();
}

void TemplatePrintDialog::setUpPrinter()
{
    if (prompts_.printerSetup(printer_))
        state_.printerReady = true;
    if (state_.request.curve.empty())
        state_.printerReady = false;
    // Every setup puts the curve back where it prints the fewest sheets (or
    // in the middle, where that saves none).
    replan(std::nullopt);
}

void TemplatePrintDialog::replan(std::optional<QPointF> vertexMm)
{
    if (state_.printerReady) {
        ApplyPrinterPaper(state_.request, PaperOf(printer_));
        state_.request.vertexMm = vertexMm;
        // A curve moved by hand stays on the grid it was shown on.
        state_.request.extraColumns = vertexMm ? state_.plan.extraColumns : 0;
        state_.request.extraRows = vertexMm ? state_.plan.extraRows : 0;
        state_.plan = PlanTemplate(state_.request);
        state_.printerReady = state_.plan.ready;
    }
    showPlan();
}

void TemplatePrintDialog::showPlan()
{
    const bool ready = state_.printerReady;
    curveOverlay->setVisible(ready);
    sheetsImage->setVisible(ready);
    notReadyLabel->setVisible(!ready);
    printButton->setEnabled(ready);
    if (!ready) {
        sheetsLabel->clear();
        buttonsHeight_ = kButtonsPanelHeight;
        layoutPanels();
        notReadyLabel->setText(
            state_.request.curve.empty()
                ? QStringLiteral("There is no curve to print. Close this window and press OK "
                                 "first.")
            : !state_.plan.refusal.isEmpty() && !state_.plan.ready
                ? state_.plan.refusal
                : QStringLiteral("Choose a printer and its paper with Printer Setup."));
        return;
    }
    const TemplatePlan& plan = state_.plan;
    sheetsLabel->setText(sheetsText());
    // The whole of it, also where a tooltip is handier than the panel.
    sheetsLabel->setToolTip(sheetsLabel->text());
    // The button panel grows by the lines the text needs beyond its three.
    buttonsHeight_ = std::max(kButtonsPanelHeight, sheetsLabel->heightForWidth(kSetupX - 16) + 4);
    state_.preview = LayoutTemplatePreview(plan, kDesignPanelSize, buttonsHeight_);
    const TemplatePreview& p = state_.preview;
    setClientSize(p.clientSize);
    sheetsImage->setGeometry(QRect(QPoint(0, 0), p.paperImage));
    sheetsImage->image()->raster() = TemplateGridImage(plan, p);
    sheetsImage->update();
    curveOverlay->setGeometry(p.overlay);
    curveOverlay->image()->raster() = TemplateCurveImage(plan, p);
    curveOverlay->update();
}

// What prints, what the layout saves and what the other orientation would.
QString TemplatePrintDialog::sheetsText() const
{
    const TemplatePlan& plan = state_.plan;
    QString text =
        QStringLiteral("%1 of %2 %3 and the overview")
            .arg(SheetCountText(plan.printedCount), plan.paperName,
                 plan.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")) +
        (plan.correction.isNone() ? QString()
                                  : QStringLiteral(", ") + PrinterCorrectionText(plan.correction));
    QString more = LayoutSavingText(plan);
    // The orientation is the printer setup's; where the other one would
    // print fewer sheets, the user is told rather than overruled.
    TemplateRequest turned = state_.request;
    turned.vertexMm.reset();
    turned.landscape = !turned.landscape;
    if (turned.customPaperMm)
        turned.customPaperMm = turned.customPaperMm->transposed();
    if (const TemplatePlan other = PlanTemplate(turned);
        other.ready && other.printedCount < plan.printedCount)
        more += QStringLiteral("%1%2 would print %3 (Printer Setup).")
                    .arg(more.isEmpty() ? QString() : QStringLiteral(" "),
                         other.landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"))
                    .arg(other.printedCount);
    return more.isEmpty() ? text : text + QStringLiteral(". ") + more;
}

void TemplatePrintDialog::placeFromOverlay()
{
    if (!state_.printerReady || curveOverlay->pos() == state_.preview.overlay.topLeft())
        return;
    replan(VertexForOverlay(state_.plan, state_.preview, curveOverlay->pos()));
}

void TemplatePrintDialog::printTemplate()
{
    if (!state_.printerReady || !state_.plan.ready)
        return;
    if (!MayWriteOutputFile(prompts_, printer_))
        return;
    printer_.setDocName(QStringLiteral("Parabolar 1:1 Plot"));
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
    PaintTemplatePages(painter, printer_, state_.plan, printer_.resolution() / 25.4);
    if (!painter.end()) {
        prompts_.showMessage(QStringLiteral("Printing to %1 did not finish.").arg(where),
                             QStringLiteral("Print 1:1"));
        return;
    }
    const int sheets = state_.plan.printedCount;
    printedSummary_ = QStringLiteral("%1 printed to %2").arg(SheetCountText(sheets), where);
}

void TemplatePrintDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutPanels();
}

void TemplatePrintDialog::setClientSize(QSize size)
{
    setFixedSize(size);
    layoutPanels();
}

void TemplatePrintDialog::layoutPanels()
{
    const int w = width();
    const int h = height();
    previewPanel->setGeometry(0, 0, w, std::max(h - buttonsHeight_, 0));
    notReadyLabel->setGeometry(QRect(QPoint(16, 16), previewPanel->size() - QSize(32, 32)));
    buttonPanel->setGeometry(0, h - buttonsHeight_, w, buttonsHeight_);
    const int shift = w - kDesignPanelSize.width();
    sheetsLabel->setGeometry(8, 2, kSetupX + shift - 16, buttonsHeight_ - 4);
    setupButton->setGeometry(QRect(QPoint(kSetupX + shift, kButtonsY), kButtonSize));
    printButton->setGeometry(QRect(QPoint(kPrintX + shift, kButtonsY), kButtonSize));
    closeButton->setGeometry(QRect(QPoint(kCloseX + shift, kButtonsY), kButtonSize));
}

void TemplatePrintDialog::moveOverlay(QPoint pointer)
{
    curveOverlay->move(ClampOverlayMove(curveOverlay->pos(), curveOverlay->size(),
                                        sheetsImage->size(), state_.grab, pointer));
}

bool TemplatePrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != curveOverlay)
        return QDialog::eventFilter(watched, event);
    // The drag follows the pointer while it is over the overlay: entering
    // stores the grab point, moving and leaving move the overlay by the
    // pointer's travel from it. Once the overlay stops at an edge the pointer
    // leaves it, and the drag resumes with a new grab point when it comes back.
    // Letting go places the curve where the overlay lies.
    switch (event->type()) {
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
        const bool inside = curveOverlay->rect().contains(pos);
        if (pointerInside_) {
            moveOverlay(pos);
            pointerInside_ = inside;
        } else if (inside) {
            state_.grab = pos;
            pointerInside_ = true;
        }
        return true;
    }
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
