// Plain one-line English reasons for failed file operations, for messages of
// the form "The file X could not be written: REASON".
#pragma once

#include <QString>

#include <sys/types.h>

// The reason for an errno value: "the disk is full" (ENOSPC), "permission
// denied" (EACCES, EPERM), "the folder does not exist" (ENOENT), ...; the C
// library's English description for anything less common. Never translated,
// so that messages and tests read the same on every machine.
QString FileErrorText(int errnum);

// "The file PATH could not be written: REASON", the path in the platform's
// separators: the one wording of every failed export, in the window and on
// the command line.
QString CannotWriteText(const QString& path, const QString& reason);

// Sets *error (when given) to CannotWriteText(path, reason) and returns false.
bool CannotWrite(const QString& path, const QString& reason, QString* error);

// Empty for a regular file; otherwise "not a regular file (a folder)",
// "... (a pipe)", "... (a device)", "... (a socket)" or "not a regular file".
QString FileTypeProblem(mode_t mode);
