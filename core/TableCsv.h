// The bytes of a result table exported as semicolon-separated text.
#pragma once

#include "CurveTypes.h"

#include <QByteArray>

#include <vector>

// The header "X;Y;Angle", then one line "x;y;angle" per row in the given
// order, every line ending in CR LF. x and y are formatted like the table
// cells for unitIndex (1 = metres, anything else millimetres), the angle in
// degrees. Always ASCII; no rows gives the 11-byte header alone.
QByteArray TableCsv(const std::vector<TableRow>& rows, int unitIndex);
