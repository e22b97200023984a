#include "CurveWalk.h"

#include <cmath>

float SampledCoefficient(float focalHeight)
{
    return static_cast<float>(1.0L / (4.0L * focalHeight));
}

void SampleRange(float a, CurvePoint* points, int first, int last, float step)
{
    for (int i = first; i < last; ++i) {
        // An int times a 24-bit mantissa is exact in the 64-bit mantissa.
        const long double t = static_cast<long double>(i) * step;
        points[i].x = static_cast<float>(t);
        points[i].y = static_cast<float>((t * a) * t);
    }
}

bool HalfWidthWalk::Run(const CurvePoint* points, int count, float reflectorWidth)
{
    const long double target = static_cast<long double>(reflectorWidth) * 0.5L;
    while (index < count - 1 && target > arcLength) {
        const float dx =
            static_cast<float>(static_cast<long double>(points[index + 1].x) - points[index].x);
        const float dy =
            static_cast<float>(static_cast<long double>(points[index + 1].y) - points[index].y);
        const double squares = static_cast<double>(static_cast<long double>(dx) * dx +
                                                   static_cast<long double>(dy) * dy);
        arcLength += static_cast<long double>(std::sqrt(squares));
        halfWidth += dx;
        ++index;
    }
    return index != count - 1;
}

bool FindHalfWidth(const CurvePoint* points, int count, float reflectorWidth, float& halfWidth)
{
    HalfWidthWalk walk;
    const bool reached = walk.Run(points, count, reflectorWidth);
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
