// The plot of a calculated design, drawn the same way by the window and the command line.
#pragma once

#include "DesignCalc.h"
#include "PlotPainter.h"

// The tick step of a plot range: step itself while the image has a pixel
// per unit, else the first of 2, 5, 10, 20 ... units with 8 pixels or more.
int PlotStep(QSize image, int xMin, int xMax, int yMin, int yMax, int step);

// Clears the canvas to its image's size, then draws the coordinate system and
// the curve of a result whose status is Done.
void DrawDesignPlot(PlotPainter& plot, const DesignResult& result);
