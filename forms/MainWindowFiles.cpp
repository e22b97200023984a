// The main window's file commands: design files and exports.
#include "MainWindow.h"

#include "AtomicFile.h"
#include "BuildSheetPdf.h"
#include "BuildTab.h"
#include "DesignFile.h"
#include "ExportTargets.h"
#include "FileErrorText.h"
#include "FileNames.h"
#include "FileTargets.h"
#include "JpegWriter.h"
#include "NumText.h"
#include "PlotImageWidget.h"
#include "PrinterCorrection.h"
#include "RecentDesigns.h"
#include "RibDxf.h"
#include "RibSvg.h"
#include "SheetResultsPanel.h"
#include "ShownText.h"
#include "SystemPath.h"
#include "TableCsv.h"
#include "TemplateOptionsStore.h"
#include "TemplatePdf.h"
#include "TemplateSheets.h"
#include "UserSettings.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>

namespace {

// Caption for every message box that reports a failed read or write, as opposed to the command
// errors shown by showCommandError.
const QString kFileError = QStringLiteral("File Error");

} // namespace

// Every file error in these commands is shown here, so all of them carry the same caption.
void MainWindow::showFileError(const QString& message)
{
    prompts_->showMessage(message, kFileError);
}

void MainWindow::openDesign()
{
    // An unsaved design is offered for saving first; if the user cancels or the save fails,
    // nothing is opened.
    if (!mayDropChanges())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = kDesignFilter;
    // The dialog proposes a name derived from the current design file, so it opens near the design
    // already in use.
    request.fileName = ProposedDesignTarget(state_.values.designFileName);
    const std::optional<QString> chosen = prompts_->openFile(request);
    if (!chosen)
        return;
    // The opened design is calculated at once, so that the plot and the
    // tables never show another design than the fields.
    openDesignFile(PathFromDecoded(*chosen));
}

// Returns false when the file cannot be used. A path that no longer names a regular file is
// dropped from the recent list, so a dead entry disappears after one failed try. The menu is
// rebuilt on success and on failure.
bool MainWindow::openDesignFile(const QString& path)
{
    if (!loadDesignFile(path)) {
        // A file that exists but cannot be read stays in the list, so the user can try it again
        // later.
        if (!RegularFileExists(path))
            ForgetDesign(path);
        updateRecentMenu();
        return false;
    }
    // Only a design that loaded is remembered and moved up in the recent list.
    RememberDesign(path);
    updateRecentMenu();
    // Runs only after the fields hold the loaded values, so the plot, tables and aperture come
    // from the opened design.
    calculate();
    return true;
}

// Rebuilt from scratch each time, so entries forgotten or remembered elsewhere show at once. With
// no recent designs the submenu stays visible but disabled.
void MainWindow::updateRecentMenu()
{
    recentMenu->clear();
    const QStringList recent = RecentDesigns();
    for (const QString& path : recent) {
        // "&" in a path is text, not a mnemonic; a byte that is not UTF-8
        // shows as "\xNN".
        QAction* action =
            recentMenu->addAction(EscapeControls(QDir::toNativeSeparators(path))
                                      .replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The path is captured by value, so each action opens its own entry even after the list is
        // rebuilt.
        connect(action, &QAction::triggered, this, [this, path] { openRecentDesign(path); });
    }
    recentMenu->setEnabled(!recent.isEmpty());
}

void MainWindow::openRecentDesign(const QString& path)
{
    if (mayDropChanges())
        openDesignFile(path);
}

// The seven texts come in a fixed order: width, beam spacing, focal height, sheet thickness, rib
// depth, optical error, tube diameter. saveDesignTo reads them by index 0 to 6, and the dirty
// tracker compares whole sets, so the two must keep the same order.
DesignInputs MainWindow::currentInputs() const
{
    const Unit unit = state_.values.unit;
    return {unit,
            {lengthFields_.valueText(sheetWidthEdit, unit),
             lengthFields_.valueText(beamSpacingEdit, unit),
             lengthFields_.valueText(focalHeightEdit, unit),
             buildTab->inputText(buildTab->sheetThicknessEdit),
             buildTab->inputText(buildTab->ribDepthEdit),
             buildTab->inputText(buildTab->opticalErrorEdit),
             buildTab->results->tubeDiameterEdit->text().trimmed()}};
}

// A design is modified when the current inputs differ from those last recorded by dirty_.setSaved.
bool MainWindow::designModified() const
{
    return dirty_.modified(currentInputs());
}

void MainWindow::markSaved()
{
    // Records the inputs as they are now as the saved state, then updates the title so the marker
    // clears.
    dirty_.setSaved(currentInputs());
    refreshModified();
}

void MainWindow::refreshModified()
{
    const QString& file = state_.values.designFileName;
    // An untitled design passes an empty path.
    setWindowFilePath(file);
    // "[*]" is where Qt shows the modified marker.
    setWindowTitle(QStringLiteral("%1[*] \u2014 Vardelo")
                       .arg(file.isEmpty() ? QStringLiteral("Untitled")
                                           : EscapeControls(QFileInfo(file).fileName())));
    // Before the first show the marker is never set, so the default fields do not count as
    // changes.
    setWindowModified(!state_.firstShow && designModified());
}

// Returns true when the caller may go on and replace the design. Before the first show, or with
// nothing changed, it asks nothing.
bool MainWindow::mayDropChanges()
{
    if (state_.firstShow || !designModified())
        return true;
    const QString& file = state_.values.designFileName;
    const QString name =
        file.isEmpty() ? QStringLiteral("Untitled") : EscapeControls(QFileInfo(file).fileName());
    const QString question =
        QStringLiteral("The design \"%1\" has changes that are not saved.\nSave them first?")
            .arg(name);
    switch (prompts_->askSaveChanges(question, QStringLiteral("Question"))) {
    case SaveChoice::Save:
        // Save goes through Save As when the design has no file yet, so cancelling that dialog
        // also returns false and keeps the design.
        return saveDesign();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool MainWindow::loadDesignFile(const QString& path)
{
    // The file is read and checked whole first: one that cannot be used
    // leaves the window exactly as it was.
    const DesignFileRead read = ReadDesignFile(path);
    switch (read.status) {
    case DesignFileRead::Status::Missing:
    case DesignFileRead::Status::FileError:
        showFileError(read.message);
        return false;
    case DesignFileRead::Status::ConversionError:
        showCommandError(read.message);
        return false;
    case DesignFileRead::Status::Read:
        break;
    }

    state_.values.designFileName = path;
    // The combo index follows the file's unit, and switchUnit is called directly because
    // setCurrentIndex does not emit activated, which is the only signal connected to switchUnit.
    // The unit is switched before the lengths are filled, so the switch acts on the old values and
    // the file's texts land as written.
    unitCombo->setCurrentIndex(NumberOfUnit(read.data.unit));
    switchUnit();
    const Unit unit = read.data.unit;
    lengthFields_.show(sheetWidthEdit, read.data.sheetWidthText, {read.data.sheetWidthText, unit});
    lengthFields_.show(beamSpacingEdit, read.data.beamSpacingText,
                       {read.data.beamSpacingText, unit});
    lengthFields_.show(focalHeightEdit, read.data.focalHeightText,
                       {read.data.focalHeightText, unit});
    // The aperture is not stored in the file. It is reset here to zero, and a later OK (which
    // openDesignFile runs at once) calculates it again.
    apertureEdit->setText(QStringLiteral("0,0"));
    // The numeric values come from the file read, so state_ matches the texts without waiting for
    // a calculation.
    state_.values.sheetWidth = read.sheetWidth;
    state_.values.beamSpacing = read.beamSpacing;
    state_.values.focalHeight = read.focalHeight;
    state_.values.apertureWidth = 0.0;
    buildTab->setInputs(read.data.sheetThicknessText, read.data.ribDepthText,
                        read.data.opticalErrorText, read.data.unit);
    buildTab->results->setTubeDiameterText(read.data.tubeDiameterText, read.data.unit);
    // The loaded inputs become the saved baseline, so a freshly opened design is not marked as
    // modified.
    markSaved();
    return true;
}

// Returns whether the design ended up written; mayDropChanges relies on this.
bool MainWindow::saveDesign()
{
    if (state_.values.designFileName.isEmpty())
        return saveDesignAs();
    return saveDesignTo(state_.values.designFileName);
}

bool MainWindow::saveDesignTo(const QString& path)
{
    // The inputs are read once and used both for the file and as the new saved baseline, so the
    // two cannot differ.
    const DesignInputs inputs = currentInputs();
    DesignFileData data;
    // The data's Type stays 0: "Metric", the only system.
    data.unit = UnitOfNumber(unitCombo->currentIndex());
    // The exact values: a unit switch rounds only what the fields show.
    data.sheetWidthText = inputs.texts[0];
    data.beamSpacingText = inputs.texts[1];
    data.focalHeightText = inputs.texts[2];
    data.sheetThicknessText = inputs.texts[3];
    data.ribDepthText = inputs.texts[4];
    data.opticalErrorText = inputs.texts[5];
    data.tubeDiameterText = inputs.texts[6];
    QString error;
    // On failure the design keeps its old file name and modified state.
    if (!WriteDesignFile(path, data, &error)) {
        showFileError(error);
        return false;
    }
    // The name is taken only after a successful write, so a failed Save As leaves the window
    // titled as before.
    state_.values.designFileName = path;
    dirty_.setSaved(inputs);
    refreshModified();
    RememberDesign(path);
    updateRecentMenu();
    return true;
}

bool MainWindow::saveDesignAs()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = kDesignFilter;
    request.fileName = ProposedDesignTarget(state_.values.designFileName);
    // Returns nothing when the dialog is cancelled; the extension is passed along with the choice
    // of file.
    const std::optional<QString> target =
        ChooseTargetFile(*prompts_, request, QStringLiteral(".ini"));
    if (!target)
        return false;
    return saveDesignTo(*target);
}

const std::vector<TableRow>& MainWindow::curveRows() const
{
    // Before any calculation there is no shown design, so a reference to this shared empty vector
    // is returned; callers such as exportTable treat empty as "press OK first".
    static const std::vector<TableRow> none;
    return shownDesign_ ? shownDesign_->curveRows : none;
}

const std::vector<TableRow>& MainWindow::beamRows() const
{
    static const std::vector<TableRow> none;
    return shownBeams_ ? *shownBeams_ : none;
}

// Every export proposes its file through ExportTargetRequest, using the generic name together with
// the current design file name.
std::optional<QString> MainWindow::chooseExportTarget(const QString& title, const QString& filter,
                                                      const QString& genericName,
                                                      const QString& extension)
{
    return ChooseTargetFile(
        *prompts_, ExportTargetRequest(title, filter, genericName, state_.values.designFileName),
        extension);
}

void MainWindow::exported(const QString& path)
{
    // The folder is remembered together with the design's file name, for the next export's
    // proposal.
    RememberExportFolder(path, state_.values.designFileName);
    // The status bar confirms the write; exportTemplatePdf appends to this message afterwards.
    statusBar()->showMessage(ExportWrittenMessage(path));
}

// Shared by the two table exports. The refusal is shown instead of a file dialog when there are no
// rows, and the rows are written in the unit currently chosen.
void MainWindow::exportTable(const std::vector<TableRow>& rows, const QString& proposedName,
                             const QString& title, const QString& refusal)
{
    // A table before OK would be a header alone.
    if (rows.empty()) {
        showCommandError(refusal);
        return;
    }
    const std::optional<QString> target =
        chooseExportTarget(title, kCsvFilter, proposedName, QStringLiteral(".csv"));
    if (!target)
        return;
    QString reason;
    if (!WriteTableCsv(*target, rows, state_.values.unit, &reason)) {
        // The reason is wrapped with the target path, as in the other CSV and picture exports.
        showFileError(CannotWriteText(*target, reason));
        return;
    }
    exported(*target);
}

void MainWindow::exportBeamTable()
{
    exportTable(beamRows(), QStringLiteral("SupportingBeams.csv"),
                QStringLiteral("Export Beam Table"),
                QStringLiteral("There is no beam table yet: press OK first."));
}

void MainWindow::exportCurveTable()
{
    exportTable(curveRows(), QStringLiteral("Curve.csv"), QStringLiteral("Export Curve Table"),
                QStringLiteral("There is no curve table yet: press OK first."));
}

void MainWindow::exportCurvePicture()
{
    // The picture as it is now, before a dialog can cover or change the plot.
    const QImage picture = plotWidget->image()->raster().copy();
    const std::optional<QString> target =
        chooseExportTarget(QStringLiteral("Export Curve Picture"), kJpgFilter,
                           QStringLiteral("Curve.jpg"), QStringLiteral(".jpg"));
    if (!target)
        return;
    QString reason;
    if (!WriteJpeg(picture, *target, &reason)) {
        showFileError(CannotWriteText(*target, reason));
        return;
    }
    exported(*target);
}

// Shared path of the exports that need the Build tab's numbers. The write callback gets the chosen
// path and fills the error text it returns on failure; that text is shown as it is, so callbacks
// build the full message. Returns true only when the file was written, which tells callers whether
// to show a follow-up note. filterIndex, when given, preselects a filter and receives the one
// chosen.
bool MainWindow::exportWorkshopFile(const QString& title, const QString& filter,
                                    const QString& proposedName, const QString& extension,
                                    const std::function<bool(const QString&, QString*)>& write,
                                    int* filterIndex)
{
    if (!buildTab->data()) {
        // The Build tab's own refusal explains why there are no numbers; the generic text is used
        // only when it gives none.
        showCommandError(buildTab->refusal().isEmpty()
                             ? QStringLiteral("There are no build numbers yet: press OK first.")
                             : buildTab->refusal());
        return false;
    }
    FileDialogRequest request =
        ExportTargetRequest(title, filter, proposedName, state_.values.designFileName);
    if (filterIndex) {
        // chosenFilterIndex points back at the caller's variable, so the filter picked in the
        // dialog comes back to it before write runs.
        request.filterIndex = *filterIndex;
        request.chosenFilterIndex = filterIndex;
    }
    const std::optional<QString> target = ChooseTargetFile(*prompts_, request, extension);
    if (!target)
        return false;
    QString reason;
    if (!write(*target, &reason)) {
        showFileError(reason);
        return false;
    }
    exported(*target);
    return true;
}

// An empty note means there is nothing to report, and no box is shown.
void MainWindow::tellRibNote(const QString& note, const QString& title)
{
    if (!note.isEmpty())
        prompts_->showMessage(note, title);
}

void MainWindow::exportRibDxf()
{
    // The version is chosen with the file type; the last choice is proposed.
    const QString versionKey = QStringLiteral("Export/ribDxfVersion");
    // A missing or unrecognised stored name falls back to R2000.
    const DxfVersion last =
        DxfVersionNamed(UserSettings().value(versionKey).toString()).value_or(DxfVersion::R2000);
    // Filter indexes count from 1 in the filter string: 1 is AutoCAD 2000, 2 is R12, 3 is All
    // files. A stored R12 proposes filter 2, anything else filter 1.
    int filterIndex = last == DxfVersion::R12 ? 2 : 1;
    const QString title = QStringLiteral("Export Rib (DXF)");
    QString note;
    const bool written = exportWorkshopFile(
        title,
        QStringLiteral("DXF, AutoCAD 2000 (*.dxf)|*.dxf|DXF R12, for cutters that read only R12 "
                       "(*.dxf)|*.dxf|All files (*.*)|*.*"),
        QStringLiteral("Rib.dxf"), QStringLiteral(".dxf"),
        [&](const QString& path, QString* error) {
            // "All files" keeps the version proposed.
            const DxfVersion version =
                filterIndex == 2 || (filterIndex > 2 && last == DxfVersion::R12)
                    ? DxfVersion::R12
                    : DxfVersion::R2000;
            RibOutline rib;
            // fullData may still fail after the data check in exportWorkshopFile; its error text
            // then becomes the message shown.
            if (!buildTab->fullData(nullptr, &rib, error) ||
                !WriteRibDxf(rib, path, error, version))
                return false;
            // The version is stored only after the file was written, so a failed export does not
            // change the proposal.
            UserSettings().setValue(versionKey, DxfVersionName(version));
            // The note is filled inside the callback and read after it, which is why note is
            // captured by reference.
            note = RibTickNote(rib);
            return true;
        },
        &filterIndex);
    if (written)
        tellRibNote(note, title);
}

// Follows the same path as the DXF export, with no version to choose.
void MainWindow::exportRibSvg()
{
    const QString title = QStringLiteral("Export Rib (SVG)");
    QString note;
    const bool written = exportWorkshopFile(
        title, QStringLiteral("svg files (*.svg)|*.svg|All files (*.*)|*.*"),
        QStringLiteral("Rib.svg"), QStringLiteral(".svg"),
        [&](const QString& path, QString* error) {
            RibOutline rib;
            if (!buildTab->fullData(nullptr, &rib, error) || !WriteRibSvg(rib, path, error))
                return false;
            note = RibTickNote(rib);
            return true;
        });
    if (written)
        tellRibNote(note, title);
}

void MainWindow::exportBuildSheet()
{
    exportWorkshopFile(
        QStringLiteral("Export Build Sheet (PDF)"), kPdfFilter, QStringLiteral("BuildSheet.pdf"),
        QStringLiteral(".pdf"), [this](const QString& path, QString* error) {
            BuildSheetContent content;
            if (!buildTab->fullData(&content.data, &content.rib, error))
                return false;
            // With no shown design the spacing written is 0.
            content.beamSpacing = shownDesign_ ? shownDesign_->beamSpacing : 0.0;
            content.unit = state_.values.unit;
            content.date = QDate::currentDate();
            // The base name of the design file titles the sheet; an untitled design gives an empty
            // title.
            content.title = QFileInfo(state_.values.designFileName).completeBaseName();
            // The bent sheet and the light as the Build tab shows them, once
            // their run for this design has ended, as on the command line's
            // build sheet.
            content.sheet = buildTab->results->sheet();
            content.optics = buildTab->results->optics();
            return WriteBuildSheetPdf(content, path, error);
        });
}

void MainWindow::exportBeamMarks()
{
    // Beam marks need only the workshop numbers, so no rib outline is requested.
    exportWorkshopFile(QStringLiteral("Export Beam Marks (CSV)"), kCsvFilter,
                       QStringLiteral("BeamMarks.csv"), QStringLiteral(".csv"),
                       [this](const QString& path, QString* error) {
                           WorkshopData data;
                           if (!buildTab->fullData(&data, nullptr, error))
                               return false;
                           QString reason;
                           if (WriteBeamMarksCsv(path, data, state_.values.unit, &reason))
                               return true;
                           // The error pointer may be null; the write result is returned either
                           // way.
                           if (error)
                               *error = CannotWriteText(path, reason);
                           return false;
                       });
}

// Needs a finished, solved bent-sheet run from the Build tab rather than the build numbers that
// exportWorkshopFile checks.
void MainWindow::exportBentSheet()
{
    const SheetAnalysis* sheet = buildTab->results->sheet();
    if (!sheet) {
        // While the run is still going there is no sheet yet, which gets its own message.
        showCommandError(buildTab->results->running()
                             ? QStringLiteral("The bent sheet is still being computed.")
                             : QStringLiteral("There is no bent sheet yet: press OK first."));
        return;
    }
    if (!sheet->solved()) {
        // An unsolved sheet carries its own message, which is shown in place of a file dialog.
        showCommandError(sheet->sheet.message);
        return;
    }
    const std::optional<QString> target =
        chooseExportTarget(QStringLiteral("Export Bent Sheet (CSV)"), kCsvFilter,
                           QStringLiteral("BentSheet.csv"), QStringLiteral(".csv"));
    if (!target)
        return;
    QString reason;
    // The focal height comes from the results panel, the one its sheet was computed for.
    if (!WriteBentSheetCsv(*target, sheet->sheet, buildTab->results->focalHeight(),
                           state_.values.unit, &reason)) {
        showFileError(CannotWriteText(*target, reason));
        return;
    }
    exported(*target);
}

TemplateRequest MainWindow::shownTemplateRequest() const
{
    // With no shown design an empty request is returned; exportTemplatePdf refuses before using
    // it.
    if (!shownDesign_)
        return {};
    return TemplateRequestOf(*shownDesign_, state_.values.unit);
}

void MainWindow::exportTemplatePdf()
{
    if (!shownDesign_) {
        showCommandError(QStringLiteral("There is no curve to print yet: press OK first."));
        return;
    }
    TemplateRequest templateRequest = shownTemplateRequest();
    // The stored correction for PDF export is applied before any options, and options may change
    // it, as the preview text shows.
    templateRequest.correction = StoredPrinterCorrection(kPdfExportTarget);
    // Works on a copy, so each preview of options in the dialog starts from the same request and
    // leaves templateRequest untouched until OK.
    const auto describe = [&templateRequest](const TemplateOptions& options) {
        TemplateRequest request = templateRequest;
        ApplyTemplateOptions(request, options);
        // The correction the file will carry, so that a stale calibration shows.
        const QString correction =
            request.correction.isNone()
                ? QStringLiteral("No printer correction (File \u25b8 Printer Calibration\u2026).")
                : QStringLiteral("Applied: %1.").arg(PrinterCorrectionText(request.correction));
        return DescribeTemplate(PlanTemplate(request)) + QLatin1Char('\n') + correction;
    };
    const std::optional<TemplateOptions> options =
        prompts_->templateOptions(StoredTemplateOptions(), describe);
    if (!options)
        return;
    // Options are stored as soon as the dialog is accepted, even if the plan is then refused.
    StoreTemplateOptions(*options);
    ApplyTemplateOptions(templateRequest, *options);
    // A template that cannot be made is told before a file is chosen.
    const TemplatePlan plan = PlanTemplate(templateRequest);
    if (!plan.ready) {
        showCommandError(plan.refusal);
        return;
    }
    const std::optional<QString> target =
        chooseExportTarget(QStringLiteral("Export Full-Scale Template (PDF)"), kPdfFilter,
                           QStringLiteral("Template.pdf"), QStringLiteral(".pdf"));
    if (!target)
        return;
    QString reason;
    if (!WriteTemplatePdf(plan, *target, &reason)) {
        showFileError(reason);
        return;
    }
    exported(*target);
    // The layout saving, when there is one, is appended to the message that exported just put in
    // the status bar.
    if (const QString saving = LayoutSavingText(plan); !saving.isEmpty())
        statusBar()->showMessage(statusBar()->currentMessage() + QLatin1Char(' ') + saving);
}
