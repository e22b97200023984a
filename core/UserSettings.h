// The user's settings of the program: recent designs, template choices,
// printer corrections. One place names the file, so every part reads and
// writes the same one (tests point it at a folder of their own).
#pragma once

#include <QSettings>
#include <QString>

// The settings file: Vardelo/Vardelo.ini in the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config), or in the folder SetUserSettingsFolder gave.
QString UserSettingsFile();

// Points the settings at a folder of its own (tests); empty for the default.
void SetUserSettingsFolder(const QString& folder);

// Why the settings file is not read, in one line naming it; empty when it is
// absent or a regular file of sane size. A FIFO would block the reader and a
// huge file exhaust its memory, so anything else is left alone.
QString UserSettingsProblem();

// The settings. While UserSettingsProblem() is not empty they start empty
// (the defaults) and nothing is written.
QSettings UserSettings();
