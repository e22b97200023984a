/*
 * Measures against the parabola y = x^2/(4f) without its offset formula. The distance to the curve
 * is found by minimising the squared distance to a curve point, with a coarse scan and then a
 * golden-section search. The cutting line's distance is that distance less the thickness, and arc
 * length is integrated by Simpson's rule.
 */
#include "RibReference.h"

#include <cmath>

namespace {

long double squaredDistance(long double f, long double px, long double py, long double x)
{
    const long double dx = x - px;
    const long double dy = x * x / (4.0L * f) - py;
    return dx * dx + dy * dy;
}

} // namespace

long double DistanceToParabola(long double f, QPointF p)
{
    const long double px = p.x(), py = p.y();
    // The nearest point lies no farther across than the curve point straight above or below.
    const long double reach = std::sqrt(squaredDistance(f, px, py, px)) + 1e-9L;
    long double lo = px - reach, hi = px + reach;
    // Coarse scan against several local minima, then a golden-section search.
    const int samples = 400;
    long double best = lo;
    long double bestValue = squaredDistance(f, px, py, lo);
    for (int i = 1; i <= samples; ++i) {
        const long double x = lo + (hi - lo) * i / samples;
        const long double v = squaredDistance(f, px, py, x);
        if (v < bestValue) {
            bestValue = v;
            best = x;
        }
    }
    // The golden-section search covers one scan step either side of the best sample, ending after
    // 200 rounds or at a width of 1e-15 relative to best.
    const long double step = (hi - lo) / samples;
    lo = best - step;
    hi = best + step;
    const long double g = (std::sqrt(5.0L) - 1.0L) / 2.0L;
    for (int i = 0; i < 200 && hi - lo > 1e-15L * (1.0L + std::fabs(best)); ++i) {
        const long double a = hi - g * (hi - lo);
        const long double b = lo + g * (hi - lo);
        if (squaredDistance(f, px, py, a) < squaredDistance(f, px, py, b))
            hi = b;
        else
            lo = a;
    }
    return std::sqrt(squaredDistance(f, px, py, (lo + hi) / 2.0L));
}

long double DistanceToCuttingLine(long double f, long double t, QPointF p)
{
    return std::fabs(DistanceToParabola(f, p) - t);
}

long double ArcLengthBySimpson(long double f, long double x, int n)
{
    const auto speed = [f](long double s) {
        const long double slope = s / (2.0L * f);
        return std::sqrt(1.0L + slope * slope);
    };
    // 2n intervals of width x/(2n), weighted 1, 4, 2, ..., 4, 1; with n = 1 this is x/6 times
    // (speed(0) + 4 speed(x/2) + speed(x)).
    const long double step = x / (2 * n);
    long double sum = speed(0) + speed(x);
    for (int i = 1; i < 2 * n; ++i)
        sum += (i % 2 ? 4.0L : 2.0L) * speed(i * step);
    return sum * step / 3.0L;
}
