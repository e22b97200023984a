/*
 * Proposes the folder and file name of an export's save dialog from two user settings: the last
 * export's folder and the design it came from. It writes both back once an export is written.
 * RememberExportFolder must run after each export for ExportTargetRequest to prefer that folder
 * for the same design.
 */
#include "ExportTargets.h"

#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolderKey = QStringLiteral("exports/lastFolder");
const QString kDesignKey = QStringLiteral("exports/lastDesign");

QString absoluteOrEmpty(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

FileDialogRequest ExportTargetRequest(const QString& title, const QString& filter,
                                      const QString& genericName, const QString& designFileName)
{
    QSettings settings = UserSettings();
    const QString lastFolder = settings.value(kFolderKey).toString();
    const bool lastFolderUsable = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir();
    // Both sides are absolute paths or empty, so two exports of designs without a file count as
    // the same design.
    const bool sameDesign =
        settings.value(kDesignKey).toString() == absoluteOrEmpty(designFileName);
    const QFileInfo design(designFileName);

    QString folder = QDir::currentPath();
    // Example: the last export went to /cnc from a.ini. Exporting b.ini then proposes b.ini's own
    // folder, while a design without a file uses /cnc.
    if (lastFolderUsable && (sameDesign || designFileName.isEmpty()))
        folder = lastFolder;
    else if (!designFileName.isEmpty())
        folder = design.absolutePath();

    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    const QString name = designFileName.isEmpty()
                             ? genericName
                             : design.completeBaseName() + QLatin1Char('-') + genericName;
    request.fileName = QDir(folder).filePath(name);
    return request;
}

void RememberExportFolder(const QString& writtenPath, const QString& designFileName)
{
    QSettings settings = UserSettings();
    settings.setValue(kFolderKey, QFileInfo(writtenPath).absolutePath());
    settings.setValue(kDesignKey, absoluteOrEmpty(designFileName));
}

QString ExportWrittenMessage(const QString& writtenPath)
{
    const QFileInfo written(writtenPath);
    return QStringLiteral("Wrote %1 to %2")
        .arg(written.fileName(), QDir::toNativeSeparators(written.absolutePath()));
}
