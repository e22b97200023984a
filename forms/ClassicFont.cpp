#include "ClassicFont.h"

#include "FontFamilies.h"

#include <QFontDatabase>

QFont ClassicFont()
{
    // Resolved once: asking for a family the system lacks makes every new
    // font go through the substitution and fallback matching again.
    static const QString family = [] {
        const QString classic = QStringLiteral("MS Sans Serif");
        return QFontDatabase::hasFamily(classic) ? classic : PaperFontFamily();
    }();
    QFont font(family);
    font.setPointSize(8);
    return font;
}
