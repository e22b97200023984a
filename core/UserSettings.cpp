#include "UserSettings.h"

#include "ShownText.h"
#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// Settings hold a few kilobytes; a megabyte is far beyond any real file.
constexpr qint64 kMaxSettingsBytes = 1 << 20;

QString& folderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString UserSettingsFile()
{
    const QString folder =
        folderOverride().isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : folderOverride();
    return QDir(folder).filePath(QStringLiteral("Vardelo/Vardelo.ini"));
}

void SetUserSettingsFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString UserSettingsProblem()
{
    const QString file = UserSettingsFile();
    struct stat st {};
    if (::stat(PathToSystem(file).constData(), &st) != 0)
        return QString(); // absent (or unreachable): the defaults, and a save creates it
    const QString shown = EscapeControls(QDir::toNativeSeparators(file));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("The settings file %1 was ignored: it is not a regular file.")
            .arg(shown);
    if (st.st_size > kMaxSettingsBytes)
        return QStringLiteral("The settings file %1 was ignored: it is larger than %2 MB.")
            .arg(shown)
            .arg(kMaxSettingsBytes >> 20);
    return QString();
}

QSettings UserSettings()
{
    if (UserSettingsProblem().isEmpty())
        return QSettings(UserSettingsFile(), QSettings::IniFormat);
    // A path below a file that is no folder: nothing to read, every write fails.
    return QSettings(QStringLiteral("/dev/null/Vardelo.ini"), QSettings::IniFormat);
}
