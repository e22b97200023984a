// Replacing a file's content in one step, so that no half-written file is ever left.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes bytes to a temporary file beside the target, syncs it to the disk
// and only then renames it over the target. Each save has a temporary of its
// own, "." + name + TemporaryFileSuffix() + "-" + six random letters or
// digits (the name cut short where the whole would be too long), locked
// while it is written: two saves of one target at once each publish only
// their own complete file, and the last rename wins. Where the file system
// allows, the temporary is written without a name and named only once it is
// complete, so a killed save leaves nothing; elsewhere a save killed
// half-way leaves its temporary. The next save of the same target removes
// every left-over that no save holds any more.
//
// The target must be a regular file, a link to one (the file it points to is
// replaced, the link stays), or missing in an existing folder. Anything else
// is refused before anything is opened: a folder, pipe or device ("not a
// regular file (a pipe)"), a link to nothing ("a link to a missing file"), a
// file the process may not write ("the file is read-only").
//
// Returns false, with a one-line reason in *error when given ("the disk is
// full", "permission denied", "the folder does not exist", see
// FileErrorText), if anything fails; the target is then exactly as it was
// and no temporary file is left. A replaced file keeps its mode, and its
// owner and group where the process may set them.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Appends bytes to the file being written; false once a write has failed,
// and every later call then writes nothing.
using AtomicWrite = std::function<bool(const char* data, qsizetype size)>;

// The same, for content too large to hold whole: produce is called once,
// after the checks above and before the sync and the rename, and hands the
// content over piece by piece through write. A failed write (a full disk)
// fails the whole save as above, the target untouched; produce may stop at
// the first false.
bool WriteStreamAtomically(const QString& path,
                           const std::function<void(const AtomicWrite& write)>& produce,
                           QString* error = nullptr);

// ".vardelo-save": "/d/trough.ini" is written as "/d/.trough.ini.vardelo-save-Xy3k9Q".
QString TemporaryFileSuffix();
