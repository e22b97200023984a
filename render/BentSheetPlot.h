// The bent sheet drawn over the design's plot: where the real sheet departs
// from the parabola, with the departure enlarged so that it can be seen.
#pragma once

#include "BentSheet.h"

#include <QString>

class PlotPainter;

// The enlargement that shows the largest deviation as about 4 % of the
// aperture: a 1, 2 or 5 times a power of ten, at least 1; 1 for a sheet
// that follows the parabola.
double BentSheetExaggeration(const BentSheetResult& sheet);

// The legend of the overlay: "Bent sheet, deviation x 200", or the
// model's one-line status when it has no shape.
QString BentSheetLegend(const BentSheetResult& sheet);

// Draws, in the coordinate system the plot last drew, both halves of the
// bent sheet (the parabola moved along its normal by the enlarged
// deviation), the beams' pins on it and the legend in the top left corner;
// without a solved sheet only the legend, with the model's status.
// focalHeight in metres, the sheet's own. curve: the sheet's
// BentSheetDeviationCurve when the caller holds it (on a million beams it
// takes a second to make); null makes it here.
void DrawBentSheetOverlay(PlotPainter& plot, const BentSheetResult& sheet, double focalHeight,
                          const std::vector<BentSheetDeviationPoint>* curve = nullptr);

// The points of the deviation curve the overlay and the Build tab's chart draw.
inline constexpr int kBentSheetCurvePoints = 2000;
