// Geometry of the trough's parabola y = a*x^2, a = 1/(4f); metres, 32-bit floats.
#pragma once

#include "CurveTypes.h"

// Holds no data; every operation depends only on its arguments and writes
// only through the arrays and out-parameters given to it. Intermediates are
// formed in extended precision and rounded to float where stored.
class CParabola {
public:
    // a = 1/(4f) rounded to float, then Sample(a, points, count, step).
    void Calculate(float focalHeight, CurvePoint* points, int count, float step, float& a) const;

    // points[i].x = i*step, points[i].y = (t*a)*t with the unrounded t = i*step.
    // A count of zero or less leaves the array untouched.
    void Sample(float a, CurvePoint* points, int count, float step) const;

    // Walks the polyline from index 0 until the arc length reaches half the
    // sheet width. halfWidth gets the walked x distance. Returns false when
    // the walk ended on the last point (the array was too short).
    bool FindHalfWidth(const CurvePoint* points, int count, float reflectorWidth,
                       float& halfWidth) const;

    // y = (a*x)*x for every element; x is left as it is.
    void Evaluate(float a, CurvePoint* points, int count) const;
};
