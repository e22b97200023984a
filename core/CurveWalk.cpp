/*
 * Samples y = a*x^2 at a fixed step and walks the samples until the polyline's length reaches half
 * the sheet width. The walk's state lives in HalfWidthWalk, so a walk that stopped at the end of a
 * short array resumes on a longer one. The private walk is shared by Run, which reads the stored
 * float points, and RunSampled, which recomputes the unrounded positions.
 */
#include "CurveWalk.h"

#include <cmath>

float SampledCoefficient(float focalHeight)
{
    return static_cast<float>(1.0L / (4.0L * focalHeight));
}

namespace {

CurvePoint sampleAt(float a, int i, float step)
{
    // An int times a 24-bit mantissa is exact in the 64-bit mantissa.
    const long double t = static_cast<long double>(i) * step;
    // y is taken from the unrounded t, so it can differ from a*x^2 of the stored, rounded x.
    return {static_cast<float>(t), static_cast<float>((t * a) * t)};
}

} // namespace

void SampleRange(float a, CurvePoint* points, int first, int last, float step)
{
    for (int i = first; i < last; ++i)
        points[i] = sampleAt(a, i, step);
}

void AppendSamples(float a, std::vector<CurvePoint>& points, int last, float step)
{
    for (int i = int(points.size()); i < last; ++i)
        points.push_back(sampleAt(a, i, step));
}

template <class PointAt> bool HalfWidthWalk::walk(PointAt pointAt, int count, float sheetWidth)
{
    const long double target = static_cast<long double>(sheetWidth) * 0.5L;
    // Nothing is walked when the walk already stands on the last point or the arc length has
    // reached half the width; the negated comparison also stops on a NaN width.
    if (index >= count - 1 || !(target > arcLength))
        return index != count - 1;
    auto [x, y] = pointAt(index);
    // Each step adds the chord length in extended precision. The walk stops on the first point
    // where arcLength reaches the target, without interpolating, so halfWidth can exceed the exact
    // value by up to one step.
    while (index < count - 1 && target > arcLength) {
        const auto [nextX, nextY] = pointAt(index + 1);
        const long double dx = nextX - x;
        const long double dy = nextY - y;
        arcLength += std::sqrt(dx * dx + dy * dy);
        halfWidth += dx;
        x = nextX;
        y = nextY;
        ++index;
    }
    // False exactly when the walk stands on the last point, even if the target was reached right
    // there.
    return index != count - 1;
}

namespace {
struct ExtendedPoint {
    long double x, y;
};
} // namespace

bool HalfWidthWalk::Run(const CurvePoint* points, int count, float sheetWidth)
{
    return walk(
        [points](int i) {
            // Widening the stored floats keeps this walk on the rounded samples, unlike
            // RunSampled.
            return ExtendedPoint{points[i].x, points[i].y};
        },
        count, sheetWidth);
}

bool HalfWidthWalk::RunSampled(float a, float step, int count, float sheetWidth)
{
    return walk(
        [a, step](int i) {
            const long double t = static_cast<long double>(i) * step;
            return ExtendedPoint{t, (t * a) * t};
        },
        count, sheetWidth);
}

bool FindHalfWidth(const CurvePoint* points, int count, float sheetWidth, float& halfWidth)
{
    HalfWidthWalk walk;
    const bool reached = walk.Run(points, count, sheetWidth);
    // halfWidth is rounded to float only here, after the whole extended sum.
    halfWidth = static_cast<float>(walk.halfWidth);
    return reached;
}

void EvaluateCurve(float a, CurvePoint* points, int count)
{
    for (int i = 0; i < count; ++i) {
        const long double x = points[i].x;
        points[i].y = static_cast<float>((a * x) * x);
    }
}
