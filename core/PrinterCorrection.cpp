/*
 * Keeps one x and one y scale correction, in percent, for each printer in QSettings, under a key
 * derived from the printer's name. CorrectionPercentOf turns a printed ruler's nominal and
 * measured length into such a percent. Loading and saving both pass every value through the
 * plausibility limit, so a value outside it is neither stored nor returned.
 * StoredPrinterCorrection and StorePrinterCorrection wrap the load and save in the settings that
 * UserSettings gives.
 */
#include "PrinterCorrection.h"

#include "UserSettings.h"

#include "NumText.h"

#include <cmath>

namespace {

const QString kGroup = QStringLiteral("printerCorrections");

// QSettings reads '/' and '\' as group separators and may fold case, so the
// name is kept as the hex of its UTF-8 bytes: every name gets its own key,
// and no name can reach another group.
QString keyOf(const QString& printerName)
{
    // A name "A/B" has the UTF-8 bytes 41 2f 42 and so becomes the key
    // "printerCorrections/p412f42".
    return kGroup + QStringLiteral("/p") + QString::fromLatin1(printerName.toUtf8().toHex());
}

std::optional<double> storedPercent(const QSettings& settings, const QString& key)
{
    bool ok = false;
    // A missing key or a text that is no number leaves ok false.
    const double percent = settings.value(key).toDouble(&ok);
    if (!ok || !IsPlausibleCorrectionPercent(percent))
        return std::nullopt;
    return percent;
}

} // namespace

bool IsPlausibleCorrectionPercent(double percent)
{
    // A hair of rounding beyond the limit, as nominal / measured gives it, is the limit.
    return std::isfinite(percent) && std::abs(percent) <= kMaxPrinterCorrectionPercent + 1e-9;
}

bool IsPlausibleCorrection(const PrinterCorrection& correction)
{
    return IsPlausibleCorrectionPercent(correction.xPercent) &&
           IsPlausibleCorrectionPercent(correction.yPercent);
}

std::optional<double> CorrectionPercentOf(double nominalMm, double measuredMm, const QString& ruler,
                                          QString* refusal)
{
    const auto refuse = [&](const QString& reason) -> std::optional<double> {
        if (refusal)
            *refusal = reason;
        return std::nullopt;
    };
    if (!std::isfinite(nominalMm) || nominalMm <= 0)
        return refuse(QStringLiteral("The ruler %1 has no length.").arg(ruler));
    if (!std::isfinite(measuredMm) || measuredMm <= 0)
        return refuse(QStringLiteral("The length measured %1 must be a positive number of "
                                     "millimetres.")
                          .arg(ruler));
    // A 100 mm ruler that measures 98 mm gives (100 / 98 - 1) * 100, about +2,04 %; one that
    // measures 102 mm gives about -1,96 %.
    const double percent = (nominalMm / measuredMm - 1.0) * 100.0;
    if (!IsPlausibleCorrectionPercent(percent))
        return refuse(QStringLiteral("The ruler %1 measured %2 mm instead of %3 mm, which is "
                                     "more than %4 % off. Check that it was printed at 100 % "
                                     "and measured from its first to its last tick.")
                          .arg(ruler, FormatFixed(measuredMm, 2), FormatFixed(nominalMm, 0),
                               FormatFixed(kMaxPrinterCorrectionPercent, 0)));
    return percent;
}

QString CorrectionPercentText(double percent)
{
    // The magnitude is formatted alone so the sign can be chosen separately.
    QString digits = FormatFixed(std::abs(percent), 2);
    // A value that rounds to "0,00", such as -0.001, shows as "+0,00" rather than a negative zero.
    // The negative sign is the typographic minus, U+2212.
    const bool negative = percent < 0 && digits != QStringLiteral("0,00");
    return (negative ? QStringLiteral("\u2212") : QStringLiteral("+")) + digits +
           QStringLiteral(" %");
}

QString PrinterCorrectionText(const PrinterCorrection& correction)
{
    return QStringLiteral("printer correction x %1, y %2")
        .arg(CorrectionPercentText(correction.xPercent),
             CorrectionPercentText(correction.yPercent));
}

PrinterCorrection LoadPrinterCorrection(QSettings& settings, const QString& printerName)
{
    const QString key = keyOf(printerName);
    const std::optional<double> x = storedPercent(settings, key + QStringLiteral("/x"));
    const std::optional<double> y = storedPercent(settings, key + QStringLiteral("/y"));
    // Half an entry, or one edited out of range, is not trusted.
    if (!x || !y)
        return {};
    return PrinterCorrection{*x, *y};
}

bool SavePrinterCorrection(QSettings& settings, const QString& printerName,
                           const PrinterCorrection& correction)
{
    if (!IsPlausibleCorrection(correction))
        return false;
    const QString key = keyOf(printerName);
    // The old entry is removed first, so a correction for which isNone holds leaves no keys
    // behind.
    settings.remove(key);
    if (!correction.isNone()) {
        settings.setValue(key + QStringLiteral("/x"), correction.xPercent);
        settings.setValue(key + QStringLiteral("/y"), correction.yPercent);
    }
    // sync writes the values out now, so the returned status reports a failed write to the caller.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

PrinterCorrection StoredPrinterCorrection(const QString& printerName)
{
    QSettings settings = UserSettings();
    return LoadPrinterCorrection(settings, printerName);
}

bool StorePrinterCorrection(const QString& printerName, const PrinterCorrection& correction)
{
    QSettings settings = UserSettings();
    return SavePrinterCorrection(settings, printerName, correction);
}
