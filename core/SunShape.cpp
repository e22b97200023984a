#include "SunShape.h"

#include "WorkshopData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kGaussPoints = 10;

struct GaussRule {
    std::array<double, kGaussPoints> node{}; // on [-1, 1]
    std::array<double, kGaussPoints> weight{};
};

// Gauss-Legendre nodes by Newton's method on the Legendre polynomial.
GaussRule makeGaussRule()
{
    GaussRule rule;
    const int n = kGaussPoints;
    for (int i = 0; i < n; ++i) {
        double x = std::cos(kPi * (i + 0.75) / (n + 0.5));
        double derivative = 1.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1.0, p1 = x;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = n * (x * p1 - p0) / (x * x - 1.0);
            const double step = p1 / derivative;
            x -= step;
            if (std::abs(step) < 1e-16)
                break;
        }
        rule.node[size_t(i)] = x;
        rule.weight[size_t(i)] = 2.0 / ((1.0 - x * x) * derivative * derivative);
    }
    return rule;
}

const GaussRule& gaussRule()
{
    static const GaussRule rule = makeGaussRule();
    return rule;
}

// The integral of fn over [a, b] in pieces no longer than maxPiece.
template <class Fn> double integrate(Fn fn, double a, double b, double maxPiece)
{
    if (!(b > a))
        return 0.0;
    const GaussRule& rule = gaussRule();
    const int pieces = std::max(1, static_cast<int>(std::ceil((b - a) / maxPiece)));
    const double width = (b - a) / pieces;
    double sum = 0.0;
    for (int p = 0; p < pieces; ++p) {
        const double mid = a + (p + 0.5) * width;
        double piece = 0.0;
        for (int i = 0; i < kGaussPoints; ++i)
            piece += rule.weight[size_t(i)] * fn(mid + 0.5 * width * rule.node[size_t(i)]);
        sum += piece * 0.5 * width;
    }
    return sum;
}

// Buie's aureole, radiance = exp(kappa) * angle^gamma (angle in mrad).
struct Aureole {
    double kappa = 0;
    double gamma = 0;
};

Aureole aureoleOf(double chi)
{
    return {0.9 * std::log(13.5 * chi) * std::pow(chi, -0.3),
            2.2 * std::log(0.52 * chi) * std::pow(chi, 0.43) - 0.1};
}

bool hasAureole(const SunShape& sun)
{
    return sun.kind == SunShapeKind::Buie && sun.circumsolarRatio > 0;
}

double outerAngle(const SunShape& sun)
{
    return hasAureole(sun) ? kSunAureoleMrad : kSunHalfAngleMrad;
}

// The integral of radiance * angle over angles from a to b (mrad): the light
// of a ring, without the factor 2 pi.
double ringLight(const SunShape& sun, double a, double b)
{
    const double disc = kSunHalfAngleMrad;
    double sum = 0.0;
    const double discEnd = std::min(b, disc);
    if (discEnd > a) {
        if (sun.kind == SunShapeKind::Disc)
            sum += 0.5 * (discEnd * discEnd - a * a);
        else
            sum += integrate([&](double r) { return SunRadiance(sun, r) * r; }, a, discEnd, 1.0);
    }
    if (hasAureole(sun)) {
        const double lo = std::max(a, disc);
        const double hi = std::min(b, kSunAureoleMrad);
        if (hi > lo) {
            const Aureole au = aureoleOf(sun.circumsolarRatio);
            const double power = au.gamma + 2.0;
            sum += std::exp(au.kappa) * (std::abs(power) < 1e-12
                                             ? std::log(hi / lo)
                                             : (std::pow(hi, power) - std::pow(lo, power)) / power);
        }
    }
    return sum;
}

// The light of the rings from x outward, each weighted by asin(x / angle):
// the part of the transverse CDF from rings that reach beyond x. With
// angle = x cosh v the weight becomes pi/2 - atan(sinh v), smooth in v, so the
// square-root edge at angle = x needs no special care.
double ringsBeyond(const SunShape& sun, double x)
{
    const double outer = outerAngle(sun);
    if (!(x > 0) || x >= outer)
        return 0.0;
    auto integrand = [&](double v) {
        const double c = std::cosh(v);
        const double s = std::sinh(v);
        const double r = x * c;
        // atan2(1, s) is pi/2 - atan(s) without the cancellation for large s.
        return SunRadiance(sun, r) * r * std::atan2(1.0, s) * x * s;
    };
    const double vOuter = std::acosh(outer / x);
    if (x >= kSunHalfAngleMrad)
        return integrate(integrand, 0.0, vOuter, 0.5);
    // The disc's edge is a step in the radiance: it gets its own piece.
    const double vEdge = std::acosh(kSunHalfAngleMrad / x);
    return integrate(integrand, 0.0, vEdge, 0.5) + integrate(integrand, vEdge, vOuter, 0.5);
}

} // namespace

QString CheckSunShape(const SunShape& sun)
{
    switch (sun.kind) {
    case SunShapeKind::Disc:
    case SunShapeKind::Point:
        return QString();
    case SunShapeKind::Buie:
        if (!std::isfinite(sun.circumsolarRatio) || sun.circumsolarRatio < 0 ||
            sun.circumsolarRatio > kLargestCircumsolarRatio)
            return QStringLiteral("The circumsolar ratio must lie between 0 and 0,4.");
        return QString();
    }
    return QStringLiteral("Unknown sun shape.");
}

double SunRadiance(const SunShape& sun, double angleMrad)
{
    const double r = std::abs(angleMrad);
    switch (sun.kind) {
    case SunShapeKind::Point:
        return 0.0;
    case SunShapeKind::Disc:
        return r <= kSunHalfAngleMrad ? 1.0 : 0.0;
    case SunShapeKind::Buie:
        if (r <= kSunHalfAngleMrad)
            return std::cos(0.326 * r) / std::cos(0.308 * r);
        if (r <= kSunAureoleMrad && sun.circumsolarRatio > 0) {
            const Aureole au = aureoleOf(sun.circumsolarRatio);
            return std::exp(au.kappa) * std::pow(r, au.gamma);
        }
        return 0.0;
    }
    return 0.0;
}

double SunCircumsolarShare(const SunShape& sun)
{
    if (sun.kind == SunShapeKind::Point)
        return 0.0;
    const double outer = outerAngle(sun);
    return ringLight(sun, kSunHalfAngleMrad, outer) / ringLight(sun, 0.0, outer);
}

double SunTransverseCdf(const SunShape& sun, double angleMrad)
{
    if (sun.kind == SunShapeKind::Point)
        return angleMrad < 0 ? 0.0 : 1.0;
    const double x = std::abs(angleMrad);
    const double outer = outerAngle(sun);
    double upper = 1.0;
    if (x < outer) {
        // A ring of radius r puts the share 1/2 + asin(min(x/r, 1)) / pi of
        // its light at transverse angles up to x.
        const double total = ringLight(sun, 0.0, outer);
        upper = 0.5 + (0.5 * kPi * ringLight(sun, 0.0, x) + ringsBeyond(sun, x)) / (kPi * total);
        upper = std::clamp(upper, 0.5, 1.0);
    }
    return angleMrad < 0 ? 1.0 - upper : upper;
}

SunAngleSampler::SunAngleSampler(const SunShape& sun)
{
    if (sun.kind == SunShapeKind::Point)
        return;
    // Angles from the centre out: in the disc closing in on its edge as
    // sin(pi/2 t), where the light of its rim fades as a square root, then
    // in the aureole opening out from the edge as t^2.
    const double outer = outerAngle(sun);
    constexpr int kDiscSteps = 1024;
    const int aureoleSteps = hasAureole(sun) ? 1024 : 0;
    std::vector<double> half;
    half.reserve(size_t(kDiscSteps + aureoleSteps) + 1);
    for (int j = 0; j <= kDiscSteps; ++j)
        half.push_back(kSunHalfAngleMrad * std::sin(0.5 * kPi * j / kDiscSteps));
    for (int j = 1; j <= aureoleSteps; ++j) {
        const double t = static_cast<double>(j) / aureoleSteps;
        half.push_back(kSunHalfAngleMrad + (outer - kSunHalfAngleMrad) * t * t);
    }
    half.front() = 0.0;
    half.back() = outer;
    std::vector<double> halfCdf;
    halfCdf.reserve(half.size());
    for (double a : half)
        halfCdf.push_back(
            std::max(SunTransverseCdf(sun, a), halfCdf.empty() ? 0.5 : halfCdf.back()));
    halfCdf.front() = 0.5;
    halfCdf.back() = 1.0;

    const size_t n = half.size();
    const size_t count = 2 * n - 1;
    node_.assign(count + 1, Node{2.0, 0.0, 0.0});
    for (size_t i = 0; i < n; ++i) {
        node_[n - 1 + i].angle = half[i] * 1e-3;
        node_[n - 1 - i].angle = -half[i] * 1e-3;
        node_[n - 1 + i].cdf = halfCdf[i];
        node_[n - 1 - i].cdf = 1.0 - halfCdf[i];
    }
    node_[count].angle = node_[count - 1].angle;
    for (size_t i = 0; i + 1 < count; ++i) {
        const double span = node_[i + 1].cdf - node_[i].cdf;
        node_[i].slope = span > 0 ? (node_[i + 1].angle - node_[i].angle) / span : 0.0;
    }
    guide_.resize(size_t(kGuideCells));
    size_t j = 0;
    for (int k = 0; k < kGuideCells; ++k) {
        const double u = static_cast<double>(k) / kGuideCells;
        const double next = static_cast<double>(k + 1) / kGuideCells;
        while (j + 2 < count && node_[j + 1].cdf <= u)
            ++j;
        // The nodes that a u in the cell may pass: those with a cdf in (u, next].
        size_t passed = 0;
        while (j + passed + 2 < count && node_[j + passed + 1].cdf <= next)
            ++passed;
        guide_[size_t(k)] =
            static_cast<std::uint16_t>(j | (passed > 1 ? size_t(kWalkFlag) : size_t(0)));
    }
}
