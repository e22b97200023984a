/*
 * Reads and writes TemplateOptions under one QSettings group. Load checks each stored value on its
 * own and falls back to its default, so one bad key spoils nothing else. Save writes both the
 * Orientation text and the Landscape flag. StoredTemplateOptions and StoreTemplateOptions open the
 * user settings and hand them on. Each function pairs beginGroup with endGroup, so the caller's
 * QSettings comes back at the group it was in.
 */
#include "TemplateOptionsStore.h"

#include "UserSettings.h"

#include <cmath>

namespace {

const QString kGroup = QStringLiteral("Template");

double lengthOr(const QVariant& value, double max, double fallback)
{
    bool ok = false;
    const double mm = value.toDouble(&ok);
    // Rejects text that is not a number, NaN, infinities, negatives and values above max; zero is
    // accepted.
    return ok && std::isfinite(mm) && mm >= 0 && mm <= max ? mm : fallback;
}

} // namespace

TemplateOptions LoadTemplateOptions(QSettings& settings)
{
    TemplateOptions options;
    settings.beginGroup(kGroup);
    options.paper =
        PaperKindNamed(settings.value(QStringLiteral("Paper")).toString()).value_or(PaperKind::A4);
    // Read before Orientation, since the fallback branch and the Automatic case rely on it.
    options.landscape = settings.value(QStringLiteral("Landscape"), false).toBool();
    const QString orientation = settings.value(QStringLiteral("Orientation")).toString();
    if (orientation == QLatin1String("Portrait") || orientation == QLatin1String("Landscape")) {
        // An explicit orientation overrides the Landscape flag.
        options.chooseOrientation = false;
        options.landscape = orientation == QLatin1String("Landscape");
    } else if (orientation == QLatin1String("Automatic")) {
        options.chooseOrientation = true;
    } else {
        // Kept before the orientation could be left to the program: a
        // ticked Landscape was chosen, an unticked one was the default.
        options.chooseOrientation = !options.landscape;
    }
    options.layout = TemplateLayoutNamed(settings.value(QStringLiteral("Layout")).toString())
                         .value_or(TemplateLayout::Fewest);
    options.marginMm = lengthOr(settings.value(QStringLiteral("Margin")), kMaxTemplateMarginMm,
                                kDefaultTemplateMarginMm);
    options.overlapMm = lengthOr(settings.value(QStringLiteral("Overlap")), kMaxTemplateOverlapMm,
                                 kDefaultTemplateOverlapMm);
    options.onePiece = settings.value(QStringLiteral("OnePiece"), false).toBool();
    options.rollWidthMm =
        lengthOr(settings.value(QStringLiteral("RollWidth")), kMaxRollWidthMm, 0.0);
    // A roll width under the minimum, like the fallback, becomes 0, which means no roll.
    if (options.rollWidthMm < kMinRollWidthMm)
        options.rollWidthMm = 0.0;
    settings.endGroup();
    return options;
}

void SaveTemplateOptions(QSettings& settings, const TemplateOptions& options)
{
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("Paper"), PaperName(options.paper));
    // Saved even with Automatic, so the landscape choice survives the next load.
    settings.setValue(QStringLiteral("Landscape"), options.landscape);
    settings.setValue(QStringLiteral("Orientation"),
                      options.chooseOrientation ? QStringLiteral("Automatic")
                      : options.landscape       ? QStringLiteral("Landscape")
                                                : QStringLiteral("Portrait"));
    settings.setValue(QStringLiteral("Layout"), TemplateLayoutName(options.layout));
    settings.setValue(QStringLiteral("Margin"), options.marginMm);
    settings.setValue(QStringLiteral("Overlap"), options.overlapMm);
    settings.setValue(QStringLiteral("OnePiece"), options.onePiece);
    settings.setValue(QStringLiteral("RollWidth"), options.rollWidthMm);
    settings.endGroup();
}

TemplateOptions StoredTemplateOptions()
{
    QSettings settings = UserSettings();
    return LoadTemplateOptions(settings);
}

void StoreTemplateOptions(const TemplateOptions& options)
{
    QSettings settings = UserSettings();
    SaveTemplateOptions(settings, options);
}
