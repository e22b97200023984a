// The rib's shape for cutting: its closed outline and its marks, in millimetres.
//
// Coordinates: x across the trough from the axis, y up from the parabola's
// vertex. The rib carries the sheet's back face, so its cutting line is the
// parabola moved by the sheet thickness along its normal, away from the focus.
#pragma once

#include "WorkshopData.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>

// How far the cutting line's polyline may lie from the true curve, mm. Half
// of what a cut needs (0.02 mm), so that rounding in a file cannot use it up.
inline constexpr double kRibCurveToleranceMm = 0.01;

// More vertices than any real rib needs; a design beyond it is refused.
inline constexpr int kMaxRibVertices = 1000000;

// The shortest tick inside the rib that a builder can still find, mm.
inline constexpr double kMinInsideTickMm = 1.0;

struct RibOutline {
    // The closed outline, the last vertex joining the first: the cutting line
    // from the left edge (x = -h) to the right edge, then the right end edge's
    // foot on the base line and the left one's. The first curveVertexCount
    // vertices are the cutting line.
    std::vector<QPointF> outline;
    int curveVertexCount = 0;

    // A short line at each beam, from the cutting line along the normal into
    // the rib, up to 10 mm long and at most half the rib's height at the axis;
    // the beam at the axis once, every other beam on both halves, left to
    // right. A tick ends at the end edge; a beam on the rib's corner, where
    // the tick would be shorter than 0.1 mm, has none: the corner marks it.
    // On a rib too shallow for ticks of kMinInsideTickMm, every tick stands
    // outside instead, 10 mm from the cutting line towards the focus
    // (ticksOutside), so that no beam goes unmarked.
    std::vector<QLineF> beamTicks;
    bool ticksOutside = false;
    QLineF axis;   // the axis of symmetry, from the base line up to the focal point
    QPointF focus; // the focal point, (0, f)

    double focalHeightMm = 0.0;
    double thicknessMm = 0.0;
    double baseY = 0.0;          // the base line, -rib depth
    double edgeX = 0.0;          // the end edges stand at -edgeX and edgeX
    double edgeHeightMm = 0.0;   // the cutting line at the end edges above the base line
    double centreHeightMm = 0.0; // the cutting line at the axis above the base line
};

// The rib for the design. Returns false, with the reason in *error when
// given, for an input that CheckWorkshopInput refuses or a rib that would need
// more than kMaxRibVertices vertices; *out is then unchanged.
bool MakeRibOutline(const WorkshopInput& input, RibOutline* out, QString* error = nullptr);

// What a builder must be told about the ticks: where they stand outside the
// cutting line, one sentence saying so and why; otherwise the empty text.
QString RibTickNote(const RibOutline& rib);

// Every mark as a line: the beam ticks, the axis and a cross of arms
// crossArmMm long on each side of the focal point.
std::vector<QLineF> RibMarkLines(const RibOutline& rib, double crossArmMm = 5.0);

// The marks after the beam ticks, in RibMarkLines' order: the axis, then the
// focal cross's two arms. Writers of large ribs take the ticks from the rib
// itself and these three from here, without copying every tick.
std::array<QLineF, 3> RibAxisAndFocusLines(const RibOutline& rib, double crossArmMm = 5.0);

// The smallest rectangle holding the outline and the marks, mm, y up
// (top() is the smallest y).
QRectF RibBounds(const RibOutline& rib, double crossArmMm = 5.0);
