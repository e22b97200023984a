// The rib as an SVG cut file: drawn at true size in millimetres.
#pragma once

#include "RibOutline.h"

#include <QString>

// The colours of the two kinds of line, as laser-cutter software expects them.
inline constexpr const char* kRibSvgCutColor = "#ff0000";
inline constexpr const char* kRibSvgMarkColor = "#0000ff";

// The page's margin around the rib and its marks, mm.
inline constexpr double kRibSvgMarginMm = 5.0;

// Writes an SVG 1.1 file whose width and height are given in mm and whose
// viewBox counts millimetres, so one user unit is one millimetre. The outline
// is one red polygon in the group "CUT", the marks (RibMarkLines) are blue
// lines in the group "MARK"; coordinates carry four decimals. Page
// coordinates: x = rib x - left + margin, y = top - rib y + margin, where left
// and top are the bounds of outline and marks (y grows downwards in SVG).
// The file is replaced in one step and written as it is made
// (WriteStreamAtomically), so memory does not grow with it. Returns false, with
// a message naming the file and the reason in *error when given; the file is
// then as it was.
bool WriteRibSvg(const RibOutline& rib, const QString& path, QString* error = nullptr);
