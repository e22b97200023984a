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

// Draws transverse angles by the inverse of SunTransverseCdf: the
// distribution is tabulated once on a grid of angles (closest at the disc's
// edge, where the light changes fastest) and taken as linear between them,
// which is inverted exactly; a guide table finds the grid cell of u in a
// step or two. The same u always gives the same angle, and a larger u a
// larger angle.
class SunAngleSampler {
public:
    explicit SunAngleSampler(const SunShape& sun); // sun must be valid

    // The transverse angle in radians for u in [0, 1].
    double angle(double u) const
    {
        if (cdf_.empty())
            return 0.0;
        int k = static_cast<int>(u * kGuideCells);
        k = k < 0 ? 0 : (k >= kGuideCells ? kGuideCells - 1 : k);
        size_t j = guide_[size_t(k)];
        const size_t last = cdf_.size() - 2;
        // Mostly the guide's cell or the next: two steps without a branch.
        j += j < last && cdf_[j + 1] < u;
        j += j < last && cdf_[j + 1] < u;
        while (j < last && cdf_[j + 1] < u)
            ++j;
        return angles_[j] + (u - cdf_[j]) * slope_[j];
    }

    // The largest transverse angle that can be drawn, radians.
    double largestAngle() const { return angles_.empty() ? 0.0 : angles_.back(); }

    static constexpr int kGuideCells = 4096;

private:
    std::vector<double> angles_;  // radians, rising, symmetric about 0; empty for a point sun
    std::vector<double> cdf_;     // SunTransverseCdf at each angle
    std::vector<double> slope_;   // angle per probability in each cell
    std::vector<unsigned> guide_; // the last grid index whose cdf is at most k / kGuideCells
};
