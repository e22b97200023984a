// File ▸ Printer Calibration…: prints or exports the calibration page, takes
// the lengths measured on it and keeps the derived correction per printer.
#pragma once

#include "PrinterCorrection.h"

#include <QDialog>
#include <QSizeF>

#include <optional>

class Prompts;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    // printerNames: the printers to choose from besides "PDF export".
    CalibrationDialog(Prompts& prompts, const QStringList& printerNames, QWidget* owner = nullptr);

    // The chosen target: "PDF export" or a printer's name.
    QString target() const;
    // The nominal lengths of the rulers on the page printed or exported last,
    // or on the chosen paper before that, mm.
    double nominalAcrossMm() const;
    double nominalDownMm() const;

    // The buttons' commands: print or export the calibration sheet, keep or
    // clear the correction of the chosen target.
    void printSheet();
    void exportSheet();
    void saveCorrection();
    void clearCorrection();

    QComboBox* targetCombo;
    QComboBox* paperCombo;
    QPushButton* printButton;
    QPushButton* exportPdfButton;
    QLabel* acrossLabel;
    QLabel* downLabel;
    QLineEdit* acrossEdit;
    QLineEdit* downEdit;
    QLabel* derivedLabel; // the correction the entries give, live
    QLabel* storedLabel;  // the correction kept for the target
    QPushButton* saveButton;
    QPushButton* clearButton;
    QPushButton* closeButton;

private:
    void createControls(const QStringList& printerNames);
    void arrangeControls();
    // The correction the fields give; nothing, with the message for the user
    // in *refusal, when a field is not a number or implausible.
    std::optional<PrinterCorrection> derived(QString* refusal) const;
    void paperChanged();
    void updateNominals();
    void updateDerived();
    void updateStored();

    Prompts& prompts_;
    QSizeF paperMm_;
    QString paperName_;
};
