// The design calculation with an exchangeable curve search, for tests and benchmarks.
#pragma once

#include "DesignCalc.h"

#include <vector>

// What the search for the sheet edge gives: the sampled curve of k chunks,
// the coefficient a and the half width h, metres.
struct CurveSearch {
    bool found = false; // false: more than kMaxChunks chunks would be needed
    std::vector<CurvePoint> points;
    float a = 0;
    float h = 0;
    int chunks = 0;
};

// Samples chunk after chunk until the walk from the vertex reaches half the
// sheet width, keeping the samples and the walk of the chunks before.
// focalHeight must be finite and not zero.
CurveSearch SearchCurve(float reflectorWidth, float focalHeight);

using CurveSearchFunction = CurveSearch (*)(float reflectorWidth, float focalHeight);

// CalculateDesign with the given search in place of SearchCurve.
DesignResult CalculateDesignWith(const DesignInput& input, CurveSearchFunction search);
