/*
 * Lets the user pick a printer (or PDF export) and a paper, print or export a calibration sheet,
 * type the two ruler lengths measured on it, and keep the per-printer correction those lengths
 * give. The paper size in paperMm_ drives the nominal ruler lengths: paperChanged sets it from the
 * paper combo, and a finished print overwrites it with the paper the print dialog ended on. Each
 * change to the paper or to an entry refreshes the live correction label, and a change of target
 * refreshes the label of the kept correction. Saving and clearing write through
 * StorePrinterCorrection under the target's name, then re-read what is kept.
 */
#include "CalibrationDialog.h"

#include "CalibrationSheet.h"
#include "FileTargets.h"
#include "NumText.h"
#include "Prompts.h"
#include "TemplatePdf.h"
#include "TemplateSheets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used as the window title and as the caption of this dialog's messages.
const QString kCaption = QStringLiteral("Printer Calibration");

} // namespace

CalibrationDialog::CalibrationDialog(Prompts& prompts, const QStringList& printerNames,
                                     QWidget* owner)
    : QDialog(owner), prompts_(prompts)
{
    setObjectName(QStringLiteral("calibrationDialog"));
    setWindowTitle(kCaption);
    createControls(printerNames);
    arrangeControls();

    connect(targetCombo, &QComboBox::currentIndexChanged, this, [this] { updateStored(); });
    connect(paperCombo, &QComboBox::currentIndexChanged, this, [this] { paperChanged(); });
    connect(printButton, &QPushButton::clicked, this, &CalibrationDialog::printSheet);
    connect(exportPdfButton, &QPushButton::clicked, this, &CalibrationDialog::exportSheet);
    connect(acrossEdit, &QLineEdit::textChanged, this, [this] { updateDerived(); });
    connect(downEdit, &QLineEdit::textChanged, this, [this] { updateDerived(); });
    connect(saveButton, &QPushButton::clicked, this, &CalibrationDialog::saveCorrection);
    connect(clearButton, &QPushButton::clicked, this, &CalibrationDialog::clearCorrection);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // Both must run once here: until paperChanged sets paperMm_, the nominals have no paper to
    // come from, and the four labels stay blank until these calls fill them.
    paperChanged();
    updateStored();
}

void CalibrationDialog::createControls(const QStringList& printerNames)
{
    targetCombo = new QComboBox(this);
    targetCombo->setObjectName(QStringLiteral("targetCombo"));
    // "PDF export" always comes first; a printer of that same name is skipped so the entry appears
    // once.
    targetCombo->addItem(kPdfExportTarget);
    for (const QString& name : printerNames)
        if (name != kPdfExportTarget)
            targetCombo->addItem(name);
    paperCombo = new QComboBox(this);
    paperCombo->setObjectName(QStringLiteral("paperCombo"));
    // The combo's indexes follow kPaperKinds, which paperChanged and printSheet rely on when they
    // index kPaperKinds by the current index.
    for (PaperKind paper : kPaperKinds)
        paperCombo->addItem(PaperName(paper));
    printButton = new QPushButton(QStringLiteral("Print calibration sheet…"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    exportPdfButton = new QPushButton(QStringLiteral("Export calibration sheet as PDF…"), this);
    exportPdfButton->setObjectName(QStringLiteral("exportPdfButton"));

    // These two labels get their text in updateNominals, because it names the nominal length of
    // the current paper.
    acrossLabel = new QLabel(this);
    downLabel = new QLabel(this);
    acrossEdit = new QLineEdit(this);
    acrossEdit->setObjectName(QStringLiteral("acrossEdit"));
    downEdit = new QLineEdit(this);
    downEdit->setObjectName(QStringLiteral("downEdit"));
    derivedLabel = new QLabel(this);
    derivedLabel->setObjectName(QStringLiteral("derivedLabel"));
    storedLabel = new QLabel(this);
    storedLabel->setObjectName(QStringLiteral("storedLabel"));
    storedLabel->setWordWrap(true);

    saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    clearButton = new QPushButton(QStringLiteral("Clear correction"), this);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
}

void CalibrationDialog::arrangeControls()
{
    auto* intro = new QLabel(
        QStringLiteral("Print the calibration sheet at 100 % on this printer, measure both "
                       "rulers with a steel rule from the first to the last long tick, and "
                       "enter what you measured. Templates for this printer are then drawn "
                       "so that the paper comes out true."),
        this);
    intro->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Printer:"), targetCombo);
    form->addRow(QStringLiteral("Paper:"), paperCombo);
    auto* sheetButtons = new QHBoxLayout;
    sheetButtons->addWidget(printButton);
    sheetButtons->addWidget(exportPdfButton);
    // An empty label puts the two sheet buttons in the field column.
    form->addRow(QString(), sheetButtons);
    form->addRow(acrossLabel, acrossEdit);
    form->addRow(downLabel, downEdit);
    form->addRow(QStringLiteral("Correction:"), derivedLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(clearButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(storedLabel);
    layout->addLayout(buttons);
}

QString CalibrationDialog::target() const
{
    return targetCombo->currentText();
}

double CalibrationDialog::nominalAcrossMm() const
{
    return CalibrationLayoutFor(paperMm_).acrossMm;
}

double CalibrationDialog::nominalDownMm() const
{
    return CalibrationLayoutFor(paperMm_).downMm;
}

void CalibrationDialog::paperChanged()
{
    // std::max turns an index of -1 (no current item) into the first paper kind.
    const PaperKind paper = kPaperKinds[std::max(0, paperCombo->currentIndex())];
    paperMm_ = PaperSizeMm(paper);
    paperName_ = PaperName(paper);
    updateNominals();
}

void CalibrationDialog::updateNominals()
{
    acrossLabel->setText(
        QStringLiteral("Ruler across (%1 mm), measured in mm:").arg(TenthsText(nominalAcrossMm())));
    downLabel->setText(
        QStringLiteral("Ruler down (%1 mm), measured in mm:").arg(TenthsText(nominalDownMm())));
    updateDerived();
}

std::optional<PrinterCorrection> CalibrationDialog::derived(QString* refusal) const
{
    PrinterCorrection correction;
    const struct {
        const QLineEdit* edit;
        double nominal;
        const char* ruler;
        double* percent;
    } fields[] = {{acrossEdit, nominalAcrossMm(), "across", &correction.xPercent},
                  {downEdit, nominalDownMm(), "down", &correction.yPercent}};
    for (const auto& field : fields) {
        // A text that is not a number is refused before any plausibility check, with a message
        // that quotes what was typed.
        const std::optional<double> measured = ParseNumber(field.edit->text());
        if (!measured) {
            *refusal = NotANumberMessage(field.edit->text());
            return std::nullopt;
        }
        const std::optional<double> percent = CorrectionPercentOf(
            field.nominal, *measured, QString::fromLatin1(field.ruler), refusal);
        if (!percent)
            return std::nullopt;
        *field.percent = *percent;
    }
    return correction;
}

void CalibrationDialog::updateDerived()
{
    // Each direction on its own, so that the first entry shows before the second.
    const auto one = [](const QLineEdit* edit, double nominal) {
        const std::optional<double> measured = ParseNumber(edit->text());
        if (!measured)
            return QStringLiteral("\u2014");
        const std::optional<double> percent = CorrectionPercentOf(nominal, *measured, QString());
        return percent ? CorrectionPercentText(*percent) : QStringLiteral("not plausible");
    };
    derivedLabel->setText(
        QStringLiteral("x %1, y %2")
            .arg(one(acrossEdit, nominalAcrossMm()), one(downEdit, nominalDownMm())));
}

void CalibrationDialog::updateStored()
{
    // An empty (cleared) correction reads as "No correction is kept".
    const PrinterCorrection stored = StoredPrinterCorrection(target());
    storedLabel->setText(
        stored.isNone()
            ? QStringLiteral("No correction is kept for %1.").arg(target())
            : QStringLiteral("Kept for %1: %2.").arg(target(), PrinterCorrectionText(stored)));
}

void CalibrationDialog::printSheet()
{
    // Full page with a high resolution, so the rulers are drawn from the paper's corner in device
    // dots.
    QPrinter printer(QPrinter::HighResolution);
    // For the PDF export target the printer keeps its default name; otherwise the chosen printer
    // is preselected.
    if (target() != kPdfExportTarget)
        printer.setPrinterName(target());
    printer.setPageSize(
        QPageSize(PageSizeIdOf(kPaperKinds[std::max(0, paperCombo->currentIndex())])));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Printer calibration"));
    // A cancelled dialog leaves the paper, the nominals and the target as they were.
    if (!prompts_.printDialog(printer))
        return;
    // The paper the dialog ended with; the rulers follow it.
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paperMm = layout.fullRect(QPageLayout::Millimeter).size();
    // For example "A4", or "A4 landscape" when the dialog switched the orientation.
    const QString name =
        layout.pageSize().name() +
        (layout.orientation() == QPageLayout::Landscape ? QStringLiteral(" landscape") : QString());
    QPainter painter;
    if (!painter.begin(&printer)) {
        prompts_.showMessage(QStringLiteral("The calibration sheet could not be printed."),
                             kCaption);
        return;
    }
    // Full page: the painter's origin is the paper's corner.
    PaintCalibrationSheet(painter, paperMm, name, printer.resolution() / 25.4);
    painter.end();
    // The paper is taken over only after a successful paint, so the nominal lengths describe the
    // sheet that was printed.
    paperMm_ = paperMm;
    paperName_ = name;
    updateNominals();
    // What is measured belongs to the printer the sheet went to, even when
    // another one was chosen in the print dialog.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty()) {
        // A printer missing from the list is added first so it can be selected; selecting it
        // refreshes the stored label through currentIndexChanged.
        if (targetCombo->findText(printer.printerName()) < 0)
            targetCombo->addItem(printer.printerName());
        targetCombo->setCurrentText(printer.printerName());
    }
}

void CalibrationDialog::exportSheet()
{
    // As the window's exports: ".pdf" added when missing, and "No" to
    // overwriting starts over with a fresh dialog.
    const std::optional<QString> path =
        ChooseTargetFile(prompts_,
                         ExportFileRequest(QStringLiteral("Export Printer Calibration Sheet (PDF)"),
                                           kPdfFilter, QStringLiteral("Calibration.pdf")),
                         QStringLiteral(".pdf"));
    if (!path)
        return;
    // Resets the paper to the combo's choice, dropping any paper taken from an earlier print, so
    // the exported page and the nominal labels agree.
    paperChanged();
    QString error;
    if (!WriteCalibrationPdf(paperMm_, paperName_, *path, &error))
        prompts_.showMessage(error, QStringLiteral("File Error"));
}

void CalibrationDialog::saveCorrection()
{
    QString refusal;
    const std::optional<PrinterCorrection> correction = derived(&refusal);
    if (!correction) {
        prompts_.showMessage(refusal, kCaption);
        return;
    }
    // The stored label is refreshed even after a failed write, so it shows what is really kept.
    if (!StorePrinterCorrection(target(), *correction))
        prompts_.showMessage(QStringLiteral("The correction could not be kept: the settings "
                                            "file could not be written."),
                             kCaption);
    updateStored();
}

void CalibrationDialog::clearCorrection()
{
    // A default-constructed correction is what clearing stores; clearing the entries afterwards
    // turns the live label back to dashes through textChanged.
    if (!StorePrinterCorrection(target(), {}))
        prompts_.showMessage(QStringLiteral("The correction could not be cleared: the settings "
                                            "file could not be written."),
                             kCaption);
    acrossEdit->clear();
    downEdit->clear();
    updateStored();
}
