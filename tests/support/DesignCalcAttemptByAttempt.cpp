/*
 * Tries one chunk count after another, from 1 to kMaxChunks: each attempt samples a fresh array of
 * k times kSamplesPerChunk points and returns at the first whose walk finds a half width, leaving
 * found false if none does.
 */
#include "DesignCalcAttemptByAttempt.h"

#include "CurveWalk.h"

CurveSearch SearchCurveAttemptByAttempt(float sheetWidth, float focalHeight)
{
    CurveSearch search;
    for (int k = 1; k <= kMaxChunks; ++k) {
        const int count = k * kSamplesPerChunk;
        std::vector<CurvePoint> points(static_cast<size_t>(count));
        const float a = SampledCoefficient(focalHeight);
        SampleRange(a, points.data(), 0, count, kSampleStep);
        HalfWidthWalk walk;
        if (walk.RunSampled(a, kSampleStep, count, sheetWidth)) {
            const float h = static_cast<float>(walk.halfWidth);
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
