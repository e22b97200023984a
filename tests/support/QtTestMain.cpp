// Test entry: a QApplication for the whole run, so that painting, fonts and
// widgets work headless (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include "UserSettings.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The user's settings (recent designs) go to a folder of this run alone.
    QTemporaryDir settings;
    // Both name one file: settings.path()/Vardelo/Vardelo.ini.
    SetUserSettingsFolder(settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
