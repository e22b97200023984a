// The main window's handlers: first show, resize, units, fields, OK, printing, dialogs.
#include "AppMain.h"

#include "BuildTab.h"
#include "ClassicFont.h"
#include "DesignCalc.h"
#include "KeyFilter.h"
#include "NumText.h"
#include "PlotDrawing.h"
#include "PlotImageWidget.h"
#include "PrintCommands.h"
#include "QtPrintSurface.h"
#include "QtPrompts.h"
#include "ResultTableModel.h"
#include "TemplateOptionsDialog.h"
#include "dlgHelp.h"
#include "dlgInfo.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>

namespace {

// The smallest frame size, window border included, that FormResize allows.
constexpr int kMinOuterWidth = 520;
constexpr int kMinOuterHeight = 300;

// Keys that move the cursor, select, delete or use the clipboard pass the
// filter untouched; the filter only judges typed characters.
bool isEditingKey(const QKeyEvent* key)
{
    // Combinations with Control, Alt or Meta are shortcuts, not characters for the filter.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Insert:
        return true;
    default:
        // Keys without text, such as Escape or a lone Shift, pass through; any key that types
        // something goes to the filter.
        return key->text().isEmpty();
    }
}

} // namespace

TMainForm::TMainForm(std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QMainWindow(parent), prompts_(std::move(prompts))
{
    // When no prompts are given, message boxes on this window are used.
    if (!prompts_)
        prompts_ = std::make_unique<QtPrompts>(this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vardelo by Orvenhal"));
    setFont(ClassicFont());
    buildLayout();
    buildMenu();

    state_.firstPaint = true;
    // The drawing works on imgPlot's image, so it is made after buildLayout. FormClose deletes it.
    state_.plotDraw = new CDraw(imgPlot->image());
    state_.plotDraw->Clear();

    // The menu bar's height is added so the area below it keeps 400 pixels.
    resize(790, 400 + menuBar()->sizeHint().height());
    move(423, 247);
}

TMainForm::~TMainForm()
{
    FormClose();
}

QPrinter& TMainForm::printer()
{
    // The printer is made on first use and kept, so choices made in one print dialog carry over to
    // the next.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        UseProgramResolution(*printer_);
    }
    return *printer_;
}

void TMainForm::mmPrintSamplesClick()
{
    ProposeOutputFile(printer(), state_.values.DesignFileName,
                      QStringLiteral("SupportingBeams.pdf"));
    PrintBeamTableCommand(*prompts_, printer(), sbTableModel->rows(), state_.values.UnitIndex);
}

void TMainForm::mmPrintPlotClick()
{
    ProposeOutputFile(printer(), state_.values.DesignFileName, QStringLiteral("Curve.pdf"));
    PrintCurveCommand(*prompts_, printer(), imgPlot->image()->raster());
}

TemplateRequest TMainForm::printOneRequest() const
{
    // Margin and overlap as the last template export had them; the paper is
    // the printer's.
    TemplateRequest request = shownTemplateRequest();
    const TemplateOptions options = StoredTemplateOptions();
    request.marginMm = options.marginMm;
    request.overlapMm = options.overlapMm;
    return request;
}

void TMainForm::mmPrintOneClick()
{
    ProposeOutputFile(printer(), state_.values.DesignFileName, QStringLiteral("Template.pdf"));
    const QString printed = PrintOneCommand(this, *prompts_, printer(), printOneRequest());
    if (!printed.isEmpty())
        statusBar()->showMessage(printed);
}

void TMainForm::showEvent(QShowEvent* event)
{
    // Runs before the first paint, so the raw design texts are never seen.
    FormPaint();
    QMainWindow::showEvent(event);
}

void TMainForm::FormPaint()
{
    // Only the first show fills the fields; later shows return here.
    if (!state_.firstPaint)
        return;
    state_.firstPaint = false;
    // The four texts come in the order reflector width, sampling, focal height and parabola width,
    // the same order SwitchUnit uses.
    pcView->setCurrentIndex(0);
    const auto texts = LengthTexts(state_.values);
    edReflectorWidh->setText(texts[0]);
    edSampling->setText(texts[1]);
    edFocalPointHeight->setText(texts[2]);
    edParabolarWidth->setText(texts[3]);
    cbUnitChange();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    // Keep the outer size at least 520 x 300, width and height independently.
    if (!inResize_) {
        inResize_ = true;
        const QSize outer = frameGeometry().size();
        const QSize frame = outer - size();
        if (outer.width() < kMinOuterWidth)
            resize(kMinOuterWidth - frame.width(), height());
        if (frameGeometry().height() < kMinOuterHeight)
            resize(width(), kMinOuterHeight - frame.height());
        inResize_ = false;
    }
    // The drawing is null while buildLayout runs, before it is made, and after FormClose.
    if (!state_.plotDraw)
        return;
    // The plot area follows the window at once, so the plot fits the new size.
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->activate();
    drawPlot();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose()
{
    delete state_.plotDraw;
    // Both closeEvent and the destructor call this, and the null pointer makes the second delete
    // do nothing.
    state_.plotDraw = nullptr;
}

void TMainForm::mmExitClick()
{
    close();
}

void TMainForm::mmUseHelpClick()
{
    THelpForm dialog(this);
    dialog.exec();
}

void TMainForm::mmInfoClick()
{
    TInfoForm dialog(this);
    dialog.exec();
}

void TMainForm::btnClearViewClick()
{
    // With no design shown, FormResize's drawPlot draws only the axes.
    shownDesign_.reset();
    FormResize();
    plotTableModel->clear();
    sbTableModel->clear();
    tsBuild->clear();
}

void TMainForm::cbTypeChange() {}

void TMainForm::cbUnitChange()
{
    // SwitchUnit converts the stored values and returns their new texts. If the unit did not
    // change, fields and labels stay as they are.
    const UnitSwitch change = SwitchUnit(state_.values, cbUnit->currentIndex());
    if (!change.changed)
        return;
    edReflectorWidh->setText(change.texts[0]);
    edSampling->setText(change.texts[1]);
    edFocalPointHeight->setText(change.texts[2]);
    edParabolarWidth->setText(change.texts[3]);
    const QString unit = cbUnit->currentText();
    for (QLabel* label :
         {lblReflectorWithUnit, lblSamlingUnit, lblFocalPointHeigtUnit, lblParabolaWidthUnit}) {
        label->setText(unit);
        label->adjustSize();
    }
    tsBuild->switchUnit(state_.values.UnitIndex);
    // The unit labels changed width, so the plot is laid out and drawn again.
    FormResize();
    plotTableModel->refreshTexts();
    sbTableModel->refreshTexts();
}

void TMainForm::exitLengthField(QLineEdit* edit, double& value)
{
    // Text that does not parse keeps the old value, and the field is rewritten with it; on success
    // the field is rewritten in the unit's format.
    if (const auto parsed = ParseNumber(edit->text()))
        value = *parsed;
    edit->setText(LengthText(value, state_.values.UnitIndex));
}

void TMainForm::edReflectorWidhExit()
{
    exitLengthField(edReflectorWidh, state_.values.ReflectorWidth);
}

void TMainForm::edSamplingExit()
{
    exitLengthField(edSampling, state_.values.Sampling);
}

void TMainForm::edFocalPointHeightExit()
{
    exitLengthField(edFocalPointHeight, state_.values.FocalPointHeight);
}

bool TMainForm::isLengthField(const QLineEdit* edit) const
{
    return edit == edReflectorWidh || edit == edSampling || edit == edFocalPointHeight;
}

void TMainForm::leaveLengthField(QLineEdit* edit)
{
    if (edit == edReflectorWidh)
        edReflectorWidhExit();
    else if (edit == edSampling)
        edSamplingExit();
    else if (edit == edFocalPointHeight)
        edFocalPointHeightExit();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only line edits are filtered; every other watched object goes to the base filter.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isLengthField(edit)) {
            // Enter takes the typed value, as leaving the field would, and
            // calculates.
            leaveLengthField(edit);
            btnOkClick();
            return true;
        }
        // Backspace is let through by its key, ahead of the text test.
        if (key->key() == Qt::Key_Backspace || isEditingKey(key))
            return false;
        // isEditingKey passed every key without text, so the text here has at least one character.
        const QChar typed = key->text().at(0);
        const QChar accepted = FilterLengthKey(edit->text(), typed);
        // A null answer rejects the key. A different character is inserted in place of the typed
        // one, and the original key is swallowed.
        if (accepted.isNull())
            return true;
        if (accepted != typed) {
            edit->insert(QString(accepted));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window leaves the field;
        // menus and other windows taking the focus do not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening a menu or switching windows does not reformat or store the field.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        leaveLengthField(edit);
    }
    return false;
}

void TMainForm::showCommandError(const QString& message)
{
    prompts_->showMessage(message, QStringLiteral("Vardelo"));
}

void TMainForm::btnOkClick()
{
    DesignInput input;
    input.reflectorWidth = state_.values.ReflectorWidth;
    input.focalPointHeightText = edFocalPointHeight->text();
    input.samplingText = edSampling->text();
    input.unitIndex = state_.values.UnitIndex;
    DesignResult result;
    try {
        // Only running out of memory is caught here; other exceptions propagate.
        result = CalculateDesign(input);
    } catch (const std::bad_alloc&) {
        showCommandError(QStringLiteral("Out of memory."));
        return;
    }
    switch (result.status) {
    case DesignResult::Status::NothingToDo:
        return;
    case DesignResult::Status::ConversionError:
    case DesignResult::Status::Refused:
        showCommandError(result.message);
        return;
    case DesignResult::Status::Done:
        break;
    }
    // After FormClose nothing is shown, and the design is discarded.
    if (!state_.plotDraw)
        return;

    state_.values.ParabolaWidth = result.parabolaWidth;
    edParabolarWidth->setText(result.parabolaWidthText);
    // The sampling field is rewritten only when the calculation changed the sampling.
    if (result.samplingAdjusted) {
        state_.values.Sampling = result.sampling;
        edSampling->setText(result.samplingText);
    }

    tsBuild->showDesign(result, state_.values.UnitIndex);
    // The rows move into the models; the curve stays for redrawing.
    plotTableModel->setRows(std::move(result.curveRows));
    if (result.hasBeams)
        sbTableModel->setRows(std::move(result.beamRows));
    // Moved-from vectors hold an unspecified value, so both are emptied explicitly before the
    // result is stored.
    result.curveRows = {};
    result.beamRows = {};
    shownDesign_ = std::move(result);
    drawPlot();
}

void TMainForm::drawPlot()
{
    if (!state_.plotDraw)
        return;
    if (shownDesign_) {
        // The label scale comes from the current unit at each draw, so a unit switch relabels the
        // plot without recalculating.
        shownDesign_->labelScale = LabelScale(state_.values.UnitIndex);
        DrawDesignPlot(*state_.plotDraw, *shownDesign_);
    } else {
        state_.plotDraw->Clear();
        state_.plotDraw->DrawCoordinateSystem(-2, 2, 0, 1, 1, LabelScale(state_.values.UnitIndex));
    }
    imgPlot->update();
}
