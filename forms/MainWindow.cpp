// The main window's handlers: first show, resize, units, fields, OK, Clear View, dialogs.
#include "MainWindow.h"

#include "AboutDialog.h"
#include "AltTextGuard.h"
#include "BentSheetPlot.h"
#include "BuildTab.h"
#include "ClassicFont.h"
#include "DesignCalc.h"
#include "HelpDialog.h"
#include "KeyFilter.h"
#include "NumText.h"
#include "PlotDrawing.h"
#include "PlotImageWidget.h"
#include "QtPrompts.h"
#include "ResultTableModel.h"
#include "SheetResultsPanel.h"
#include "UserSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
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

constexpr int kMinOuterWidth = 520;
constexpr int kMinOuterHeight = 300;

// Keys that move the cursor, select, delete or use the clipboard pass the
// filter untouched; the filter only judges typed characters.
bool isEditingKey(const QKeyEvent* key)
{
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
        return key->text().isEmpty();
    }
}

// One table of a held design, sharing its ownership.
std::shared_ptr<const std::vector<TableRow>> RowsOf(const std::shared_ptr<DesignResult>& design,
                                                    std::vector<TableRow> DesignResult::*rows)
{
    return {design, &(design.get()->*rows)};
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QMainWindow(parent), prompts_(std::move(prompts))
{
    if (!prompts_)
        prompts_ = std::make_unique<QtPrompts>(this);
    setObjectName(QStringLiteral("mainWindow"));
    setFont(ClassicFont());
    buildLayout();
    buildMenu();
    // Said once: the window goes on with the defaults and writes nothing there.
    if (const QString problem = UserSettingsProblem(); !problem.isEmpty())
        statusBar()->showMessage(problem);
    refreshModified();

    state_.firstShow = true;
    state_.plotDraw = new PlotPainter(plotWidget->image());
    state_.plotDraw->Clear();

    resize(790, 400 + menuBar()->sizeHint().height());
    move(423, 247);
}

MainWindow::~MainWindow()
{
    releasePlot();
}

void MainWindow::showEvent(QShowEvent* event)
{
    // Runs before the first paint, so the raw design texts are never seen.
    onFirstShow();
    QMainWindow::showEvent(event);
}

void MainWindow::onFirstShow()
{
    if (!state_.firstShow)
        return;
    state_.firstShow = false;
    viewTabs->setCurrentIndex(0);
    const auto texts = LengthTexts(state_.values);
    const Unit unit = state_.values.unit;
    lengthFields_.show(sheetWidthEdit, texts[0], ExactLengthOf(state_.values.sheetWidth, unit));
    lengthFields_.show(beamSpacingEdit, texts[1], ExactLengthOf(state_.values.beamSpacing, unit));
    lengthFields_.show(focalHeightEdit, texts[2], ExactLengthOf(state_.values.focalHeight, unit));
    apertureEdit->setText(texts[3]);
    switchUnit();
    // The start design is what a new design is compared with.
    markSaved();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    onResize();
}

void MainWindow::onResize()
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
    if (!state_.plotDraw)
        return;
    // The plot area follows the window at once, so the plot fits the new size.
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->activate();
    drawPlot();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!mayDropChanges()) {
        event->ignore();
        return;
    }
    buildTab->results->cancel();
    releasePlot();
    QMainWindow::closeEvent(event);
}

void MainWindow::releasePlot()
{
    delete state_.plotDraw;
    state_.plotDraw = nullptr;
}

void MainWindow::showHelp()
{
    HelpDialog dialog(this);
    dialog.exec();
}

void MainWindow::showAbout()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::clearView()
{
    shownDesign_.reset();
    shownBeams_.reset();
    onResize();
    curveTableModel->clear();
    beamTableModel->clear();
    buildTab->clear();
}

void MainWindow::switchUnit()
{
    // A value typed and not yet taken is taken in the unit it was typed in.
    for (QLineEdit* edit : {sheetWidthEdit, beamSpacingEdit, focalHeightEdit})
        leaveLengthField(edit);
    const UnitSwitch change = SwitchUnit(state_.values, UnitOfNumber(unitCombo->currentIndex()));
    if (!change.changed)
        return;
    // The fields show the new unit's digits; the exact values stay behind them.
    lengthFields_.reshow(sheetWidthEdit, change.texts[0]);
    lengthFields_.reshow(beamSpacingEdit, change.texts[1]);
    lengthFields_.reshow(focalHeightEdit, change.texts[2]);
    apertureEdit->setText(change.texts[3]);
    const QString unit = unitCombo->currentText();
    for (QLabel* label :
         {sheetWidthUnitLabel, beamSpacingUnitLabel, focalHeightUnitLabel, apertureUnitLabel}) {
        label->setText(unit);
        label->adjustSize();
    }
    buildTab->switchUnit(state_.values.unit);
    setInputToolTips();
    onResize();
    curveTableModel->refreshTexts();
    beamTableModel->refreshTexts();
    refreshModified();
}

double* MainWindow::lengthValueOf(const QLineEdit* edit)
{
    if (edit == sheetWidthEdit)
        return &state_.values.sheetWidth;
    if (edit == beamSpacingEdit)
        return &state_.values.beamSpacing;
    if (edit == focalHeightEdit)
        return &state_.values.focalHeight;
    return nullptr;
}

void MainWindow::leaveLengthField(QLineEdit* edit)
{
    double* value = lengthValueOf(edit);
    // A field left as shown keeps the exact value behind its rounded text.
    if (!value || !lengthFields_.edited(edit))
        return;
    const Unit unit = state_.values.unit;
    if (const auto parsed = ParseNumber(edit->text())) {
        *value = *parsed;
        lengthFields_.show(edit, LengthText(*value, unit), {edit->text(), unit});
    } else {
        lengthFields_.reshow(edit, LengthText(*value, unit));
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && lengthValueOf(edit)) {
            // Enter takes the typed value, as leaving the field would, and
            // calculates.
            leaveLengthField(edit);
            calculate();
            return true;
        }
        // An Alt+letter that is no menu's mnemonic is no text for the field.
        if (IsAltText(key))
            return true;
        if (key->key() == Qt::Key_Backspace || isEditingKey(key))
            return false;
        const QChar typed = key->text().at(0);
        const QChar accepted = FilterLengthKey(edit->text(), typed);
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
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        leaveLengthField(edit);
    }
    return false;
}

void MainWindow::showCommandError(const QString& message)
{
    prompts_->showMessage(message, QStringLiteral("Vardelo"));
}

void MainWindow::calculate()
{
    const Unit unit = state_.values.unit;
    DesignInput input;
    input.sheetWidth = state_.values.sheetWidth;
    // The exact values, not the digits the fields show.
    if (!lengthFields_.edited(sheetWidthEdit))
        input.sheetWidth = ParseNumber(lengthFields_.valueText(sheetWidthEdit, unit))
                               .value_or(state_.values.sheetWidth);
    input.focalHeightText = lengthFields_.valueText(focalHeightEdit, unit);
    input.beamSpacingText = lengthFields_.valueText(beamSpacingEdit, unit);
    input.unit = unit;
    // An adjusted spacing of a design as saved is no change of it: opening
    // the file gives the same adjustment.
    const bool wasSaved = !designModified();
    DesignResult result;
    try {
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
    if (!state_.plotDraw)
        return;

    state_.values.apertureWidth = result.apertureWidth;
    apertureEdit->setText(result.apertureWidthText);
    if (result.spacingAdjusted) {
        state_.values.beamSpacing = result.adjustedSpacing;
        // The spacing as shown is what a saved file gives again.
        lengthFields_.show(beamSpacingEdit, result.adjustedSpacingText,
                           {result.adjustedSpacingText, unit});
        if (wasSaved)
            markSaved();
        refreshModified();
    }

    // Held once: the tables and the Build tab view it, the plot draws it, the
    // exports and printouts read it.
    shownDesign_ = std::make_shared<DesignResult>(std::move(result));
    buildTab->showDesign(shownDesign_, state_.values.unit, &input);
    curveTableModel->showRows(RowsOf(shownDesign_, &DesignResult::curveRows));
    // A design without beams leaves the beam table as it was.
    if (shownDesign_->hasBeams) {
        shownBeams_ = RowsOf(shownDesign_, &DesignResult::beamRows);
        shownBeamsDesign_ = {ExactLengthOf(input.sheetWidth, unit),
                             shownDesign_->spacingAdjusted
                                 ? ExactLength{shownDesign_->adjustedSpacingText, unit}
                                 : ExactLength{input.beamSpacingText, unit},
                             ExactLength{input.focalHeightText, unit},
                             ExactLengthOf(shownDesign_->apertureWidth, unit)};
        beamTableModel->showRows(shownBeams_);
    }
    drawPlot();
}

void MainWindow::drawPlot()
{
    if (!state_.plotDraw)
        return;
    if (shownDesign_) {
        shownDesign_->labelScale = LabelScale(state_.values.unit);
        DrawDesignPlot(*state_.plotDraw, *shownDesign_);
        const SheetAnalysis* sheet = buildTab->results->sheet();
        if (showBentSheetAction->isChecked() && sheet)
            DrawBentSheetOverlay(*state_.plotDraw, sheet->sheet, buildTab->results->focalHeight(),
                                 buildTab->results->sheetCurve());
    } else {
        state_.plotDraw->Clear();
        state_.plotDraw->DrawCoordinateSystem(-2, 2, 0, 1, 1, LabelScale(state_.values.unit));
    }
    plotWidget->update();
}
