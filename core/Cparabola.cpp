/*
 * Computes the parabola's coefficient, samples the curve, walks the samples to the half aperture
 * and evaluates y for given x, handing the sampling and the walk to CurveWalk's functions.
 */
#include "Cparabola.h"

#include "CurveWalk.h"

void CParabola::Calculate(float focalHeight, CurvePoint* points, int count, float step,
                          float& a) const
{
    // The quotient is formed in long double and rounded once to float, as SampledCoefficient does,
    // so both give the same a.
    a = static_cast<float>(1.0L / (4.0L * focalHeight));
    Sample(a, points, count, step);
}

void CParabola::Sample(float a, CurvePoint* points, int count, float step) const
{
    SampleRange(a, points, 0, count, step);
}

bool CParabola::FindHalfWidth(const CurvePoint* points, int count, float reflectorWidth,
                              float& halfWidth) const
{
    HalfWidthWalk walk;
    const bool reached = walk.Run(points, count, reflectorWidth);
    halfWidth = walk.halfWidth;
    return reached;
}

void CParabola::Evaluate(float a, CurvePoint* points, int count) const
{
    for (int i = 0; i < count; ++i) {
        const long double x = points[i].x;
        // Because x is long double, a*x and the second product stay extended, and the result is
        // rounded to float only once.
        points[i].y = static_cast<float>((a * x) * x);
    }
}
