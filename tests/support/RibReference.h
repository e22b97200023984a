// Independent geometry for checking ribs: distances to the parabola and to
// the cutting line, found by search rather than by the offset formula.
#pragma once

#include <QPointF>

// Distance from p to the parabola y = x^2/(4f); all lengths in one unit.
long double DistanceToParabola(long double focalHeight, QPointF p);

// Distance from p, on the rib's side of the parabola, to the cutting line that
// lies thickness away from the parabola on that side.
long double DistanceToCuttingLine(long double focalHeight, long double thickness, QPointF p);

// The arc length of y = x^2/(4f) from 0 to x by Simpson's rule with 2n steps.
long double ArcLengthBySimpson(long double focalHeight, long double x, int n = 20000);
