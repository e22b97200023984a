// The main window's file commands: design files and exports.
#include "AppMain.h"

#include "AtomicFile.h"
#include "Cini.h"
#include "FileNames.h"
#include "JpegWriter.h"
#include "NumText.h"
#include "PlotImageWidget.h"
#include "ResultTableModel.h"
#include "TableCsv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <array>

namespace {

const QString kDesignFilter = QStringLiteral("ini files (*.ini)|*.ini|All files (*.*)|*.*");
const QString kCsvFilter = QStringLiteral("csv files (*.csv)|*.csv|All files (*.*)|*.*");
const QString kJpgFilter = QStringLiteral("jpg files (*.jpg)|*.jpg|All files (*.*)|*.*");
const QString kFileError = QStringLiteral("File Error");

// Design files are 8-bit text.
std::string toFileText(const QString& text)
{
    return text.toLatin1().toStdString();
}
QString fromFileText(const std::string& text)
{
    return QString::fromLatin1(text);
}

QString notANumber(const QString& text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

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
        const QString candidate = WithDefaultExtension(*chosen, extension);
        if (!RegularFileExists(candidate) ||
            prompts_->askYesNo(QStringLiteral("File already exists. Overwrite?"),
                               QStringLiteral("Question")))
            return candidate;
    }
}

void TMainForm::mmOpenClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = kDesignFilter;
    request.fileName = ProposedDesignFileName(QDir::currentPath());
    const std::optional<QString> chosen = prompts_->openFile(request);
    if (!chosen)
        return;
    if (!RegularFileExists(*chosen)) {
        // A following Save writes the design there.
        state_.values.DesignFileName = *chosen;
        showFileError(QStringLiteral("File does not exist."));
        return;
    }

    // Read and check everything first: a file that cannot be used leaves the
    // window exactly as it was.
    CIni ini(*chosen);
    int type = 0;
    int unit = 0;
    std::string texts[3];
    ini.ReadInt("General", "Type", type);
    ini.ReadInt("General", "Unit", unit);
    ini.ReadString("Material", "ReflectorWidth", texts[0]);
    ini.ReadString("Material", "Sampling", texts[1]);
    ini.ReadString("Parabolar", "FocalPointHeight", texts[2]);
    if (type != 0 || (unit != 0 && unit != 1)) {
        showFileError(QStringLiteral("%1 is not a design file of this program: its type or "
                                     "unit is unknown.")
                          .arg(*chosen));
        return;
    }
    std::array<QString, 3> fieldTexts;
    std::array<double, 3> numbers{};
    for (size_t i = 0; i < 3; ++i) {
        fieldTexts[i] = fromFileText(texts[i]);
        const std::optional<double> number = ParseNumber(fieldTexts[i]);
        if (!number) {
            showCommandError(notANumber(fieldTexts[i]));
            return;
        }
        numbers[i] = *number;
    }

    state_.values.DesignFileName = *chosen;
    cbType->setCurrentIndex(type);
    cbUnit->setCurrentIndex(unit);
    cbUnitChange();
    edReflectorWidh->setText(fieldTexts[0]);
    edSampling->setText(fieldTexts[1]);
    edFocalPointHeight->setText(fieldTexts[2]);
    edParabolarWidth->setText(QStringLiteral("0,0"));
    state_.values.ReflectorWidth = numbers[0];
    state_.values.Sampling = numbers[1];
    state_.values.FocalPointHeight = numbers[2];
    state_.values.ParabolaWidth = 0.0;
}

void TMainForm::mmSaveClick()
{
    if (state_.values.DesignFileName.isEmpty()) {
        mmSaveAsClick();
        return;
    }
    // One replacement of the file for all keys: a failed or interrupted save
    // leaves the earlier file as it was.
    CIni ini(state_.values.DesignFileName);
    ini.BeginBatch();
    ini.WriteInt("General", "VersionMajor", 1);
    ini.WriteInt("General", "VersionMinor", 1);
    ini.WriteInt("General", "Type", cbType->currentIndex());
    ini.WriteInt("General", "Unit", cbUnit->currentIndex());
    ini.WriteString("Material", "ReflectorWidth", toFileText(edReflectorWidh->text()));
    ini.WriteString("Material", "Sampling", toFileText(edSampling->text()));
    ini.WriteString("Parabolar", "FocalPointHeight", toFileText(edFocalPointHeight->text()));
    if (!ini.EndBatch())
        showFileError(QStringLiteral("The design could not be saved to %1.")
                          .arg(state_.values.DesignFileName));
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
    state_.values.DesignFileName = *target;
    mmSaveClick();
}

void TMainForm::exportTable(const ResultTableModel& model, const QString& proposedName)
{
    const QByteArray text = TableCsv(model.rows(), state_.values.UnitIndex);
    FileDialogRequest request;
    request.filter = kCsvFilter;
    request.fileName = ProposedExportFileName(QDir::currentPath(), proposedName);
    const std::optional<QString> target = chooseTargetFile(request, QStringLiteral(".csv"));
    if (!target)
        return;
    QString reason;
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
