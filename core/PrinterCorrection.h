// How much a printer stretches or shrinks the paper along each direction,
// found by measuring a printed ruler, and kept per printer in the user's
// settings. A correction of +p % draws everything (1 + p/100) times its true
// size, so that a printer that shrinks by that much prints it true.
#pragma once

#include <QString>

#include <optional>

class QSettings;

// Corrections beyond this, either way, are refused: no working printer is
// that far off, so the measurement or the entry is wrong.
inline constexpr double kMaxPrinterCorrectionPercent = 5.0;

// The name under which the correction of exported template PDFs is kept.
inline const QString kPdfExportTarget = QStringLiteral("PDF export");

struct PrinterCorrection {
    double xPercent = 0.0; // across the paper
    double yPercent = 0.0; // down the paper

    bool isNone() const { return xPercent == 0.0 && yPercent == 0.0; }
    double xFactor() const { return 1.0 + xPercent / 100.0; }
    double yFactor() const { return 1.0 + yPercent / 100.0; }
    bool operator==(const PrinterCorrection&) const = default;
};

// Whether percent is a number within +-kMaxPrinterCorrectionPercent.
bool IsPlausibleCorrectionPercent(double percent);
// Both directions plausible.
bool IsPlausibleCorrection(const PrinterCorrection& correction);

// The correction that makes a ruler of nominalMm, printed as measuredMm,
// come out true: (nominal / measured - 1) * 100. Refuses, with a one-line
// reason naming the ruler (e.g. "across") in *refusal, a measurement that is
// not a positive number and one that gives more than +-5 %.
std::optional<double> CorrectionPercentOf(double nominalMm, double measuredMm, const QString& ruler,
                                          QString* refusal = nullptr);

// "+0,32 %", "−0,15 %": two decimals, decimal comma, explicit plus, true minus
// (U+2212); a value that rounds to zero is "+0,00 %".
QString CorrectionPercentText(double percent);
// "printer correction x +0,32 %, y −0,15 %".
QString PrinterCorrectionText(const PrinterCorrection& correction);

// The correction stored for the printer in settings; none (both 0) when
// nothing or nothing plausible is stored. Any name, of any characters, has a
// key of its own that no other name shares.
PrinterCorrection LoadPrinterCorrection(QSettings& settings, const QString& printerName);
// Stores it for the printer; no correction removes the entry. False when the
// settings could not be written.
bool SavePrinterCorrection(QSettings& settings, const QString& printerName,
                           const PrinterCorrection& correction);

// The same in the user's settings (QSettings IniFormat, UserScope, "Vardelo").
PrinterCorrection StoredPrinterCorrection(const QString& printerName);
bool StorePrinterCorrection(const QString& printerName, const PrinterCorrection& correction);
