// The sun as the ray trace sees it: the brightness across the sun's disc and
// its aureole, and the angle of a ray across the trough (the transverse angle)
// that results when the round sun is seen in the trough's cross-section.
#pragma once

#include <QString>

#include <cstdint>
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
// which is inverted exactly; a guide table finds the grid cell of u, in one
// step without a branch wherever a guide cell holds at most one node (all
// but the far tails). The same u always gives the same angle, and a larger u
// a larger angle.
class SunAngleSampler {
public:
    explicit SunAngleSampler(const SunShape& sun); // sun must be valid

    // The transverse angle in radians for u in [0, 1].
    double angle(double u) const
    {
        if (node_.empty())
            return 0.0;
        int k = static_cast<int>(u * kGuideCells);
        k = k < 0 ? 0 : (k >= kGuideCells ? kGuideCells - 1 : k);
        const unsigned g = guide_[size_t(k)];
        size_t j = g & kIndexMask;
        if (g & kWalkFlag) [[unlikely]] {
            while (node_[j + 1].cdf < u)
                ++j;
        } else {
            j += node_[j + 1].cdf < u;
        }
        return node_[j].angle + (u - node_[j].cdf) * node_[j].slope;
    }

    // The largest transverse angle that can be drawn, radians.
    double largestAngle() const { return node_.empty() ? 0.0 : node_[node_.size() - 2].angle; }

    // A power of two, so that a cell's start k / kGuideCells is exact.
    static constexpr int kGuideCells = 16384;

private:
    struct Node {
        double cdf;   // SunTransverseCdf at the angle
        double angle; // radians, rising, symmetric about 0
        double slope; // angle per probability up to the next node
    };
    static constexpr std::uint16_t kWalkFlag = 0x8000;
    static constexpr std::uint16_t kIndexMask = 0x7fff;
    std::vector<Node> node_; // empty for a point sun; one more node with cdf 2 at the end
    // Per cell k: the last node whose cdf is at most k / kGuideCells, with
    // kWalkFlag where more than one node's cdf lies within the cell, so that
    // one step may not reach the node of u. 32 kB: it stays in the cache.
    std::vector<std::uint16_t> guide_;
};
