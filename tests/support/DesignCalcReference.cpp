/*
 * Searches the curve with CParabola's own Calculate and FindHalfWidth, growing the sample count
 * one chunk at a time until a half width is found; CalculateDesignLiteral runs the design
 * calculation with this search plugged in.
 */
#include "DesignCalcReference.h"

#include "Cparabola.h"

CurveSearch SearchCurveLiteral(float reflectorWidth, float focalHeight)
{
    const CParabola parabola;
    CurveSearch search;
    for (int k = 1; k <= kMaxChunks; ++k) {
        const int count = k * kSamplesPerChunk;
        std::vector<CurvePoint> points(static_cast<size_t>(count));
        float a = 0;
        float h = 0;
        parabola.Calculate(focalHeight, points.data(), count, kSampleStep, a);
        if (parabola.FindHalfWidth(points.data(), count, reflectorWidth, h)) {
            search.found = true;
            search.points = std::move(points);
            search.a = a;
            search.h = h;
            search.chunks = k;
            return search;
        }
    }
    return search;
}

DesignResult CalculateDesignLiteral(const DesignInput& input)
{
    return CalculateDesignWith(input, SearchCurveLiteral);
}
