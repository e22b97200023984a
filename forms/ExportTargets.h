// Where the window's exports propose to write, and what they say once written.
#pragma once

#include "Prompts.h"

#include <QString>

// The save dialog of an export. The folder: the one the last export of this
// design went to, else the design's own, else the last export's, else the
// working directory. The name: the design's name and the export's generic
// name ("trough-Rib.dxf"), or the generic name alone for a design without
// a file.
FileDialogRequest ExportTargetRequest(const QString& title, const QString& filter,
                                      const QString& genericName, const QString& designFileName);

// Keeps the folder of writtenPath, exported from designFileName, in the
// user's settings for the next export.
void RememberExportFolder(const QString& writtenPath, const QString& designFileName);

// The status-bar text after an export: "Wrote trough-Rib.dxf to /home/u/cnc".
QString ExportWrittenMessage(const QString& writtenPath);
