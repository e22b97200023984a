// The supporting-beam table printout: three text columns (x, y, angle), paged.
#pragma once

#include "CurveTypes.h"
#include "PrintSurface.h"
#include "Unit.h"

#include <QString>

#include <span>

// The measured layout of the table, in printer dots.
struct BeamTableLayout {
    int columnWidth = 0; // widest x or y text (as measured) + 100
    int linePitch = 0;   // tallest text + half of it
};

// Measures the rows as the printout does: widths of the full-precision texts
// of x and y (metres), heights of those of x, y and the angle. The surface's
// font must be set already.
BeamTableLayout MeasureBeamTable(PrintSurface& surface, std::span<const TableRow> rows);

// Prints rows as "Parabola Samples" with copies copies: font "Arial" 10,
// 300-dot margins, x and y in millimetres (unit other than 1) or metres
// (1), a new page when the next line would reach into the 300-dot bottom
// margin and another row follows. Returns false when the document could not
// be begun (nothing printed).
bool PrintBeamTable(PrintSurface& surface, std::span<const TableRow> rows, Unit unit, int copies);
