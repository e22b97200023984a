#include "dlgPrintOne.h"

#include "ClassicFont.h"

#include "PrintCommands.h"
#include "Prompts.h"
#include "QtPrintSurface.h"
#include "Truncate.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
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

TPrintOneForm::TPrintOneForm(QWidget* owner, const CurvePoint* points, int count, float scale,
                             Prompts& prompts, QPrinter& printer)
    : QDialog(owner), prompts_(prompts), printer_(printer)
{
    setWindowTitle(QStringLiteral("Print 1:1"));
    setFont(ClassicFont());
    setModal(true);

    panImg = new QWidget(this);
    imgPaper = new PlotImageWidget(panImg);
    imgPaper->setGeometry(0, 0, 241, 236);
    imgPaper->hide();
    imgCurve = new PlotImageWidget(panImg);
    imgCurve->setGeometry(104, 59, 121, 137);
    imgCurve->setTransparentWhite(true);
    imgCurve->hide();
    imgCurve->raise();
    imgCurve->installEventFilter(this);
    lblNotReady = new QLabel(panImg);
    lblNotReady->setObjectName(QStringLiteral("lblNotReady"));
    lblNotReady->setWordWrap(true);
    lblNotReady->setAlignment(Qt::AlignCenter);

    panButtons = new QWidget(this);
    btnSetupDlg = new QPushButton(QStringLiteral("Printer Setup"), panButtons);
    btnPrint = new QPushButton(QStringLiteral("Print"), panButtons);
    btnClose = new QPushButton(QStringLiteral("Close"), panButtons);
    setTabOrder(btnPrint, btnSetupDlg);
    setTabOrder(btnSetupDlg, btnClose);
    connect(btnSetupDlg, &QPushButton::clicked, this, &TPrintOneForm::btnSetupDlgClick);
    connect(btnPrint, &QPushButton::clicked, this, &TPrintOneForm::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &TPrintOneForm::btnCloseClick);

    setClientSize(QSize(kDesignPanelSize.width(), kDesignPanelSize.height() + kButtonsPanelHeight));

    state_.curvePoints = UprightCurve(points, points ? count : 0);
    state_.pointCount = int(state_.curvePoints.size());
    state_.curveScale = scale;
    state_.printerReady = false;
    paperDraw_ = std::make_unique<CDraw>(imgPaper->image());
    curveDraw_ = std::make_unique<CDraw>(imgCurve->image());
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

void TPrintOneForm::FormPaint()
{
    if (!state_.firstPaint)
        return;
    state_.firstPaint = false;
    btnSetupDlgClick();
}

FullScaleRequest TPrintOneForm::planRequest() const
{
    FullScaleRequest request;
    request.dpiX = printer_.resolution();
    request.dpiY = printer_.resolution();
    request.sheetDots = printer_.pageLayout().fullRectPixels(printer_.resolution()).size();
    request.points = state_.curvePoints.data();
    request.pointCount = state_.pointCount;
    request.curveScale = state_.curveScale;
    request.panel = panImg->size();
    return request;
}

void TPrintOneForm::btnSetupDlgClick()
{
    if (setupAvailable_ && prompts_.printerSetup(printer_))
        state_.printerReady = true;
    if (state_.pointCount < 1)
        state_.printerReady = false;

    FullScalePlan plan;
    if (state_.printerReady) {
        state_.request = planRequest();
        plan = PlanFullScale(state_.request);
        state_.printerReady = plan.ready;
    }
    imgCurve->setVisible(state_.printerReady);
    imgPaper->setVisible(state_.printerReady);
    lblNotReady->setVisible(!state_.printerReady);
    if (!state_.printerReady) {
        lblNotReady->setText(
            state_.pointCount < 1
                ? QStringLiteral("There is no curve to print. Close this window and press OK "
                                 "first.")
            : plan.refusal.isEmpty()
                ? QStringLiteral("Choose a printer and its paper with Printer Setup.")
                : plan.refusal);
        return;
    }

    state_.sheet = plan.sheet;
    state_.curve = plan.curve;
    state_.preview = plan.preview;
    const PreviewLayout& p = state_.preview;
    if (paperDraw_) {
        imgPaper->resize(p.paperImage);
        setClientSize(p.clientSize);
        paperDraw_->Clear();
        paperDraw_->DrawPageGrid(p.pageColumns, p.pageRows);
        imgPaper->update();
    }
    if (curveDraw_) {
        imgCurve->setGeometry(QRect(QPoint(0, 0), p.overlay));
        curveDraw_->Clear();
        curveDraw_->DrawTemplate(state_.curvePoints.data(), state_.pointCount,
                                 truncToInt(state_.curveScale), p.pixelsPerMmX);
        imgCurve->update();
    }
}

void TPrintOneForm::BuildTiles()
{
    FreeTiles();
    // The plan of the last setup, as the preview shows it, with the overlay
    // where the user left it.
    FullScaleRequest request = state_.request;
    request.placement = OverlayPlacement{imgCurve->geometry(), imgPaper->pos()};
    state_.tiles = PlanFullScale(request).tiles;
}

void TPrintOneForm::FreeTiles()
{
    std::vector<PageTile>().swap(state_.tiles);
}

void TPrintOneForm::btnPrintClick()
{
    if (!state_.printerReady || state_.pointCount < 1)
        return;
    if (!MayWriteOutputFile(prompts_, printer_))
        return;
    BuildTiles();
    QtPrintSurface surface(printer_);
    if (!PrintTiles(surface, state_.tiles, state_.sheet.mmPerDotX, state_.sheet.mmPerDotY))
        return;
    const auto sheets = std::count_if(state_.tiles.begin(), state_.tiles.end(),
                                      [](const PageTile& t) { return !t.points.empty(); });
    const QString where =
        printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName();
    printedSummary_ = QStringLiteral("%1 %2 printed to %3")
                          .arg(sheets)
                          .arg(sheets == 1 ? QStringLiteral("sheet") : QStringLiteral("sheets"))
                          .arg(where);
}

void TPrintOneForm::btnCloseClick()
{
    close();
}

void TPrintOneForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TPrintOneForm::FormClose()
{
    FreeTiles();
    setupAvailable_ = false;
    paperDraw_.reset();
    curveDraw_.reset();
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

void TPrintOneForm::layoutPanels()
{
    const int w = width();
    const int h = height();
    panImg->setGeometry(0, 0, w, std::max(h - kButtonsPanelHeight, 0));
    lblNotReady->setGeometry(QRect(QPoint(16, 16), panImg->size() - QSize(32, 32)));
    panButtons->setGeometry(0, h - kButtonsPanelHeight, w, kButtonsPanelHeight);
    const int shift = w - kDesignPanelSize.width();
    btnSetupDlg->setGeometry(QRect(QPoint(kSetupX + shift, kButtonsY), kButtonSize));
    btnPrint->setGeometry(QRect(QPoint(kPrintX + shift, kButtonsY), kButtonSize));
    btnClose->setGeometry(QRect(QPoint(kCloseX + shift, kButtonsY), kButtonSize));
}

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
        const bool inside = imgCurve->rect().contains(pos);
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
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
