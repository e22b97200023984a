// The plot of a calculated design, drawn the same way by the window and the command line.
#pragma once

#include "Cdraw.h"
#include "DesignCalc.h"

// Clears the canvas to its image's size, then draws the coordinate system and
// the curve of a result whose status is Done.
void DrawDesignPlot(CDraw& plot, const DesignResult& result);
