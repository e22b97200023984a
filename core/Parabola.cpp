#include "Parabola.h"

#include <algorithm>
#include <cmath>

long double Parabola::slopeAngle(long double x) const
{
    return std::atan(slope(x));
}

long double Parabola::radiusOfCurvature(long double x) const
{
    const long double u = slope(x);
    return 2.0L * f_ * std::pow(1.0L + u * u, 1.5L);
}

ParabolaPoint Parabola::normal(long double x) const
{
    const long double u = slope(x);
    const long double norm = std::sqrt(1.0L + u * u);
    return {u / norm, -1.0L / norm};
}

long double Parabola::arcLength(long double x) const
{
    const long double u = slope(x);
    return f_ * (u * std::sqrt(1.0L + u * u) + std::asinh(u));
}

long double Parabola::xAtArcLength(long double arc) const
{
    if (arc == 0 || !std::isfinite(arc))
        return arc == 0 ? 0.0L : arc;
    const long double target = std::fabs(arc);
    // Newton from a start above the root: S(x) >= x puts the root at or
    // below arc, and S is convex for x > 0, so the iterates fall monotonically
    // onto the root and stop once rounding keeps them from falling further.
    long double x = target;
    for (int i = 0; i < 200; ++i) {
        const long double u = slope(x);
        const long double step = (arcLength(x) - target) / std::sqrt(1.0L + u * u);
        const long double next = x - step;
        if (!(next < x))
            break;
        x = next;
    }
    return arc < 0 ? -x : x;
}

ParabolaPoint Parabola::offsetPoint(long double x, long double distance) const
{
    const long double u = slope(x);
    const long double norm = std::sqrt(1.0L + u * u);
    return {x + distance * u / norm, height(x) - distance / norm};
}

long double Parabola::offsetFootAt(long double x, long double distance) const
{
    if (!(distance > 0) || x == 0 || !std::isfinite(x))
        return x;
    const long double target = std::fabs(x);
    // g(p) = p + d u / sqrt(1 + u^2) is increasing and concave for p > 0, so
    // Newton from a start below the root, p = x - d (g(x - d) <= x), rises
    // monotonically onto the root and stops once rounding keeps it from rising.
    long double p = std::max(0.0L, target - distance);
    for (int i = 0; i < 200; ++i) {
        const long double u = slope(p);
        const long double q = 1.0L + u * u;
        const long double g = p + distance * u / std::sqrt(q);
        const long double dg = 1.0L + distance / (2.0L * f_ * q * std::sqrt(q));
        const long double next = p + (target - g) / dg;
        if (!(next > p))
            break;
        p = next;
    }
    return x < 0 ? -p : p;
}
