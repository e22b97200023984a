// The sampling and half-width walk of CParabola, resumable over a growing array.
#pragma once

#include "CurveTypes.h"

// Fills points[first .. last-1] as CParabola::Sample does: x = i*step and
// y = (t*a)*t with the unrounded t = i*step. Indices outside that range are
// left untouched, so an array can be extended chunk by chunk.
void SampleRange(float a, CurvePoint* points, int first, int last, float step);

// The state of a walk along a sampled curve from index 0. A walk that ended
// on the last point of an array can be continued over a longer array whose
// first points are the same: it then takes exactly the steps a fresh walk
// over the longer array would take.
struct HalfWidthWalk {
    int index = 0;       // the point the walk stands on
    float arcLength = 0; // walked polyline length, metres
    float halfWidth = 0; // walked x distance, metres

    // Walks on until the arc length reaches half the sheet width or the last
    // of the count points is reached. Returns false when it stands on the
    // last point, like CParabola::FindHalfWidth.
    bool Run(const CurvePoint* points, int count, float reflectorWidth);
};
