/*
 * Builds the proposed targets of save dialogs and printer output, and asks through Prompts before
 * an existing file is replaced.
 */
#include "FileTargets.h"

#include "FileNames.h"
#include "RecentDesigns.h"
#include "SystemPath.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace {

const QString kOverwrite = QStringLiteral("File already exists. Overwrite?");
const QString kQuestion = QStringLiteral("Question");

} // namespace

FileDialogRequest ExportFileRequest(const QString& title, const QString& filter,
                                    const QString& name)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.fileName = ProposedExportFileName(QDir::currentPath(), name);
    return request;
}

QString ProposedDesignTarget(const QString& designFileName)
{
    if (!designFileName.isEmpty())
        return designFileName;
    // A remembered folder that is empty or no longer a directory falls back to the working
    // directory.
    const QString folder = LastDesignFolder();
    return ProposedDesignFileName(
        folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::currentPath() : folder);
}

std::optional<QString> ChooseTargetFile(Prompts& prompts, const FileDialogRequest& request,
                                        const QString& extension)
{
    // Loops until the user cancels or a path is accepted; each No reopens the dialog with the same
    // request, not the rejected name.
    for (;;) {
        const std::optional<QString> chosen = prompts.saveFile(request);
        if (!chosen)
            return std::nullopt;
        // A name Qt decoded lossily is taken back to the file the system holds.
        const QString candidate = WithDefaultExtension(PathFromDecoded(*chosen), extension);
        // Only an existing regular file raises the question; a new path is returned without
        // asking.
        if (!RegularFileExists(candidate) || prompts.askYesNo(kOverwrite, kQuestion))
            return candidate;
    }
}

void ProposeOutputFile(QPrinter& printer, const QString& designFileName, const QString& name)
{
    // Only PDF output gets a proposed file; any other output format leaves the printer as it is.
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return;
    const QFileInfo design(designFileName);
    const QString dir = designFileName.isEmpty() ? QDir::currentPath() : design.absolutePath();
    const QString file =
        designFileName.isEmpty() ? name : design.completeBaseName() + QLatin1Char('-') + name;
    printer.setOutputFileName(QDir(dir).filePath(file));
}

bool MayWriteOutputFile(Prompts& prompts, const QPrinter& printer)
{
    const QString file = printer.outputFileName();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return true;
    return prompts.askYesNo(kOverwrite + QStringLiteral("\n%1").arg(file), kQuestion);
}
