// The bytes of a result table exported as semicolon-separated text.
#pragma once

#include "CurveTypes.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The header "X;Y;Angle", then one line "x;y;angle" per row in the given
// order, every line ending in CR LF. x and y are formatted like the table
// cells for unitIndex (1 = metres, anything else millimetres), the angle in
// degrees. Always ASCII; no rows gives the 11-byte header alone.
QByteArray TableCsv(const std::vector<TableRow>& rows, int unitIndex);

// The same bytes written to the file at path as they are formatted, a piece
// at a time, so that a million rows never stand whole in memory; written as
// WriteStreamAtomically (core/AtomicFile.h) writes: whole or not at all.
// Returns false, with its one-line reason in *error when given, when the
// file was not written.
bool WriteTableCsv(const QString& path, const std::vector<TableRow>& rows, int unitIndex,
                   QString* error = nullptr);
