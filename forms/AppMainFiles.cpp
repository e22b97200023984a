// The main window's file commands: design files and exports.
#include "AppMain.h"

#include "AtomicFile.h"
#include "DesignFile.h"
#include "FileNames.h"
#include "JpegWriter.h"
#include "NumText.h"
#include "PlotImageWidget.h"
#include "ResultTableModel.h"
#include "TableCsv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace {

// Each filter alternates a description and its pattern, separated by "|", and ends with an
// all-files choice.
const QString kDesignFilter = QStringLiteral("ini files (*.ini)|*.ini|All files (*.*)|*.*");
const QString kCsvFilter = QStringLiteral("csv files (*.csv)|*.csv|All files (*.*)|*.*");
const QString kJpgFilter = QStringLiteral("jpg files (*.jpg)|*.jpg|All files (*.*)|*.*");
const QString kFileError = QStringLiteral("File Error");

} // namespace

void TMainForm::showFileError(const QString& message)
{
    prompts_->showMessage(message, kFileError);
}

std::optional<QString> TMainForm::chooseTargetFile(const FileDialogRequest& request,
                                                   const QString& extension)
{
    // "No" to the overwrite question starts over with a fresh dialog.
    for (;;) {
        const std::optional<QString> chosen = prompts_->saveFile(request);
        if (!chosen)
            return std::nullopt;
        // The extension goes on before the existence check, so the overwrite question is about the
        // path actually written: a chosen "design" is tested, and returned, as "design.ini".
        const QString candidate = WithDefaultExtension(*chosen, extension);
        // A path with no regular file there is returned at once, without a question.
        if (!RegularFileExists(candidate) ||
            prompts_->askYesNo(QStringLiteral("File already exists. Overwrite?"),
                               QStringLiteral("Question")))
            return candidate;
    }
}

// Open only fills the fields; unlike openDesignFile it does not calculate, so the plot and tables
// keep the earlier design until OK.
void TMainForm::mmOpenClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = kDesignFilter;
    request.fileName = ProposedDesignFileName(QDir::currentPath());
    // A cancelled dialog leaves everything as it was.
    const std::optional<QString> chosen = prompts_->openFile(request);
    if (!chosen)
        return;
    loadDesignFile(*chosen);
}

bool TMainForm::openDesignFile(const QString& path)
{
    if (!loadDesignFile(path))
        return false;
    // OK runs only after a successful load, so a file that fails keeps the earlier plot and tables
    // on screen.
    btnOkClick();
    return true;
}

bool TMainForm::loadDesignFile(const QString& path)
{
    // The file is read and checked whole first: one that cannot be used
    // leaves the window exactly as it was.
    const DesignFileRead read = ReadDesignFile(path);
    switch (read.status) {
    case DesignFileRead::Status::Missing:
        // A following Save writes the design there.
        state_.values.DesignFileName = path;
        showFileError(read.message);
        return false;
    case DesignFileRead::Status::FileError:
        showFileError(read.message);
        return false;
    case DesignFileRead::Status::ConversionError:
        // A file whose values cannot be converted gets the command error display, not the "File
        // Error" box.
        showCommandError(read.message);
        return false;
    case DesignFileRead::Status::Read:
        break;
    }

    // The name changes only once the whole file has been read and checked.
    state_.values.DesignFileName = path;
    cbType->setCurrentIndex(read.data.typeIndex);
    cbUnit->setCurrentIndex(read.data.unitIndex);
    // The handler is connected to activated, which setCurrentIndex does not emit, so it is called
    // here; the file's texts are set after it, so they replace anything it writes into the fields.
    cbUnitChange();
    edReflectorWidh->setText(read.data.reflectorWidthText);
    edSampling->setText(read.data.samplingText);
    edFocalPointHeight->setText(read.data.focalPointHeightText);
    // The parabola width is not read from the file: its field and its value are both zeroed.
    edParabolarWidth->setText(QStringLiteral("0,0"));
    // The numbers come already parsed from the file read, not from the field texts.
    state_.values.ReflectorWidth = read.reflectorWidth;
    state_.values.Sampling = read.sampling;
    state_.values.FocalPointHeight = read.focalPointHeight;
    state_.values.ParabolaWidth = 0.0;
    return true;
}

void TMainForm::mmSaveClick()
{
    // Without a name, Save As asks for one, stores it and comes back here.
    if (state_.values.DesignFileName.isEmpty()) {
        mmSaveAsClick();
        return;
    }
    // Only the two combo indices and the raw field texts are written; the parsed values and the
    // parabola width are not.
    DesignFileData data;
    data.typeIndex = cbType->currentIndex();
    data.unitIndex = cbUnit->currentIndex();
    data.reflectorWidthText = edReflectorWidh->text();
    data.samplingText = edSampling->text();
    data.focalPointHeightText = edFocalPointHeight->text();
    QString error;
    if (!WriteDesignFile(state_.values.DesignFileName, data, &error))
        showFileError(error);
}

void TMainForm::mmSaveAsClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = kDesignFilter;
    request.fileName = ProposedDesignFileName(QDir::currentPath());
    const std::optional<QString> target = chooseTargetFile(request, QStringLiteral(".ini"));
    if (!target)
        return;
    // The name is kept before writing, so after a failed write a later Save still aims at the same
    // file.
    state_.values.DesignFileName = *target;
    mmSaveClick();
}

void TMainForm::exportTable(const ResultTableModel& model, const QString& proposedName)
{
    // The CSV text is made from the rows as they are when the command starts, before any dialog
    // opens.
    const QByteArray text = TableCsv(model.rows(), state_.values.UnitIndex);
    FileDialogRequest request;
    request.filter = kCsvFilter;
    request.fileName = ProposedExportFileName(QDir::currentPath(), proposedName);
    const std::optional<QString> target = chooseTargetFile(request, QStringLiteral(".csv"));
    if (!target)
        return;
    QString reason;
    // The failure reason from the write is put into the message after the path.
    if (!WriteFileAtomically(*target, text, &reason))
        showFileError(QStringLiteral("The file %1 could not be written: %2").arg(*target, reason));
}

void TMainForm::mmeExportSBClick()
{
    exportTable(*sbTableModel, QStringLiteral("SupportingBeams.csv"));
}

void TMainForm::mmePlotTableClick()
{
    exportTable(*plotTableModel, QStringLiteral("Curve.csv"));
}

void TMainForm::mmeCurveClick()
{
    // The picture as it is now, before a dialog can cover or change the plot.
    const QImage picture = imgPlot->image()->raster().copy();
    FileDialogRequest request;
    request.filter = kJpgFilter;
    request.fileName = ProposedExportFileName(QDir::currentPath(), QStringLiteral("Curve.jpg"));
    const std::optional<QString> target = chooseTargetFile(request, QStringLiteral(".jpg"));
    if (!target)
        return;
    QString reason;
    if (!WriteJpeg(picture, *target, &reason))
        showFileError(QStringLiteral("The file %1 could not be written: %2").arg(*target, reason));
}
