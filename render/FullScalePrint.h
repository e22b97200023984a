// The full-scale printout: one page per sheet that holds a piece of the curve.
#pragma once

#include "PageTiling.h"
#include "PrintSurface.h"

#include <vector>

// Prints the tiles as "Parabolar 1:1 Plot", one copy, in blue: on each sheet a
// line through its points, at trunc(mm / mmPerDot) dots from the printable
// area's corner. A new page follows a tile with points only when a later tile
// has points, so empty sheets get no page. Returns false when the document
// could not be begun.
bool PrintTiles(PrintSurface& surface, const std::vector<PageTile>& tiles, float mmPerDotX,
                float mmPerDotY);
