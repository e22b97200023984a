// Replacing a file's content in one step, so that no half-written file is ever left.
#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a temporary file beside path and renames it over path.
// Returns false, with a reason in *error when given, if anything fails; the
// file at path is then exactly as it was. An existing file keeps its
// permissions.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
