// The supporting-beam table printout: a heading (the design, the column names
// with their unit) above three text columns (x, y, angle), paged.
#pragma once

#include "CurveTypes.h"
#include "PrintSurface.h"
#include "Unit.h"

#include <QString>

#include <array>
#include <span>

// The measured layout of the table, in printer dots.
struct BeamTableLayout {
    int columnWidth = 0; // widest x or y text (as measured) + 100
    int linePitch = 0;   // tallest text + half of it
};

// The design the beams belong to, as the heading names it.
struct BeamTableDesign {
    QString name; // the design's name (its file without folder); empty for a new design
    // Sheet width, beam spacing, focal height and aperture in the printout's unit.
    std::array<double, 4> lengths{};
};

// Measures the rows as the printout does: widths of the full-precision texts
// of x and y (metres), heights of those of x, y and the angle. The surface's
// font must be set already.
BeamTableLayout MeasureBeamTable(PrintSurface& surface, std::span<const TableRow> rows);

// The heading's design line: "Sheet width 1000,00 mm, beam spacing 100,00 mm,
// focal height 300,00 mm, aperture 909,42 mm", the lengths with their field's
// digits in the unit unit names.
QString BeamTableDesignLine(const BeamTableDesign& design, Unit unit);

// The column names with their unit: "X [mm]", "Y [mm]", "Angle [°]".
std::array<QString, 3> BeamTableColumnNames(Unit unit);

// Prints rows as "Parabola Samples" with copies copies: font "Arial" 10,
// 300-dot margins. Every page starts with the heading: "Supporting Beams"
// with the design's name and "Page n of N" at the right, the design line
// (broken after a comma where the page is too narrow for it), a blank line
// and the column names; then the rows, x and y in the unit's lengths
// (millimetres or metres). A new page begins when the next line would
// reach into the 300-dot bottom margin and another row follows. Returns
// false when the document could not be begun (nothing printed).
bool PrintBeamTable(PrintSurface& surface, std::span<const TableRow> rows, Unit unit, int copies,
                    const BeamTableDesign& design);
