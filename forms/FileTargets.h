// Where a command writes: proposing the file's name, choosing it, asking
// before one is replaced. The window's file commands, its exports, the
// printouts and the calibration sheet all go through these.
#pragma once

#include "Prompts.h"

#include <QString>

#include <optional>

class QPrinter;

// The filters of the save dialogs.
inline const QString kDesignFilter = QStringLiteral("ini files (*.ini)|*.ini|All files (*.*)|*.*");
inline const QString kCsvFilter = QStringLiteral("csv files (*.csv)|*.csv|All files (*.*)|*.*");
inline const QString kJpgFilter = QStringLiteral("jpg files (*.jpg)|*.jpg|All files (*.*)|*.*");
inline const QString kPdfFilter = QStringLiteral("pdf files (*.pdf)|*.pdf|All files (*.*)|*.*");

// The save dialog of an export: its title and filter, and name proposed in
// the working directory.
FileDialogRequest ExportFileRequest(const QString& title, const QString& filter,
                                    const QString& name);

// What Open and Save As propose: the design's own file, else a name in the
// folder of the design used last, else in the working directory.
QString ProposedDesignTarget(const QString& designFileName);

// Asks for a file to write until the user accepts one or cancels: the
// extension is added when the chosen path has no "." at all, and "No" to
// the overwrite question starts over with a fresh dialog.
std::optional<QString> ChooseTargetFile(Prompts& prompts, const FileDialogRequest& request,
                                        const QString& extension);

// When the printer writes a file (no printer, or "print to file"), proposes
// name beside the design file, or in the working directory before the design
// has a file, so that one printout never offers another's file.
void ProposeOutputFile(QPrinter& printer, const QString& designFileName, const QString& name);

// False when the printer would write over an existing file and the user
// answers No to the overwrite question; true otherwise.
bool MayWriteOutputFile(Prompts& prompts, const QPrinter& printer);
