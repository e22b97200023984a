// The sampled curve of the calculation: y = a*x^2 with a = 1/(4f) rounded to
// float, sampled at a fixed step, and the walk along it to the sheet's edge.
// Metres, 32-bit floats; intermediates in extended precision, rounded where
// stored. (The exact parabola is core/Parabola.h.)
#pragma once

#include "CurveTypes.h"

#include <vector>

// a = 1/(4f): the extended quotient rounded to float.
float SampledCoefficient(float focalHeight);

// Fills points[first .. last-1]: x = i*step and y = (t*a)*t with the
// unrounded t = i*step. Indices outside that range are left untouched, so an
// array can be extended chunk by chunk. Nothing for last <= first.
void SampleRange(float a, CurvePoint* points, int first, int last, float step);

// Appends the samples SampleRange would store from points.size() to last - 1,
// writing each once (a resize would first fill them with zeros).
void AppendSamples(float a, std::vector<CurvePoint>& points, int last, float step);

// y = (a*x)*x for each of the count points; x is left as it is.
void EvaluateCurve(float a, CurvePoint* points, int count);

// The state of a walk along a sampled curve from index 0. A walk that ended
// on the last point of an array can be continued over a longer array whose
// first points are the same: it then takes exactly the steps a fresh walk
// over the longer array would take.
struct HalfWidthWalk {
    int index = 0; // the point the walk stands on
    // Summed in extended precision: a float sum drifts by millimetres over
    // the hundred thousand steps of a large design and by metres beyond.
    long double arcLength = 0; // walked polyline length, metres
    long double halfWidth = 0; // walked x distance, metres

    // Walks on until the arc length reaches half the sheet width or the last
    // of the count points is reached. Returns false when it stands on the
    // last point.
    bool Run(const CurvePoint* points, int count, float sheetWidth);

    // The same walk over the samples SampleRange(a, ..., step) stores, taken
    // at their unrounded positions t = i*step, (t*a)*t. On sheets of hundreds
    // of metres the float-rounded samples jitter by more than the curve
    // bends between them and lengthen the polyline by millimetres; the
    // unrounded ones keep the aperture within the millimetre it promises.
    bool RunSampled(float a, float step, int count, float sheetWidth);

private:
    template <class PointAt> bool walk(PointAt pointAt, int count, float sheetWidth);
};

// Walks the polyline from index 0 until the arc length reaches half the
// sheet width. halfWidth gets the walked x distance. Returns false when the
// walk ended on the last point (the array was too short).
bool FindHalfWidth(const CurvePoint* points, int count, float sheetWidth, float& halfWidth);
