// The sun as the ray trace sees it: the brightness across the sun's disc and
// its aureole, and the angle of a ray across the trough (the transverse angle)
// that results when the round sun is seen in the trough's cross-section.
#pragma once

#include <QString>

#include <vector>

enum class SunShapeKind {
    Disc,  // a disc of even brightness, kSunHalfAngleMrad in radius
    Buie,  // Buie's sun: a limb-darkened disc and a circumsolar aureole
    Point, // every ray parallel to the axis: shows the surface and optical errors alone
};

struct SunShape {
    SunShapeKind kind = SunShapeKind::Disc;
    // Buie only: the circumsolar ratio, the share of the light from within
    // kSunAureoleMrad that comes from outside the disc, 0 to kLargestCircumsolarRatio.
    double circumsolarRatio = 0.0;
};

// Where Buie's aureole is cut off, milliradians from the sun's centre.
inline constexpr double kSunAureoleMrad = 43.6;
// The largest circumsolar ratio Buie's fit is meant for.
inline constexpr double kLargestCircumsolarRatio = 0.4;

// Why the sun shape cannot be traced, or the empty text when it can.
QString CheckSunShape(const SunShape& sun);

// The brightness (radiance) at angleMrad from the sun's centre, relative to
// the centre; zero beyond the disc or the aureole. For a valid shape.
double SunRadiance(const SunShape& sun, double angleMrad);

// The share of the sun's light within kSunAureoleMrad that comes from
// outside the disc. For Buie's sun it is near, but not exactly, the ratio
// asked for: the fit's own property.
double SunCircumsolarShare(const SunShape& sun);

// The probability that a ray's transverse angle is at most angleMrad: the
// round sun integrated along the trough's length, computed numerically (for
// the even disc the result is 1/2 + (a sqrt(1 - a^2) + asin a) / pi with
// a = angle / half-angle). For a valid shape.
double SunTransverseCdf(const SunShape& sun, double angleMrad);

// Draws transverse angles by the inverse of SunTransverseCdf, tabulated once
// and interpolated linearly: the same u always gives the same angle.
class SunAngleSampler {
public:
    explicit SunAngleSampler(const SunShape& sun); // sun must be valid

    // The transverse angle in radians for u in [0, 1].
    double angle(double u) const
    {
        if (table_.empty())
            return 0.0;
        const double p = u * kCells;
        int i = static_cast<int>(p);
        i = i < 0 ? 0 : (i >= kCells ? kCells - 1 : i);
        const double frac = p - i;
        return table_[size_t(i)] + frac * (table_[size_t(i) + 1] - table_[size_t(i)]);
    }

    // The largest transverse angle that can be drawn, radians.
    double largestAngle() const { return table_.empty() ? 0.0 : table_.back(); }

    static constexpr int kCells = 8192;

private:
    std::vector<double> table_; // kCells + 1 angles at u = k / kCells; empty for a point sun
};
