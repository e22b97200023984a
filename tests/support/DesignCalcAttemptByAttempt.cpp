#include "DesignCalcAttemptByAttempt.h"

#include "Cparabola.h"

CurveSearch SearchCurveAttemptByAttempt(float reflectorWidth, float focalHeight)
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
            search.coefficient = a;
            search.halfWidth = h;
            search.chunkCount = k;
            return search;
        }
    }
    return search;
}
