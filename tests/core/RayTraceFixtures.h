// Troughs and sheet shapes the ray-trace tests share.
#pragma once

#include "Parabola.h"
#include "RayTrace.h"
#include "WorkshopData.h"

#include <cmath>
#include <functional>

// The sheet's edge: where the parabola's arc length from the vertex is half
// the sheet width.
inline double SheetEdgeX(double focalHeight, double sheetWidth)
{
    return static_cast<double>(Parabola(focalHeight).xAtArcLength(sheetWidth / 2.0L));
}

// The smallest receiver diameter of the disc sun without optical error,
// 2 r sin(4.65 mrad) with r the rim's distance from the focal line.
inline double SmallestDiameter(double focalHeight, double edgeX)
{
    const double rim = focalHeight + edgeX * edgeX / (4.0 * focalHeight);
    return 2.0 * rim * std::sin(kSunHalfAngleMrad * 1e-3);
}

// A half profile of `points` points from 0 to edgeX whose tangent angle at x
// is angle(x): y and s by the trapezoid rule on a grid ten times finer.
inline SheetProfile ProfileFromAngles(double edgeX, int points,
                                      const std::function<double(double)>& angle)
{
    SheetProfile profile;
    constexpr int kFine = 10;
    const int steps = (points - 1) * kFine;
    const double dx = edgeX / steps;
    long double y = 0, s = 0;
    double previous = angle(0.0);
    profile.half.push_back({0, 0, 0, previous});
    for (int i = 1; i <= steps; ++i) {
        const double x = edgeX * i / steps;
        const double a = angle(x);
        y += 0.5L * dx * (std::tan(previous) + std::tan(a));
        s += 0.5L * dx * (1.0 / std::cos(previous) + 1.0 / std::cos(a));
        previous = a;
        if (i % kFine == 0)
            profile.half.push_back({s, x, y, a});
    }
    return profile;
}

// The parabola's tangent angle at x.
inline double ParabolaAngle(double focalHeight, double x)
{
    return std::atan(x / (2.0 * focalHeight));
}
