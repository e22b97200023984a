// The user's settings of the program: recent designs, template choices,
// printer corrections. One place names the file, so every part reads and
// writes the same one (tests point it at a folder of their own).
#pragma once

#include <QSettings>

inline QSettings UserSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vardelo"),
                     QStringLiteral("Vardelo"));
}
