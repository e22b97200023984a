/*
 * The printer calibration dialog: it prints or exports a sheet with two rulers on a chosen paper,
 * takes the lengths the user measured on it, and turns them into a percentage correction kept per
 * printer. The paper choice sets paperMm_ and paperName_, which fix the nominal ruler lengths
 * shown in the labels. Each edit refreshes a live reading of the correction; Save stores it under
 * the name in cbTarget and Clear stores an empty one. A print can change paper and printer in the
 * print dialog, and the form then follows what was actually printed.
 */
#include "dlgCalibration.h"

#include "CalibrationSheet.h"
#include "FileNames.h"
#include "NumText.h"
#include "Prompts.h"
#include "TemplatePdf.h"
#include "TemplateSheets.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves as the window title and as the caption of this dialog's messages.
const QString kCaption = QStringLiteral("Printer Calibration");

} // namespace

TCalibrationForm::TCalibrationForm(Prompts& prompts, const QStringList& printerNames,
                                   QWidget* owner)
    : QDialog(owner), prompts_(prompts)
{
    setObjectName(QStringLiteral("CalibrationForm"));
    setWindowTitle(kCaption);

    // The PDF export target always comes first; a printer of the same name is skipped so that it
    // is not listed twice.
    cbTarget = new QComboBox(this);
    cbTarget->setObjectName(QStringLiteral("cbTarget"));
    cbTarget->addItem(kPdfExportTarget);
    for (const QString& name : printerNames)
        if (name != kPdfExportTarget)
            cbTarget->addItem(name);
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    // Entries follow kPaperKinds, so a combo index maps straight back to a paper kind in
    // paperChanged and btnPrintClick.
    for (PaperKind paper : kPaperKinds)
        cbPaper->addItem(PaperName(paper));
    btnPrint = new QPushButton(QStringLiteral("Print calibration sheet…"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnExportPdf = new QPushButton(QStringLiteral("Export calibration sheet as PDF…"), this);
    btnExportPdf->setObjectName(QStringLiteral("btnExportPdf"));

    auto* intro = new QLabel(
        QStringLiteral("Print the calibration sheet at 100 % on this printer, measure both "
                       "rulers with a steel rule from the first to the last long tick, and "
                       "enter what you measured. Templates for this printer are then drawn "
                       "so that the paper comes out true."),
        this);
    intro->setWordWrap(true);

    lblAcross = new QLabel(this);
    lblDown = new QLabel(this);
    edAcross = new QLineEdit(this);
    edAcross->setObjectName(QStringLiteral("edAcross"));
    edDown = new QLineEdit(this);
    edDown->setObjectName(QStringLiteral("edDown"));
    lblDerived = new QLabel(this);
    lblDerived->setObjectName(QStringLiteral("lblDerived"));
    lblStored = new QLabel(this);
    lblStored->setObjectName(QStringLiteral("lblStored"));
    lblStored->setWordWrap(true);

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClear = new QPushButton(QStringLiteral("Clear correction"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Printer:"), cbTarget);
    form->addRow(QStringLiteral("Paper:"), cbPaper);
    auto* sheetButtons = new QHBoxLayout;
    sheetButtons->addWidget(btnPrint);
    sheetButtons->addWidget(btnExportPdf);
    form->addRow(QString(), sheetButtons);
    form->addRow(lblAcross, edAcross);
    form->addRow(lblDown, edDown);
    form->addRow(QStringLiteral("Correction:"), lblDerived);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(lblStored);
    layout->addLayout(buttons);

    // A new target changes only which stored correction is reported; the measured values and their
    // reading stay as they are.
    connect(cbTarget, &QComboBox::currentIndexChanged, this, [this] { updateStored(); });
    connect(cbPaper, &QComboBox::currentIndexChanged, this, [this] { paperChanged(); });
    connect(btnPrint, &QPushButton::clicked, this, &TCalibrationForm::btnPrintClick);
    connect(btnExportPdf, &QPushButton::clicked, this, &TCalibrationForm::btnExportPdfClick);
    connect(edAcross, &QLineEdit::textChanged, this, [this] { updateDerived(); });
    connect(edDown, &QLineEdit::textChanged, this, [this] { updateDerived(); });
    connect(btnSave, &QPushButton::clicked, this, &TCalibrationForm::btnSaveClick);
    connect(btnClear, &QPushButton::clicked, this, &TCalibrationForm::btnClearClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // paperChanged must run first: it sets paperMm_, from which the nominal lengths in the labels
    // and the derived reading are computed.
    paperChanged();
    updateStored();
}

QString TCalibrationForm::target() const
{
    return cbTarget->currentText();
}

double TCalibrationForm::nominalAcrossMm() const
{
    // The nominal comes from the same layout the sheet is drawn with, so it follows paperMm_,
    // which may be a printed paper rather than the combo's.
    return CalibrationLayoutFor(paperMm_).acrossMm;
}

double TCalibrationForm::nominalDownMm() const
{
    return CalibrationLayoutFor(paperMm_).downMm;
}

void TCalibrationForm::paperChanged()
{
    // An index of -1 (no selection) falls back to the first paper kind instead of reading outside
    // the table.
    const PaperKind paper = kPaperKinds[std::max(0, cbPaper->currentIndex())];
    paperMm_ = PaperSizeMm(paper);
    paperName_ = PaperName(paper);
    updateNominals();
}

void TCalibrationForm::updateNominals()
{
    lblAcross->setText(
        QStringLiteral("Ruler across (%1 mm), measured in mm:").arg(TenthsText(nominalAcrossMm())));
    lblDown->setText(
        QStringLiteral("Ruler down (%1 mm), measured in mm:").arg(TenthsText(nominalDownMm())));
    updateDerived();
}

// Checks across, then down, and stops at the first failure, writing its reason to *refusal, which
// must therefore not be null. Only when both are plausible does it return a correction holding
// both percentages.
std::optional<PrinterCorrection> TCalibrationForm::derived(QString* refusal) const
{
    PrinterCorrection correction;
    const struct {
        const QLineEdit* edit;
        double nominal;
        const char* ruler;
        double* percent;
    } fields[] = {{edAcross, nominalAcrossMm(), "across", &correction.xPercent},
                  {edDown, nominalDownMm(), "down", &correction.yPercent}};
    for (const auto& field : fields) {
        const std::optional<double> measured = ParseNumber(field.edit->text());
        if (!measured) {
            *refusal = NotANumberMessage(field.edit->text());
            return std::nullopt;
        }
        // The ruler's name goes into the refusal text, so the user is told which measurement was
        // rejected.
        const std::optional<double> percent = CorrectionPercentOf(
            field.nominal, *measured, QString::fromLatin1(field.ruler), refusal);
        if (!percent)
            return std::nullopt;
        *field.percent = *percent;
    }
    return correction;
}

void TCalibrationForm::updateDerived()
{
    // Each direction on its own, so that the first entry shows before the second.
    const auto one = [](const QLineEdit* edit, double nominal) {
        const std::optional<double> measured = ParseNumber(edit->text());
        if (!measured)
            return QStringLiteral("\u2014");
        const std::optional<double> percent = CorrectionPercentOf(nominal, *measured, QString());
        return percent ? CorrectionPercentText(*percent) : QStringLiteral("not plausible");
    };
    lblDerived->setText(QStringLiteral("x %1, y %2")
                            .arg(one(edAcross, nominalAcrossMm()), one(edDown, nominalDownMm())));
}

void TCalibrationForm::updateStored()
{
    // Corrections are looked up by the target's text, so the PDF target and each printer name have
    // their own entry.
    const PrinterCorrection stored = StoredPrinterCorrection(target());
    lblStored->setText(
        stored.isNone()
            ? QStringLiteral("No correction is kept for %1.").arg(target())
            : QStringLiteral("Kept for %1: %2.").arg(target(), PrinterCorrectionText(stored)));
}

void TCalibrationForm::btnPrintClick()
{
    // Full page makes the painter's origin the paper's corner, which the rulers are measured from;
    // the PDF target leaves the printer's default name.
    QPrinter printer(QPrinter::HighResolution);
    if (target() != kPdfExportTarget)
        printer.setPrinterName(target());
    printer.setPageSize(QPageSize(PageSizeIdOf(kPaperKinds[std::max(0, cbPaper->currentIndex())])));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Printer calibration"));
    // Cancelling the print dialog leaves the paper, nominals and target unchanged.
    if (!prompts_.printDialog(printer))
        return;
    // The paper the dialog ended with; the rulers follow it.
    const QPageLayout layout = printer.pageLayout();
    // Taken from the page layout, so orientation counts: A4 turned landscape gives 297 × 210 mm
    // and the name "A4 landscape".
    const QSizeF paperMm = layout.fullRect(QPageLayout::Millimeter).size();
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
    // From here on the nominals follow the printed paper, even where it differs from the combo's
    // entry, until the paper combo changes again.
    paperMm_ = paperMm;
    paperName_ = name;
    updateNominals();
    // What is measured belongs to the printer the sheet went to, even when
    // another one was chosen in the print dialog.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty()) {
        if (cbTarget->findText(printer.printerName()) < 0)
            cbTarget->addItem(printer.printerName());
        cbTarget->setCurrentText(printer.printerName());
    }
}

void TCalibrationForm::btnExportPdfClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Printer Calibration Sheet (PDF)");
    request.filter = QStringLiteral("pdf files (*.pdf)|*.pdf|All files (*.*)|*.*");
    request.fileName =
        ProposedExportFileName(QDir::currentPath(), QStringLiteral("Calibration.pdf"));
    // As the window's exports: ".pdf" added when missing, and "No" to
    // overwriting starts over with a fresh dialog.
    std::optional<QString> path;
    // Repeats until a path is accepted; cancelling the file dialog ends the export without writing
    // anything.
    for (;;) {
        const std::optional<QString> chosen = prompts_.saveFile(request);
        if (!chosen)
            return;
        path = WithDefaultExtension(*chosen, QStringLiteral(".pdf"));
        if (!RegularFileExists(*path) ||
            prompts_.askYesNo(QStringLiteral("File already exists. Overwrite?"),
                              QStringLiteral("Question")))
            break;
    }
    // The export uses the combo's paper again, undoing any paper taken over from an earlier print,
    // and relabels the nominals to match.
    paperChanged();
    QString error;
    if (!WriteCalibrationPdf(paperMm_, paperName_, *path, &error))
        prompts_.showMessage(error, QStringLiteral("File Error"));
}

void TCalibrationForm::btnSaveClick()
{
    QString refusal;
    const std::optional<PrinterCorrection> correction = derived(&refusal);
    if (!correction) {
        prompts_.showMessage(refusal, kCaption);
        return;
    }
    // Even when storing fails, the stored text is refreshed, so it shows what is really kept.
    if (!StorePrinterCorrection(target(), *correction))
        prompts_.showMessage(QStringLiteral("The correction could not be kept: the settings "
                                            "file could not be written."),
                             kCaption);
    updateStored();
}

void TCalibrationForm::btnClearClick()
{
    // An empty correction clears the entry. Emptying both edits sets the derived reading back to
    // dashes through their textChanged signals.
    if (!StorePrinterCorrection(target(), {}))
        prompts_.showMessage(QStringLiteral("The correction could not be cleared: the settings "
                                            "file could not be written."),
                             kCaption);
    edAcross->clear();
    edDown->clear();
    updateStored();
}
