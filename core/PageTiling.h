// Full-scale output: the placed curve cut into one point list per sheet.
#pragma once

#include "CurveTypes.h"
#include "FullScaleLayout.h"

#include <QPoint>
#include <QRect>

#include <vector>

// A point on one sheet: millimetres from the sheet's top-left corner, y down.
struct TilePoint {
    float x;
    float y;
};

// One sheet of the columns x rows arrangement; tile index = row * columns + column.
struct PageTile {
    std::vector<TilePoint> points; // in curve order, left end to right end
    int column = 0;
    int row = 0;
    int leftMm = 0; // the sheet's rectangle on the arrangement
    int topMm = 0;
    int rightMm = 0;
    int bottomMm = 0;
};

// Where the curve was placed in the preview: overlay is imgCurve's geometry
// and paperTopLeft imgPaper's position, both in the panel's pixels.
struct OverlayPlacement {
    QRect overlay;
    QPoint paperTopLeft;
};

// The vertex's place on the arrangement in whole millimetres: the middle of
// the overlay's bottom edge, scaled by curve millimetres per overlay pixel.
// An overlay of zero width or height falls back to the preview's scale.
QPoint VertexMm(CurveSizeMm curve, const PreviewLayout& preview, const OverlayPlacement& placed);

// Both halves of the right half-curve points (metres, vertex first), scaled by
// curveScale millimetres per metre and placed with the vertex at VertexMm,
// assigned to the sheet each point lies on. A point on or just past the far
// edge of the last column or row belongs to that column or row. Building stops
// at the first point whose column or row lies outside the arrangement; the
// points placed so far stay.
// Gives no tiles when the arrangement has more than kMaxSheets sheets.
std::vector<PageTile> TileCurve(const CurvePoint* points, int count, float curveScale,
                                const SheetMetrics& sheet, CurveSizeMm curve,
                                const PreviewLayout& preview, const OverlayPlacement& placed);
