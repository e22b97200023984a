#include "BentSheet.h"

#include "LargeArrays.h"
#include "Parabola.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

// How the sheet is solved. In the frame of its chord each span is an
// elastica with curvature kappa = kA + (kB - kA) X / d + c Y: the moment of
// a constant internal force is linear in position, kA and kB are the
// curvatures (moments) at its pins and c is its axial force over the
// stiffness. Its start angle and c make it close on its far pin with its
// marked length. The pins' unknowns are their curvatures (the edge's is
// zero), their equations tangent continuity and, at a centre pin, a level
// tangent.
//
// Nonlinear three-moment scheme: for given pin curvatures each span is
// solved on its own (Newton on its start angle and c); the pins' equations
// then form a tridiagonal system in the curvatures whose Jacobian comes
// from the spans' sensitivities. Newton on it converges quadratically, in
// time and memory linear in the beams, and a span whose end curvatures have
// not changed keeps its solution.
//
// Joint Newton: all unknowns at once, three a span (a pin curvature, the
// start angle, c) with the spans' closure and length among the equations;
// the Jacobian is banded, so this too is linear. It goes first where every
// span is integrated: under a large axial force a span's own solution can
// fold back as its end curvatures change, and the three-moment scheme then
// loses its way, while the joint system need not close the spans on the way.
//
// A span is integrated with the classical fourth-order Runge-Kutta scheme in
// its chord frame, with its sensitivities. The length constraint is posed on
// the small excess of the arc over its chord, integrated as the integral of
// 1 - cos(angle), and matched against the parabola's excess by
// Gauss-Legendre quadrature: with a million short, nearly straight spans the
// excess is twenty orders of magnitude below the span, and the difference of
// two lengths would lose it.
//
// A nearly straight span (the parabola turns by less than kShallowTurning
// across it) is solved in closed form instead: to within the square of its
// angles it is a beam-column, Y'' - c Y = kA + (kB - kA) X / d, whose shape,
// end angles and length excess follow from four functions of z = c d^2; only
// z is found by Newton. That keeps designs of a million beams to about two
// microseconds a span.

namespace {

using ld = long double;

constexpr ld kPi = 3.141592653589793238462643383279502884L;

// The accuracy the sheet is sampled for: linear interpolation between
// profile points stays within this many metres per metre of sheet width, and
// within kAngleTolerance of the tangent angle.
constexpr ld kSampleTolerancePerWidth = 0.25e-6L;
constexpr ld kAngleTolerance = 1e-6L; // radians
// The largest angle a Runge-Kutta step may turn through (times the span's
// fastest rate), radians: its error then stays near 1e-10 of the span.
constexpr ld kStepTurn = 0.01L;
constexpr ld kStepWave = 0.05L;
// A single step would hardly see what c does to the arc's length, leaving
// c undetermined; from four steps on it is resolved, from eight to within a
// few tenths of a percent of its share of the slope.
constexpr int kMinSteps = 8;
// Spans across which the parabola turns by less than this are solved as
// beam-columns; what that leaves out is of the order of its square.
constexpr ld kShallowTurning = 2e-6L;
// Nearer the first buckling load (z = -pi^2) the beam-column's shape grows
// beyond its small angles; such a span is integrated instead.
constexpr ld kShallowBuckling = -0.9L * kPi * kPi;
// Converged when the span's closure and the pins' tangent mismatch lie this
// far below the span's own angle scale.
constexpr ld kSpanTolerance = 1e-15L;
constexpr ld kSpanNoiseFloor = 1e-12L;
constexpr ld kPinTolerance = 1e-13L;
constexpr ld kPinNoiseFloor = 1e-10L;
constexpr int kMaxSpanIterations = 60;
constexpr int kMaxPinIterations = 60;
// Bounds the work and memory: far more points than a design of a million
// beams needs.
constexpr long long kMaxProfilePoints = 1LL << 23;
// A span needing more Runge-Kutta steps than this is bent too sharply to
// model (a half turn in a span takes a few hundred), and all spans together
// may take at most kMaxTotalSteps plus kMaxStepsPerSpan a span in the whole
// solve, some seconds of work: a design beyond that is refused rather than
// left to run for minutes.
constexpr long long kMaxSpanSteps = 1LL << 16;
constexpr long long kMaxTotalSteps = 2'000'000;
constexpr long long kMaxStepsPerSpan = 200;
// Newton on all unknowns at once holds about a kilobyte a span.
constexpr int kMaxJointSpans = 100000;
// The design calculation finds the edge by walking 1 mm samples: its last
// beam stands up to one sample beyond x_e, and on the largest sheets, whose
// samples' heights are rounded to 32-bit floats, the walk can stop up to
// about 5e-5 of x_e short of it (42 mm of 1020 m). A last beam within this
// reach of x_e is the edge beam; other beams within it beyond x_e stand
// where there is no sheet.
constexpr ld kEdgeReachAbsolute = 0.001L;
constexpr ld kEdgeReachRelative = 1e-4L;

struct SinCos {
    ld sin;
    ld cos;
    ld oneMinusCos; // accurate also where it is tiny
};

SinCos sinCos(ld phi)
{
    static constexpr auto kSinFactors = [] {
        std::array<ld, 10> a{};
        for (int k = 1; k < 10; ++k)
            a[size_t(k)] = 1 / ld((2 * k) * (2 * k + 1));
        return a;
    }();
    static constexpr auto kCosFactors = [] {
        std::array<ld, 10> a{};
        for (int k = 1; k < 10; ++k)
            a[size_t(k)] = 1 / ld((2 * k + 1) * (2 * k + 2));
        return a;
    }();
    // Within a span the angle to the chord stays small: the series is exact
    // to the last bit there and much cheaper than the library's long-double
    // sine and cosine.
    if (std::fabs(phi) < 0.5L) {
        // Terms up to p2^terms; the first left out stays below 1e-21 of the sum.
        const ld p2 = phi * phi;
        const size_t terms = p2 < 1e-10L ? 2 : p2 < 1e-5L ? 4 : p2 < 0.01L ? 6 : 9;
        ld sin = 1, omc = 1;
        for (size_t k = terms; k >= 1; --k) {
            sin = 1 - p2 * kSinFactors[k] * sin;
            omc = 1 - p2 * kCosFactors[k] * omc;
        }
        sin *= phi;
        omc *= p2 / 2;
        return {sin, 1 - omc, omc};
    }
    const ld sin = std::sin(phi);
    const ld cos = std::cos(phi);
    return {sin, cos, cos > 0 ? sin * sin / (1 + cos) : 1 - cos};
}

// atan2(y, x); by its series where the angle is small.
ld smallAngle(ld y, ld x)
{
    const ld t = y / x;
    if (x > 0 && std::fabs(t) < 0.01L) {
        const ld t2 = t * t;
        return t * (1 - t2 * (1.0L / 3 - t2 * (1.0L / 5 - t2 * (1.0L / 7 - t2 / 9))));
    }
    return std::atan2(y, x);
}

// Gauss-Legendre nodes and weights on [-1, 1].
template <int N> struct GaussRule {
    std::array<ld, N> node{};
    std::array<ld, N> weight{};
    GaussRule()
    {
        for (int i = 0; i < N; ++i) {
            ld x = std::cos(kPi * (i + 0.75L) / (N + 0.5L));
            ld derivative = 1;
            for (int iteration = 0; iteration < 100; ++iteration) {
                ld p0 = 1, p1 = x;
                for (int k = 2; k <= N; ++k) {
                    const ld p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = N * (x * p1 - p0) / (x * x - 1);
                const ld step = p1 / derivative;
                x -= step;
                if (std::fabs(step) <= 1e-19L)
                    break;
            }
            node[size_t(i)] = x;
            weight[size_t(i)] = 2 / ((1 - x * x) * derivative * derivative);
        }
    }
};

const GaussRule<4>& gauss4()
{
    static const GaussRule<4> rule;
    return rule;
}
const GaussRule<8>& gauss8()
{
    static const GaussRule<8> rule;
    return rule;
}

// The parabola's curvature at x.
ld parabolaCurvature(ld f, ld x)
{
    const ld u = x / (2 * f);
    const ld r = std::sqrt(1 + u * u);
    return 1 / (2 * f * r * r * r);
}

// One span of parabola between two pins, in the frame of its chord.
struct Span {
    ld f = 0;
    ld xA = 0, xB = 0; // the pins' x; xA = -xB for the span across the centre line
    ld yA = 0;
    ld m = 0;       // the chord's slope
    ld root = 1;    // sqrt(1 + m^2)
    ld d = 0;       // chord length
    ld turning = 0; // the parabola's tangent turns this much from A to B, radians

    // The parabola's tangent against the chord at x, radians.
    ld parabolaAngle(ld x) const
    {
        return smallAngle((2 * x - xA - xB) / (4 * f), 1 + x * m / (2 * f));
    }
    // The parabola point at x in the chord frame.
    ld parabolaX(ld x) const { return (x - xA) * (1 + m * (x + xA) / (4 * f)) / root; }
    ld parabolaY(ld x) const { return (x - xA) * (x - xB) / (4 * f * root); }
};

Span makeSpan(ld f, ld xA, ld xB)
{
    Span s;
    s.f = f;
    s.xA = xA;
    s.xB = xB;
    s.yA = xA * xA / (4 * f);
    s.m = (xA + xB) / (4 * f);
    s.root = std::sqrt(1 + s.m * s.m);
    s.d = (xB - xA) * s.root;
    // atan(b) - atan(a) = atan2(b - a, 1 + ab), exact also for close slopes.
    const ld a = xA / (2 * f), b = xB / (2 * f);
    s.turning = smallAngle((xB - xA) / (2 * f), 1 + a * b);
    return s;
}

// The parabola's arc between the pins minus its chord: the integral of
// 1 - cos(angle to the chord) along the arc, never formed as a difference.
ld parabolaExcess(const Span& s)
{
    // In tau from -1 to 1 across the span, so that the offset from the
    // middle, on which the angle to the chord hangs, is never a difference.
    const ld middle = (s.xA + s.xB) / 2, half = (s.xB - s.xA) / 2;
    auto integrand = [&](ld tau) {
        const ld x = middle + tau * half;
        const ld u = x / (2 * s.f);
        const ld t = (tau * half / (2 * s.f)) / (1 + x * s.m / (2 * s.f));
        const ld r = std::sqrt(1 + t * t);
        return std::sqrt(1 + u * u) * t * t / ((1 + r) * r);
    };
    auto integrate = [&](const auto& rule, int panels) {
        ld sum = 0;
        for (int p = 0; p < panels; ++p) {
            const ld centre = -1 + (2 * p + 1) / ld(panels);
            ld part = 0;
            for (size_t i = 0; i < rule.node.size(); ++i)
                part += rule.weight[i] * integrand(centre + rule.node[i] / panels);
            sum += part;
        }
        return sum * half / panels;
    };
    const int panels = int(std::ceil(s.turning / 0.05L));
    if (panels <= 1 && s.turning <= 1e-3L)
        return integrate(gauss4(), 1);
    return integrate(gauss8(), std::max(1, panels));
}

// ---------------------------------------------------------------------------
// The elastica span, integrated.

// The span's unknowns and the end curvatures.
struct SpanCoefficients {
    ld kA = 0;   // curvature at A
    ld g = 0;    // (kB - kA) / d
    ld c = 0;    // axial force over stiffness, 1/m^2
    ld invD = 0; // 1 / d
};

// The state along a span in the chord frame: E the arc length minus X, Y
// the offset from the chord, phi the angle to the chord; with their
// derivatives by the start angle, c, kA and kB. The derivatives only steer
// Newton, so double suffices for them.
struct SpanState {
    ld E = 0, Y = 0, phi = 0;
    double dE[4] = {}, dY[4] = {}, dPhi[4] = {};
};

template <bool Sensitivities>
void spanRates(const SpanCoefficients& k, ld s, const SpanState& st, SpanState& rate)
{
    const ld X = s - st.E;
    const SinCos sc = sinCos(st.phi);
    rate.E = sc.oneMinusCos;
    rate.Y = sc.sin;
    rate.phi = k.kA + k.g * X + k.c * st.Y;
    if constexpr (Sensitivities) {
        const double sin = double(sc.sin), cos = double(sc.cos);
        const double g = double(k.g), c = double(k.c), t = double(X * k.invD);
        const double direct[4] = {0, double(st.Y), 1 - t, t};
        for (int p = 0; p < 4; ++p) {
            rate.dE[p] = sin * st.dPhi[p];
            rate.dY[p] = cos * st.dPhi[p];
            rate.dPhi[p] = direct[p] - g * st.dE[p] + c * st.dY[p];
        }
    }
}

template <bool Sensitivities>
void addScaled(const SpanState& base, ld h, const SpanState& rate, SpanState& out)
{
    out.E = base.E + h * rate.E;
    out.Y = base.Y + h * rate.Y;
    out.phi = base.phi + h * rate.phi;
    if constexpr (Sensitivities) {
        const double hd = double(h);
        for (int p = 0; p < 4; ++p) {
            out.dE[p] = base.dE[p] + hd * rate.dE[p];
            out.dY[p] = base.dY[p] + hd * rate.dY[p];
            out.dPhi[p] = base.dPhi[p] + hd * rate.dPhi[p];
        }
    }
}

// One classical Runge-Kutta step from s to s + h.
template <bool Sensitivities>
void rungeKuttaStep(const SpanCoefficients& k, ld s, ld h, SpanState& st)
{
    SpanState k1, k2, k3, k4, tmp;
    spanRates<Sensitivities>(k, s, st, k1);
    addScaled<Sensitivities>(st, h / 2, k1, tmp);
    spanRates<Sensitivities>(k, s + h / 2, tmp, k2);
    addScaled<Sensitivities>(st, h / 2, k2, tmp);
    spanRates<Sensitivities>(k, s + h / 2, tmp, k3);
    addScaled<Sensitivities>(st, h, k3, tmp);
    spanRates<Sensitivities>(k, s + h, tmp, k4);
    const ld w = h / 6;
    st.E += w * (k1.E + 2 * k2.E + 2 * k3.E + k4.E);
    st.Y += w * (k1.Y + 2 * k2.Y + 2 * k3.Y + k4.Y);
    st.phi += w * (k1.phi + 2 * k2.phi + 2 * k3.phi + k4.phi);
    if constexpr (Sensitivities) {
        const double wd = double(w);
        for (int p = 0; p < 4; ++p) {
            st.dE[p] += wd * (k1.dE[p] + 2 * k2.dE[p] + 2 * k3.dE[p] + k4.dE[p]);
            st.dY[p] += wd * (k1.dY[p] + 2 * k2.dY[p] + 2 * k3.dY[p] + k4.dY[p]);
            st.dPhi[p] += wd * (k1.dPhi[p] + 2 * k2.dPhi[p] + 2 * k3.dPhi[p] + k4.dPhi[p]);
        }
    }
}

struct SpanRun {
    SpanState end;
    ld maxAbsY = 0;
    ld maxAbsKappa = 0;     // at the steps' ends
    ld maxAbsKappaRate = 0; // of d kappa / ds, at the steps' ends
};

template <bool Sensitivities>
SpanRun runSpan(const SpanCoefficients& k, ld length, int steps, ld phiA)
{
    SpanRun run;
    run.end.phi = phiA;
    if constexpr (Sensitivities)
        run.end.dPhi[0] = 1;
    const ld h = length / steps;
    auto track = [&](ld s) {
        const ld X = s - run.end.E;
        const SinCos sc = sinCos(run.end.phi);
        run.maxAbsY = std::max(run.maxAbsY, std::fabs(run.end.Y));
        run.maxAbsKappa = std::max(run.maxAbsKappa, std::fabs(k.kA + k.g * X + k.c * run.end.Y));
        run.maxAbsKappaRate = std::max(run.maxAbsKappaRate, std::fabs(k.g * sc.cos + k.c * sc.sin));
    };
    track(0);
    for (int i = 0; i < steps; ++i) {
        rungeKuttaStep<Sensitivities>(k, i * h, h, run.end);
        track((i + 1) * h);
    }
    return run;
}

// ---------------------------------------------------------------------------
// The nearly straight span as a beam-column. With xi = X / d, a = kA d^2,
// b = kB d^2 and z = c d^2 its offset is Y = a W(1 - xi) + b W(xi), where W
// solves W'' - z W = xi with W(0) = W(1) = 0:
// W(xi) = (sinh(s xi) / sinh(s) - xi) / z with s = sqrt(z). Its angle is
// Y' / d, and its length excess is the integral of Y'^2 / (2 d), that is
// ((a^2 + b^2) P - 2 a b Q) / (2 d) with P the integral of W'^2 and Q that
// of W'(xi) W'(1 - xi).

// A number with its derivative by z.
struct Dual {
    ld v = 0, d = 0;
};
Dual operator+(Dual a, Dual b)
{
    return {a.v + b.v, a.d + b.d};
}
Dual operator-(Dual a, Dual b)
{
    return {a.v - b.v, a.d - b.d};
}
Dual operator*(Dual a, Dual b)
{
    return {a.v * b.v, a.d * b.v + a.v * b.d};
}
Dual operator/(Dual a, Dual b)
{
    return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)};
}
Dual constant(ld v)
{
    return {v, 0};
}
Dual sqrtOf(Dual a)
{
    const ld r = std::sqrt(a.v);
    return {r, a.d / (2 * r)};
}
Dual expOf(Dual a)
{
    const ld e = std::exp(a.v);
    return {e, a.d * e};
}
Dual sinOf(Dual a)
{
    return {std::sin(a.v), a.d * std::cos(a.v)};
}
Dual cosOf(Dual a)
{
    return {std::cos(a.v), -a.d * std::sin(a.v)};
}

struct BeamColumn {
    Dual slope0; // W'(0)
    Dual slope1; // W'(1)
    Dual P, Q;
};

// Taylor coefficients in z of W'(0), W'(1), P and Q, for |z| <= 4 (they
// converge for |z| < pi^2). With A = sinh(s) / s and C = cosh(s):
// W'(0) = (1/A - 1) / z, W'(1) = (C/A - 1) / z, P = (1/A^2 + C/A - 2) / (2 z^2)
// and Q = (C/A^2 + 1/A - 2) / (2 z^2).
struct BeamColumnSeries {
    static constexpr int kTerms = 64;
    std::array<ld, kTerms> slope0{}, slope1{}, P{}, Q{};
    BeamColumnSeries()
    {
        constexpr int n = kTerms + 2;
        std::array<ld, n> A{}, C{}, R{}, CR{}, R2{}, CR2{};
        ld factorial = 1; // (2k)!
        for (int k = 0; k < n; ++k) {
            if (k > 0)
                factorial *= ld(2 * k - 1) * (2 * k);
            C[size_t(k)] = 1 / factorial;
            A[size_t(k)] = 1 / (factorial * (2 * k + 1));
        }
        auto product = [](const std::array<ld, n>& x, const std::array<ld, n>& y) {
            std::array<ld, n> r{};
            for (int i = 0; i < n; ++i)
                for (int j = 0; i + j < n; ++j)
                    r[size_t(i + j)] += x[size_t(i)] * y[size_t(j)];
            return r;
        };
        R[0] = 1;
        for (int k = 1; k < n; ++k) {
            ld sum = 0;
            for (int j = 1; j <= k; ++j)
                sum += A[size_t(j)] * R[size_t(k - j)];
            R[size_t(k)] = -sum;
        }
        CR = product(C, R);
        R2 = product(R, R);
        CR2 = product(CR, R);
        for (int k = 0; k < kTerms; ++k) {
            slope0[size_t(k)] = R[size_t(k + 1)];
            slope1[size_t(k)] = CR[size_t(k + 1)];
            P[size_t(k)] = (R2[size_t(k + 2)] + CR[size_t(k + 2)]) / 2;
            Q[size_t(k)] = (CR2[size_t(k + 2)] + R[size_t(k + 2)]) / 2;
        }
    }
};

const BeamColumnSeries& beamColumnSeries()
{
    static const BeamColumnSeries series;
    return series;
}

// The series to `terms` terms, with its derivative.
Dual horner(const std::array<ld, BeamColumnSeries::kTerms>& c, ld z, size_t terms)
{
    Dual r;
    for (size_t k = terms; k-- > 0;) {
        r.d = r.d * z + r.v;
        r.v = r.v * z + c[k];
    }
    return r;
}

BeamColumn beamColumn(ld zValue)
{
    BeamColumn b;
    if (std::fabs(zValue) <= 4) {
        // The coefficients fall like pi^-2k: enough terms for the first left
        // out to stay below 1e-21 of the sum.
        static constexpr std::pair<ld, size_t> kTermsFor[] = {
            {1e-22L, 2}, {1e-11L, 3}, {1e-7L, 5}, {1e-5L, 7}, {1e-4L, 8}, {1e-3L, 10},
            {1e-2L, 13}, {0.05L, 18}, {0.1L, 24}, {0.2L, 33}, {0.3L, 43}};
        const ld ratio = std::fabs(zValue) / (kPi * kPi);
        size_t terms = BeamColumnSeries::kTerms;
        for (const auto& [limit, count] : kTermsFor)
            if (ratio <= limit) {
                terms = count;
                break;
            }
        const BeamColumnSeries& s = beamColumnSeries();
        b.slope0 = horner(s.slope0, zValue, terms);
        b.slope1 = horner(s.slope1, zValue, terms);
        b.P = horner(s.P, zValue, terms);
        b.Q = horner(s.Q, zValue, terms);
        return b;
    }
    const Dual z{zValue, 1};
    Dual R, CR; // s / sinh(s) and s coth(s)
    if (zValue > 0) {
        // In exp(-2s), which neither overflows nor loses digits for large s.
        const Dual s = sqrtOf(z);
        const Dual e = expOf(constant(-2) * s);
        const Dual one = constant(1);
        R = constant(2) * s * expOf(constant(-1) * s) / (one - e);
        CR = s * (one + e) / (one - e);
    } else {
        const Dual t = sqrtOf(constant(0) - z);
        R = t / sinOf(t);
        CR = t * cosOf(t) / sinOf(t);
    }
    const Dual one = constant(1), two = constant(2);
    b.slope0 = (R - one) / z;
    b.slope1 = (CR - one) / z;
    b.P = (R * R + CR - two) / (two * z * z);
    b.Q = (CR * R + R - two) / (two * z * z);
    return b;
}

// W(xi) and W'(xi) for the shape between the pins.
struct BeamShape {
    ld w, slope;
};

BeamShape beamShape(ld z, ld xi)
{
    if (std::fabs(z) <= 4) {
        // (A(z xi^2) - A(z)) / z and (C(z xi^2) - A(z)) / z term by term.
        const ld x2 = xi * xi;
        ld A = 1, sumW = 0, sumSlope = 0, zPower = 1, xiPower = 1, factorial = 1;
        for (int k = 1; k <= 22; ++k) {
            factorial *= ld(2 * k) * (2 * k + 1); // (2k + 1)!
            xiPower *= x2;
            const ld term = zPower / factorial; // z^(k-1) / (2k+1)!
            sumW += term * (xiPower - 1);
            sumSlope += term * ((2 * k + 1) * xiPower - 1);
            zPower *= z;
            A += zPower / factorial;
        }
        return {xi * sumW / A, sumSlope / A};
    }
    if (z > 0) {
        const ld s = std::sqrt(z);
        const ld e = std::exp(-2 * s), ex = std::exp(-2 * s * xi), lead = std::exp(-s * (1 - xi));
        const ld sinhRatio = lead * (1 - ex) / (1 - e); // sinh(s xi) / sinh(s)
        const ld coshRatio = lead * (1 + ex) / (1 - e); // cosh(s xi) / sinh(s)
        return {(sinhRatio - xi) / z, (s * coshRatio - 1) / z};
    }
    const ld t = std::sqrt(-z);
    return {(std::sin(t * xi) / std::sin(t) - xi) / z,
            (t * std::cos(t * xi) / std::sin(t) - 1) / z};
}

// ---------------------------------------------------------------------------
// The problem and its spans.

// What the whole problem shares.
struct Problem {
    ld f = 0;
    ld sheetWidth = 0;
    ld sampleTolerance = 0;     // metres
    bool centrePin = true;      // false: the first span crosses the centre line from -x0 to x0
    bool beamColumns = true;    // nearly straight spans in closed form
    bool hugePages = false;     // BentSheetControl::hugePageHints
    std::vector<ld> pinX;       // the pins from the centre out; the last is the edge
    std::vector<double> excess; // per span
    struct Work {
        long long steps = 0;  // Runge-Kutta steps taken so far
        long long budget = 0; // and at most
    };
    Work* work = nullptr;
};

// Room for n elements of v, hinted for huge pages where asked.
template <class T> void reserveRoom(const Problem& p, std::vector<T>& v, size_t n)
{
    if (p.hugePages)
        ReserveLarge(v, n);
    else
        v.reserve(n);
}
template <class T> void sizeRoom(const Problem& p, std::vector<T>& v, size_t n)
{
    reserveRoom(p, v, n);
    v.resize(n);
}

// The pins of span k: with a centre pin span k runs from pin k to pin k + 1;
// without, span 0 runs from -x0 to x0 and span k from pin k - 1 to pin k.
int spanCount(const Problem& p)
{
    return int(p.pinX.size()) - (p.centrePin ? 1 : 0);
}
ld spanStartX(const Problem& p, int k)
{
    if (p.centrePin)
        return p.pinX[size_t(k)];
    return k == 0 ? -p.pinX[0] : p.pinX[size_t(k - 1)];
}
ld spanEndX(const Problem& p, int k)
{
    return p.pinX[size_t(p.centrePin ? k + 1 : k)];
}
Span spanOf(const Problem& p, int k)
{
    return makeSpan(p.f, spanStartX(p, k), spanEndX(p, k));
}
ld spanLength(const Problem& p, const Span& s, int k)
{
    return s.d + ld(p.excess[size_t(k)]);
}

// The pins at the ends of span k (the first across the centre line has the
// first pin at both) and their curvatures, with one unknown per pin but the
// edge, whose is zero.
size_t startPin(const Problem& p, int k)
{
    return size_t(p.centrePin ? k : std::max(0, k - 1));
}
size_t endPin(const Problem& p, int k)
{
    return size_t(p.centrePin ? k + 1 : k);
}
ld startCurvature(const Problem& p, const std::vector<ld>& kappa, int k)
{
    const size_t pin = startPin(p, k);
    return pin < kappa.size() ? kappa[pin] : 0;
}
ld endCurvature(const Problem& p, const std::vector<ld>& kappa, int k)
{
    const size_t pin = endPin(p, k);
    return pin < kappa.size() ? kappa[pin] : 0;
}

// The unknowns of one span, kept from one solve to the next as a warm start,
// and what its last solve found out about it.
struct SpanGuess {
    double phiA = 0;        // start angle to the chord
    double c = 0;           // axial force over stiffness
    int steps = 0;          // Runge-Kutta steps; only ever raised, and even across the centre
    bool shallow = false;   // solved as a beam-column
    float maxKappa = 0;     // largest |curvature| seen in the last solve
    float maxKappaRate = 0; // largest |d curvature / ds| seen in the last solve
    // The last solve's end angle and the end angles' derivatives by kA, kB.
    double phiB = 0;
    float dPhiA[2] = {}, dPhiB[2] = {};
};

// A start for a span's Newton: the parabola's angle at A, and the c whose
// term c Y best makes up, along the parabola, for what the end curvatures'
// linear part leaves of the parabola's curvature. Without it a span with
// zero end curvatures would start straight, where c has no effect at all.
SpanGuess parabolaGuess(const Problem& p, const Span& s, ld kA, ld kB)
{
    SpanGuess guess;
    guess.shallow = p.beamColumns && s.turning <= kShallowTurning;
    if (guess.shallow)
        return guess; // its Newton on z starts well from zero
    guess.phiA = double(s.parabolaAngle(s.xA));
    const GaussRule<8>& rule = gauss8();
    const ld g = (kB - kA) / s.d;
    ld num = 0, den = 0;
    for (size_t i = 0; i < rule.node.size(); ++i) {
        const ld x = (s.xA + s.xB) / 2 + rule.node[i] * (s.xB - s.xA) / 2;
        const ld u = x / (2 * s.f);
        const ld ds = std::sqrt(1 + u * u);
        const ld Y = s.parabolaY(x);
        num += rule.weight[i] * ds * (parabolaCurvature(s.f, x) - kA - g * s.parabolaX(x)) * Y;
        den += rule.weight[i] * ds * Y * Y;
    }
    const ld c = den > 0 ? num / den : 0;
    guess.c = std::isfinite(c) ? double(c) : 0.0;
    return guess;
}

struct SpanSolution {
    ld phiA = 0, phiB = 0; // end angles to the chord
    ld dPhiA[2] = {};      // by kA, kB with the span closed
    ld dPhiB[2] = {};
};

// Steps for the span: each turns through at most kStepTurn times the span's
// fastest rate.
long long stepsNeeded(const Span& s, ld length, ld kA, ld kB, ld c, ld maxAbsY)
{
    const ld kMax =
        std::max({std::fabs(kA), std::fabs(kB), s.turning / length}) + std::fabs(c) * maxAbsY;
    const ld wave = std::max(std::sqrt(std::fabs(kB - kA) / s.d), std::sqrt(std::fabs(c)));
    const ld rate = std::max(kMax / kStepTurn, wave / kStepWave);
    const ld n = std::max(ld(kMinSteps), std::ceil(length * rate));
    return n > ld(kMaxSpanSteps) ? kMaxSpanSteps + 1 : (long long)n;
}

enum class SpanOutcome { Solved, Failed, TooFine };

// The beam-column span for the end curvatures kA, kB: Newton on z within
// the bracket that its length excess gives. False when it does not
// converge or comes near buckling, where the span is integrated instead.
bool solveBeamColumn(const Span& s, ld excess, ld kA, ld kB, SpanGuess& guess, SpanSolution* out)
{
    const ld d = s.d;
    const ld a = kA * d * d, b = kB * d * d;
    const ld target = 2 * d * excess;
    const ld sumSquares = a * a + b * b, cross = 2 * a * b;
    ld z = ld(guess.c) * d * d;
    if (!std::isfinite(z) || z <= kShallowBuckling)
        z = 0;
    // The excess falls as z rises: above its target to the left of the root.
    ld lo = -kPi * kPi, hi = std::numeric_limits<ld>::infinity();
    BeamColumn bc;
    bool converged = false;
    for (int iteration = 0; iteration < 100; ++iteration) {
        bc = beamColumn(z);
        const ld value = sumSquares * bc.P.v - cross * bc.Q.v;
        const ld G = value - target;
        const ld slope = sumSquares * bc.P.d - cross * bc.Q.d;
        if (std::fabs(G) <= 1e-17L * std::max(value, target)) {
            converged = true;
            break;
        }
        if (G > 0)
            lo = z;
        else
            hi = z;
        ld next = z - G / slope;
        if (!(next > lo && next < hi))
            next = std::isfinite(hi) ? (lo + hi) / 2 : z + std::max(ld(1), std::fabs(z));
        if (std::fabs(next - z) <= 1e-18L * std::max(ld(1), std::fabs(z))) {
            z = next;
            bc = beamColumn(z);
            converged = true;
            break;
        }
        z = next;
    }
    if (!converged || z <= kShallowBuckling)
        return false;
    const ld slope = sumSquares * bc.P.d - cross * bc.Q.d;
    if (!(slope < 0) || !std::isfinite(slope))
        return false;
    const ld phiA = (-a * bc.slope1.v + b * bc.slope0.v) / d;
    const ld phiB = (-a * bc.slope0.v + b * bc.slope1.v) / d;
    // z moves with a and b so that the excess stays; chain rule into the angles.
    const ld dzda = -(2 * a * bc.P.v - 2 * b * bc.Q.v) / slope;
    const ld dzdb = -(2 * b * bc.P.v - 2 * a * bc.Q.v) / slope;
    const ld phiAz = (-a * bc.slope1.d + b * bc.slope0.d) / d;
    const ld phiBz = (-a * bc.slope0.d + b * bc.slope1.d) / d;
    if (out) {
        out->phiA = phiA;
        out->phiB = phiB;
        out->dPhiA[0] = d * d * (-bc.slope1.v / d + phiAz * dzda);
        out->dPhiA[1] = d * d * (bc.slope0.v / d + phiAz * dzdb);
        out->dPhiB[0] = d * d * (-bc.slope0.v / d + phiBz * dzda);
        out->dPhiB[1] = d * d * (bc.slope1.v / d + phiBz * dzdb);
    }
    const ld c = z / (d * d);
    guess.phiA = double(phiA);
    guess.phiB = double(phiB);
    guess.c = double(c);
    // |W| stays below 1/8 away from buckling's growth near z = -pi^2.
    const ld growth = kPi * kPi / (kPi * kPi + std::min(z, ld(0)));
    const ld maxY = (std::fabs(a) + std::fabs(b)) / 8 * growth;
    guess.maxKappa = float(std::max(std::fabs(kA), std::fabs(kB)) + std::fabs(c) * maxY);
    guess.maxKappaRate =
        float(std::fabs(kB - kA) / d + std::fabs(c) * std::max(std::fabs(phiA), std::fabs(phiB)));
    return true;
}

// What a Newton step's line search came to.
enum class LineSearch { Accepted, Rejected, TooFine };

// Newton on an integrated span's start angle and c for the end curvatures
// kA, kB, starting from and updating guess.
class IntegratedSpan {
public:
    IntegratedSpan(const Problem& p, int k, const Span& s, ld kA, ld kB, ld excess,
                   SpanGuess& guess)
        : p_(p), s_(s), kA_(kA), kB_(kB), excess_(excess), guess_(guess)
    {
        length_ = s.d + excess;
        theta_ = std::max(s.turning, (std::fabs(kA) + std::fabs(kB)) * s.d / 2);
        acrossCentre_ = !p.centrePin && k == 0;
        coef_.kA = kA;
        coef_.g = (kB - kA) / s.d;
        coef_.invD = 1 / s.d;
        phiA_ = guess.phiA;
        c_ = guess.c;
        // At first the parabola's own offset from the chord, about d turning / 8.
        maxAbsY_ = s.d * std::min(ld(1), s.turning) / 8;
    }

    SpanOutcome solve(SpanSolution* out)
    {
        if (!evaluate(phiA_, c_, run_, r_))
            return failure();
        ld checkpoint = r_; // Newton that has not gained a factor ten in a dozen steps is lost
        for (int iteration = 0;; ++iteration) {
            if (iteration > 0 && iteration % 12 == 0) {
                if (!(r_ < checkpoint / 10) && !(r_ <= kSpanNoiseFloor))
                    return SpanOutcome::Failed;
                checkpoint = r_;
            }
            maxAbsY_ = run_.maxAbsY;
            const Closure j = closure();
            const bool converged = r_ <= kSpanTolerance;
            if (converged || iteration >= kMaxSpanIterations || !j.usable) {
                if (!converged && !(r_ <= kSpanNoiseFloor && j.usable))
                    return SpanOutcome::Failed;
                keep(j, out);
                return SpanOutcome::Solved;
            }
            const LineSearch stepped = newtonStep(j);
            if (stepped == LineSearch::TooFine)
                return SpanOutcome::TooFine;
            if (stepped == LineSearch::Rejected) {
                if (r_ <= kSpanNoiseFloor)
                    iteration = kMaxSpanIterations; // converged as far as rounding allows
                else
                    return SpanOutcome::Failed;
            }
        }
    }

private:
    // The closure's Jacobian by the start angle and c.
    struct Closure {
        ld j11, j12, j21, j22, det;
        bool usable;
    };

    Closure closure() const
    {
        Closure j;
        j.j11 = run_.end.dE[0], j.j12 = run_.end.dE[1];
        j.j21 = run_.end.dY[0], j.j22 = run_.end.dY[1];
        j.det = j.j11 * j.j22 - j.j12 * j.j21;
        j.usable = j.det != 0 && std::isfinite(j.det);
        return j;
    }

    SpanOutcome failure() const { return tooFine_ ? SpanOutcome::TooFine : SpanOutcome::Failed; }

    // Runs the span from start angle phi0 with c0; r is its closure's
    // residual. False when it cannot be run.
    bool evaluate(ld phi0, ld c0, SpanRun& run, ld& r)
    {
        const long long need = stepsNeeded(s_, length_, kA_, kB_, c0, maxAbsY_);
        if (p_.work->steps > p_.work->budget)
            return false; // out of work: not solved
        if (need > kMaxSpanSteps) {
            tooFine_ = true;
            return false;
        }
        if (need > guess_.steps) {
            // Some room, so that the steps do not creep up iteration by iteration.
            long long steps = std::min<long long>(kMaxSpanSteps, need + need / 4);
            if (acrossCentre_ && steps % 2)
                ++steps;
            guess_.steps = int(steps);
        }
        coef_.c = c0;
        run = runSpan<true>(coef_, length_, guess_.steps, phi0);
        p_.work->steps += guess_.steps;
        const ld r1 = (run.end.E - excess_) / (theta_ * theta_ * s_.d);
        const ld r2 = run.end.Y / (theta_ * s_.d);
        r = std::max(std::fabs(r1), std::fabs(r2));
        return std::isfinite(r);
    }

    // One Newton step with its line search.
    LineSearch newtonStep(const Closure& j)
    {
        const ld rE = run_.end.E - excess_, rY = run_.end.Y;
        ld stepPhi = -(j.j22 * rE - j.j12 * rY) / j.det;
        ld stepC = -(-j.j21 * rE + j.j11 * rY) / j.det;
        // A trust region: the angle by at most half a radian, c by at most
        // a fifth of the chord's first buckling load or, once larger, by as
        // much as it is.
        const ld cScale = std::max(ld(2), std::fabs(c_) * s_.d * s_.d);
        const ld scale =
            std::max({ld(1), std::fabs(stepPhi) / 0.5L, std::fabs(stepC) * s_.d * s_.d / cScale});
        stepPhi /= scale;
        stepC /= scale;
        for (ld lambda = 1; lambda >= 1.0L / 1024; lambda /= 2) {
            SpanRun trial;
            ld rTrial = 0;
            if (evaluate(phiA_ + lambda * stepPhi, c_ + lambda * stepC, trial, rTrial) &&
                rTrial < r_) {
                phiA_ += lambda * stepPhi;
                c_ += lambda * stepC;
                run_ = trial;
                r_ = rTrial;
                return LineSearch::Accepted;
            }
            if (tooFine_)
                return LineSearch::TooFine;
        }
        return LineSearch::Rejected;
    }

    // Keeps the closed span in the guess and, with out, its end angles and
    // their implicit derivatives by the end curvatures.
    void keep(const Closure& j, SpanSolution* out)
    {
        guess_.phiA = double(phiA_);
        guess_.c = double(c_);
        guess_.maxKappa = float(run_.maxAbsKappa);
        guess_.maxKappaRate = float(run_.maxAbsKappaRate);
        guess_.phiB = double(run_.end.phi);
        if (!out)
            return;
        out->phiA = phiA_;
        out->phiB = run_.end.phi;
        for (int q = 0; q < 2; ++q) {
            const ld rE = run_.end.dE[2 + q], rY = run_.end.dY[2 + q];
            const ld dPhi0 = -(j.j22 * rE - j.j12 * rY) / j.det;
            const ld dC = -(-j.j21 * rE + j.j11 * rY) / j.det;
            out->dPhiA[q] = dPhi0;
            out->dPhiB[q] = run_.end.dPhi[2 + q] + run_.end.dPhi[0] * dPhi0 + run_.end.dPhi[1] * dC;
        }
    }

    const Problem& p_;
    const Span& s_;
    ld kA_, kB_, excess_;
    SpanGuess& guess_;
    ld length_ = 0, theta_ = 0;
    bool acrossCentre_ = false;
    SpanCoefficients coef_;
    ld phiA_ = 0, c_ = 0; // the present start angle and c
    ld maxAbsY_ = 0;      // the largest offset of the last run, for its steps
    SpanRun run_;         // the run at phiA_, c_
    ld r_ = 0;            // and its residual
    bool tooFine_ = false;
};

// Solves span k for the end curvatures kA, kB, starting from and updating
// guess: as a beam-column when it is nearly straight, else by Newton on its
// start angle and c over the integrated elastica.
SpanOutcome solveSpanOnce(const Problem& p, int k, const Span& s, ld kA, ld kB, SpanGuess& guess,
                          SpanSolution* out)
{
    const ld excess = p.excess[size_t(k)];
    if (guess.shallow) {
        if (solveBeamColumn(s, excess, kA, kB, guess, out))
            return SpanOutcome::Solved;
        guess.shallow = false; // from now on integrated
        guess.c = 0;
        guess.phiA = double(s.parabolaAngle(s.xA));
    }
    IntegratedSpan span(p, k, s, kA, kB, excess, guess);
    return span.solve(out);
}

// Solves span k and keeps its solution with the guess.
SpanOutcome solveSpan(const Problem& p, int k, const Span& s, ld kA, ld kB, SpanGuess& guess,
                      SpanSolution& out)
{
    const SpanOutcome outcome = solveSpanOnce(p, k, s, kA, kB, guess, &out);
    if (outcome == SpanOutcome::Solved)
        for (int q = 0; q < 2; ++q) {
            guess.dPhiA[q] = float(out.dPhiA[q]);
            guess.dPhiB[q] = float(out.dPhiB[q]);
        }
    return outcome;
}

// ---------------------------------------------------------------------------
// The pins.

// The tridiagonal Jacobian of the pin equations: sub[i] is row i + 1,
// column i. One for the whole solve: a million pins' arrays are tens of
// megabytes.
struct Tridiagonal {
    std::vector<double> sub, diag, sup;
};

// Solves the tridiagonal system m x = rhs in place by elimination with
// partial pivoting; x replaces rhs, and the matrix is spent: the second
// superdiagonal that pivoting fills takes the place of each sub[i] once
// row i is eliminated. False when singular.
bool solveTridiagonal(Tridiagonal& m, std::vector<ld>& rhs)
{
    std::vector<double>&sub = m.sub, &diag = m.diag, &sup = m.sup, &sup2 = m.sub;
    const size_t n = diag.size();
    if (n == 0)
        return true;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (std::fabs(diag[i]) >= std::fabs(sub[i])) {
            if (diag[i] == 0)
                return false;
            const ld factor = ld(sub[i]) / diag[i];
            diag[i + 1] = double(diag[i + 1] - factor * sup[i]);
            rhs[i + 1] -= factor * rhs[i];
            sup2[i] = 0;
        } else {
            const ld factor = ld(diag[i]) / sub[i];
            diag[i] = sub[i];
            const double oldDiag = diag[i + 1];
            diag[i + 1] = double(sup[i] - factor * oldDiag);
            double fill = 0;
            if (i + 2 < n) {
                fill = sup[i + 1];
                sup[i + 1] = double(-factor * fill);
            }
            sup2[i] = fill;
            sup[i] = oldDiag;
            const ld oldRhs = rhs[i];
            rhs[i] = rhs[i + 1];
            rhs[i + 1] = oldRhs - factor * rhs[i + 1];
        }
    }
    if (diag[n - 1] == 0)
        return false;
    rhs[n - 1] /= diag[n - 1];
    if (n >= 2)
        rhs[n - 2] = (rhs[n - 2] - sup[n - 2] * rhs[n - 1]) / diag[n - 2];
    for (size_t i = n >= 2 ? n - 2 : 0; i-- > 0;)
        rhs[i] = (rhs[i] - sup[i] * rhs[i + 1] - sup2[i] * rhs[i + 2]) / diag[i];
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(rhs[i]))
            return false;
    return true;
}

// Reports progress and watches for a cancel.
class Monitor {
public:
    explicit Monitor(const BentSheetControl* control) : control_(control) {}

    bool cancelled() const
    {
        return control_ && control_->cancel && control_->cancel->load(std::memory_order_relaxed);
    }
    void report(double fraction)
    {
        if (!control_ || !control_->progress)
            return;
        fraction = std::clamp(fraction, last_, 1.0);
        if (fraction >= last_ + 0.005 || fraction == 1.0) {
            last_ = fraction;
            control_->progress(fraction);
        }
    }

private:
    const BentSheetControl* control_;
    double last_ = 0;
};

struct Cancelled {};

// The pin equations for curvatures kappa (one per pin but the edge, whose is
// zero): the level tangent at a centre pin and the tangents' mismatch at
// every inner pin. Their Jacobian is the solver's, of its last evaluation.
struct PinSystem {
    std::vector<ld> residual;
    ld norm = 0; // largest mismatch over its spans' angle scale
};

class PinSolver {
public:
    PinSolver(const Problem& p, const std::vector<ld>& kappa, Monitor& monitor)
        : p_(p), monitor_(monitor)
    {
        const int spans = spanCount(p);
        sizeRoom(p_, guesses_, size_t(spans));
        sizeRoom(p_, turning_, size_t(spans));
        sizeRoom(p_, chordTurn_, size_t(spans));
        changed_.assign(unknownCount(), 0);
        for (int k = 0; k < spans; ++k) {
            // A new OK in the window cancels: a million spans take tens of
            // milliseconds, which would go to waste beside the next OK.
            if (k % 4096 == 0 && monitor.cancelled())
                throw Cancelled{};
            const Span s = spanOf(p, k);
            guesses_[size_t(k)] =
                parabolaGuess(p, s, startCurvature(kappa, k), endCurvature(kappa, k));
            turning_[size_t(k)] = float(s.turning);
            if (k == 0) {
                chordTurn_[0] = double(smallAngle(s.m, 1)); // from level
            } else {
                // From the previous span's chord to this one's.
                const ld xPrev = spanStartX(p, k - 1);
                const ld dm = (s.xB - xPrev) / (4 * p.f);
                const ld mPrev = (xPrev + s.xA) / (4 * p.f);
                chordTurn_[size_t(k)] = double(smallAngle(dm, 1 + s.m * mPrev));
            }
        }
    }

    // The unknowns: the curvature at each pin but the edge; without a centre
    // pin the span across the centre has the first pin's at both ends.
    size_t unknownCount() const { return p_.pinX.size() - 1; }

    ld startCurvature(const std::vector<ld>& kappa, int k) const
    {
        return ::startCurvature(p_, kappa, k);
    }
    ld endCurvature(const std::vector<ld>& kappa, int k) const
    {
        return ::endCurvature(p_, kappa, k);
    }

    // Solves every span for kappa and gathers the equations. False when a
    // span fails; pass counts the sweeps so far, for the progress. A span
    // whose end curvatures are those of its last solve keeps that solve.
    bool evaluate(const std::vector<ld>& kappa, PinSystem& sys, int pass)
    {
        const size_t n = unknownCount();
        sizeRows(sys.residual, n);
        sizeRows(jacobian_.sub, n);
        sizeRows(jacobian_.diag, n);
        sizeRows(jacobian_.sup, n);
        sys.norm = 0;
        const bool resolveAll = !solved_;
        const int spans = spanCount(p_);
        const int every = std::max(1, spans / 64);
        ld pendingScale = 0; // the angle scale of the row the last span's end pin opened
        size_t cleared = 0;  // rows below are cleared for this sweep
        for (int k = 0; k < spans; ++k) {
            if (k % 1024 == 0 && monitor_.cancelled()) {
                solved_ = false;
                throw Cancelled{};
            }
            if (k % every == 0)
                monitor_.report(0.85 * (1 - std::pow(0.6, pass + double(k) / spans)));
            SpanSolution sol;
            if (!spanSolution(kappa, k, resolveAll, sol))
                return false;
            // The rows are cleared as the sweep reaches them, while they are
            // in the cache, rather than in passes of their own.
            clearRows(sys, cleared, std::min(n, size_t(p_.centrePin ? k + 2 : k + 1)));
            addSpan(sys, k, sol, pendingScale);
        }
        clearRows(sys, cleared, n);
        solved_ = true;
        return std::isfinite(sys.norm);
    }

    // Keeps the spans' present solutions as the fallback start of later solves.
    void accept()
    {
        if (accepted_.empty())
            sizeRoom(p_, accepted_, guesses_.size());
        for (size_t k = 0; k < guesses_.size(); ++k)
            accepted_[k] = {guesses_[k].phiA, guesses_[k].c};
    }

    // The Newton step for sys, the last system evaluated: it replaces the
    // residual, and the Jacobian is spent. False when it is singular.
    bool step(PinSystem& sys) { return solveTridiagonal(jacobian_, sys.residual); }

    // Notes whether pin i's curvature in the next evaluation differs from
    // the one the spans were last solved for.
    void noteChange(size_t i, bool differs) { changed_[i] = differs; }

    const std::vector<SpanGuess>& guesses() const { return guesses_; }
    std::vector<SpanGuess> takeGuesses() { return std::move(guesses_); }
    bool tooFine() const { return tooFine_; }

private:
    // Span k's end angles for kappa: its last solve's when its end
    // curvatures are those it was solved for, else solved anew. False when
    // it fails.
    bool spanSolution(const std::vector<ld>& kappa, int k, bool resolveAll, SpanSolution& sol)
    {
        const ld kA = startCurvature(kappa, k), kB = endCurvature(kappa, k);
        SpanGuess& guess = guesses_[size_t(k)];
        if (!resolveAll && !changedPin(startPin(p_, k)) && !changedPin(endPin(p_, k))) {
            sol.phiA = guess.phiA;
            sol.phiB = guess.phiB;
            for (int q = 0; q < 2; ++q) {
                sol.dPhiA[q] = guess.dPhiA[q];
                sol.dPhiB[q] = guess.dPhiB[q];
            }
            return true;
        }
        const Span s = spanOf(p_, k);
        SpanOutcome outcome = solveSpan(p_, k, s, kA, kB, guess, sol);
        // A warm start from a rejected trial can mislead: once more
        // from the last accepted solution, then from the parabola.
        for (int retry = 0; retry < 2 && outcome == SpanOutcome::Failed; ++retry) {
            const SpanGuess failed = guess;
            if (retry == 0 && !accepted_.empty()) {
                guess.phiA = accepted_[size_t(k)].phiA;
                guess.c = accepted_[size_t(k)].c;
            } else {
                guess = parabolaGuess(p_, s, kA, kB);
                guess.steps = failed.steps;
                guess.shallow = failed.shallow;
            }
            outcome = solveSpan(p_, k, s, kA, kB, guess, sol);
        }
        if (outcome != SpanOutcome::Solved) {
            tooFine_ = outcome == SpanOutcome::TooFine;
            solved_ = false; // the spans now hold a mixture
            return false;
        }
        return true;
    }

    bool changedPin(size_t pin) const { return pin < changed_.size() && changed_[pin]; }

    // n rows, without filling fresh ones with zeros: the sweep clears them.
    template <class T> void sizeRows(std::vector<T>& v, size_t n) const
    {
        if (v.capacity() < n) {
            v = std::vector<T>();
            reserveRoom(p_, v, n);
        }
        v.resize(n);
    }

    // Clears rows cleared .. end - 1 of the system and the Jacobian.
    void clearRows(PinSystem& sys, size_t& cleared, size_t end)
    {
        for (; cleared < end; ++cleared) {
            sys.residual[cleared] = 0;
            jacobian_.sub[cleared] = 0;
            jacobian_.diag[cleared] = 0;
            jacobian_.sup[cleared] = 0;
        }
    }

    // Adds span k's end angles to the rows of its pins: it completes its
    // start pin's row and opens its end pin's.
    void addSpan(PinSystem& sys, int k, const SpanSolution& sol, ld& pendingScale)
    {
        const size_t n = unknownCount();
        // Columns: the unknowns of the start and end curvatures (none for the edge).
        const size_t colA = size_t(p_.centrePin ? k : std::max(0, k - 1));
        const size_t colB = size_t(p_.centrePin ? k + 1 : k);
        const bool hasB = colB < n;
        if (p_.centrePin || k > 0) {
            // The row of the start pin, complete with this span.
            const size_t row = size_t(p_.centrePin ? k : k - 1);
            ld scale = turning_[size_t(k)];
            if (p_.centrePin && k == 0) {
                // The tangent at the centre is level: alpha_0 + phiA(0) = 0.
                sys.residual[0] += chordTurn_[0] + sol.phiA;
                addJacobian(0, colA, sol.dPhiA[0]);
                if (hasB)
                    addJacobian(0, colB, sol.dPhiA[1]);
            } else {
                // The tangents' mismatch: phiB(k - 1) - phiA(k) - (alpha_k - alpha_k-1).
                sys.residual[row] -= sol.phiA;
                addJacobian(row, colA, -sol.dPhiA[0]);
                if (hasB)
                    addJacobian(row, colB, -sol.dPhiA[1]);
                sys.residual[row] -= chordTurn_[size_t(k)];
                scale = std::max(scale, pendingScale);
            }
            sys.norm = std::max(sys.norm, std::fabs(sys.residual[row]) / scale);
        }
        // The span's end pin opens its row, unless it is the edge.
        const size_t endRow = size_t(p_.centrePin ? k + 1 : k);
        if (endRow < n) {
            sys.residual[endRow] += sol.phiB;
            addJacobian(endRow, colA, sol.dPhiB[0]);
            addJacobian(endRow, colB, sol.dPhiB[1]);
            pendingScale = turning_[size_t(k)];
        }
    }

    void addJacobian(size_t row, size_t col, ld value)
    {
        if (col == row)
            jacobian_.diag[row] += double(value);
        else if (col + 1 == row)
            jacobian_.sub[col] += double(value);
        else if (col == row + 1)
            jacobian_.sup[row] += double(value);
    }

    const Problem& p_;
    Monitor& monitor_;
    std::vector<SpanGuess> guesses_;
    std::vector<float> turning_;    // each span's parabola turning, the scale of its angles
    std::vector<double> chordTurn_; // the chord's angle against the previous span's (level: k = 0)
    struct Start {
        double phiA, c;
    };
    std::vector<Start> accepted_; // the spans at the last accepted curvatures
    Tridiagonal jacobian_;        // of the last evaluation
    // Per pin: its curvature differs from the one the guesses were solved
    // for, when solved_ (the caller keeps that one: a byte, not sixteen).
    std::vector<unsigned char> changed_;
    bool solved_ = false;
    bool tooFine_ = false;
};

// ---------------------------------------------------------------------------
// The profile and its measures.

enum class Outcome { Solved, NotSolved, TooFine };

// The parabola's mean curvature over the spans on either side of each pin
// but the edge: where spans are short that is its curvature at the pin, and
// where a span turns through a large angle the pin's own curvature would bend
// the sheet far too much. The start of Newton, and the scale of its steps.
std::vector<ld> meanCurvatures(const Problem& p, Monitor& monitor)
{
    const int spans = spanCount(p);
    std::vector<ld> kappa;
    sizeRoom(p, kappa, p.pinX.size() - 1);
    for (size_t i = 0; i < kappa.size(); ++i) {
        if (i % 4096 == 0 && monitor.cancelled())
            throw Cancelled{};
        ld turning = 0, length = 0;
        for (int k : {int(i) - (p.centrePin ? 1 : 0), int(i) + (p.centrePin ? 0 : 1)}) {
            if (k < 0 || k >= spans)
                continue;
            const Span s = spanOf(p, k);
            turning += s.turning;
            length += spanLength(p, s, k);
        }
        kappa[i] = turning / length;
    }
    return kappa;
}

// Writes kappa - lambda step into trial, a change below the rounding of the
// spans' own angles left out so that the spans it would touch keep their
// solution, and notes for the solver which pins differ from last, the
// curvatures its spans were last solved for (kappa, or trial itself).
void makeTrial(PinSolver& solver, const std::vector<ld>& kappa, const std::vector<ld>& step,
               ld lambda, const std::vector<ld>& last, std::vector<ld>& trial)
{
    for (size_t i = 0; i < kappa.size(); ++i) {
        const ld change = lambda * step[i];
        const ld value =
            std::fabs(change) <= 1e-15L * std::fabs(kappa[i]) ? kappa[i] : kappa[i] - change;
        solver.noteChange(i, value != last[i]);
        trial[i] = value;
    }
}

// Newton on the pin curvatures, each span solved for its own by its own
// Newton (the nonlinear three-moment scheme).
Outcome solveByPins(const Problem& p, Monitor& monitor, std::vector<ld>& kappa,
                    std::vector<SpanGuess>& guesses, int& iterations)
{
    kappa = meanCurvatures(p, monitor);
    std::vector<ld> meanCurvature;
    reserveRoom(p, meanCurvature, kappa.size());
    meanCurvature.assign(kappa.begin(), kappa.end());
    PinSolver solver(p, kappa, monitor);
    PinSystem sys, trialSys;
    int pass = 0;
    auto failed = [&] { return solver.tooFine() ? Outcome::TooFine : Outcome::NotSolved; };
    if (!solver.evaluate(kappa, sys, pass++))
        return failed();
    solver.accept();
    iterations = 0;
    bool guessesAtKappa = true; // the spans' guesses belong to kappa
    std::vector<ld> trial;
    sizeRoom(p, trial, kappa.size());
    while (sys.norm > kPinTolerance) {
        if (iterations >= kMaxPinIterations)
            return Outcome::NotSolved;
        ++iterations;
        // The residual becomes the step.
        if (!solver.step(sys)) {
            if (sys.norm <= kPinNoiseFloor)
                break;
            return Outcome::NotSolved;
        }
        // A trust region: no pin's curvature changes by more than its own
        // size (or the parabola's mean over its spans) at once, so that no
        // span is asked for a shape far from any it can take.
        ld first = 1;
        for (size_t i = 0; i < kappa.size(); ++i) {
            const ld room = std::max(std::fabs(kappa[i]), meanCurvature[i]);
            if (std::fabs(sys.residual[i]) > room)
                first = std::min(first, room / std::fabs(sys.residual[i]));
        }
        bool accepted = false;
        for (ld lambda = first; lambda >= first / 1024; lambda /= 2) {
            // The spans were last solved for kappa, or for the rejected trial.
            makeTrial(solver, kappa, sys.residual, lambda, lambda == first ? kappa : trial, trial);
            if (solver.evaluate(trial, trialSys, pass++) &&
                (trialSys.norm < (1 - 1e-4L * lambda) * sys.norm ||
                 trialSys.norm <= kPinTolerance)) {
                accepted = true;
                break;
            }
            if (solver.tooFine())
                return Outcome::TooFine;
        }
        if (!accepted) {
            if (sys.norm <= kPinNoiseFloor) {
                guessesAtKappa = false;
                break;
            }
            return Outcome::NotSolved;
        }
        kappa.swap(trial);
        std::swap(sys, trialSys);
        solver.accept();
    }
    // After a rejected trial the guesses belong to it: back to kappa.
    if (!guessesAtKappa) {
        for (size_t i = 0; i < kappa.size(); ++i)
            solver.noteChange(i, kappa[i] != trial[i]);
        if (!solver.evaluate(kappa, sys, pass++))
            return failed();
    }
    guesses = solver.takeGuesses();
    return Outcome::Solved;
}

// Solves the banded system a x = b in place by Gaussian elimination with
// partial pivoting; a has kl sub- and ku superdiagonals and room for kl
// more above, element (i, j) at band[(kl + ku + i - j) * n + j]. x replaces
// b. False when singular.
bool solveBanded(std::vector<ld>& band, size_t n, size_t kl, size_t ku, std::vector<ld>& b)
{
    auto at = [&](size_t i, size_t j) -> ld& { return band[(kl + ku + i - j) * n + j]; };
    const size_t upper = kl + ku; // U's band after row exchanges
    std::vector<size_t> pivot(n);
    for (size_t j = 0; j < n; ++j) {
        const size_t last = std::min(n - 1, j + kl);
        size_t best = j;
        for (size_t i = j + 1; i <= last; ++i)
            if (std::fabs(at(i, j)) > std::fabs(at(best, j)))
                best = i;
        pivot[j] = best;
        if (at(best, j) == 0 || !std::isfinite(at(best, j)))
            return false;
        const size_t right = std::min(n - 1, j + upper);
        if (best != j) {
            for (size_t c = j; c <= right; ++c)
                std::swap(at(j, c), at(best, c));
            std::swap(b[j], b[best]);
        }
        for (size_t i = j + 1; i <= last; ++i) {
            const ld factor = at(i, j) / at(j, j);
            if (factor == 0)
                continue;
            for (size_t c = j + 1; c <= right; ++c)
                at(i, c) -= factor * at(j, c);
            b[i] -= factor * b[j];
        }
    }
    for (size_t j = n; j-- > 0;) {
        ld v = b[j];
        for (size_t c = j + 1; c <= std::min(n - 1, j + upper); ++c)
            v -= at(j, c) * b[c];
        b[j] = v / at(j, j);
        if (!std::isfinite(b[j]))
            return false;
    }
    return true;
}

// Newton on all unknowns at once: the pin curvatures and every span's start
// angle and c, with the spans' closure and length among the equations.
// Three unknowns a span: [curvature, start angle, c], the curvature that of
// the span's start pin with a centre pin, else of its end pin (a place
// holder held at zero where that is the edge); three equations a span: the
// same pin's, then the span's closure and length. Its Jacobian is banded.
class JointNewton {
public:
    JointNewton(const Problem& p, Monitor& monitor, std::vector<SpanGuess>& guesses)
        : p_(p), monitor_(monitor), guesses_(guesses), spans_(spanCount(p)), n_(3 * size_t(spans_)),
          span_(size_t(spans_)), chordTurn_(size_t(spans_)),
          meanCurvature_(meanCurvatures(p, monitor)), residual_(n_), band_((2 * kl + ku + 1) * n_),
          runs_(size_t(spans_))
    {
        for (int k = 0; k < spans_; ++k) {
            span_[size_t(k)] = spanOf(p, k);
            const Span& s = span_[size_t(k)];
            if (k == 0) {
                chordTurn_[0] = smallAngle(s.m, 1);
            } else {
                const ld xPrev = spanStartX(p, k - 1);
                chordTurn_[size_t(k)] =
                    smallAngle((s.xB - xPrev) / (4 * p.f), 1 + s.m * (xPrev + s.xA) / (4 * p.f));
            }
        }
    }

    Outcome solve(bool fromMeanCurvature, std::vector<ld>& kappa, int& iterations)
    {
        std::vector<ld> u = start(fromMeanCurvature);
        iterations = 0;
        if (!evaluate(u, true))
            return failure();
        ld current = norm(), currentSquares = squares();
        std::vector<ld> trial(n_), step;
        for (int pass = 1; current > kPinTolerance; ++pass) {
            if (iterations >= 4 * kMaxPinIterations)
                return Outcome::NotSolved;
            ++iterations;
            monitor_.report(0.85 * (1 - std::pow(0.8, pass)));
            step = residual_;
            if (!solveBanded(band_, n_, kl, ku, step))
                return Outcome::NotSolved;
            const LineSearch searched = lineSearch(u, step, currentSquares, trial);
            if (searched == LineSearch::TooFine)
                return Outcome::TooFine;
            if (searched == LineSearch::Rejected) {
                if (current <= kPinNoiseFloor)
                    break;
                return Outcome::NotSolved;
            }
            u.swap(trial);
            if (!evaluate(u, true))
                return failure();
            current = norm();
            currentSquares = squares();
        }
        // What the profile needs: the pins' curvatures and each span's solution.
        if (!evaluate(u, false))
            return failure();
        keep(u, kappa);
        return Outcome::Solved;
    }

private:
    static constexpr size_t kl = 5, ku = 4;

    Outcome failure() const { return tooFine_ ? Outcome::TooFine : Outcome::NotSolved; }

    // The column of pin j's curvature; none for the edge.
    long long kappaColumn(size_t pin) const
    {
        if (pin + 1 >= p_.pinX.size())
            return -1;
        return 3 * (long long)pin;
    }
    ld curvatureAt(const std::vector<ld>& x, size_t pin) const
    {
        const long long col = kappaColumn(pin);
        return col < 0 ? ld(0) : x[size_t(col)];
    }
    void add(size_t row, long long col, ld value)
    {
        if (col >= 0)
            band_[(kl + ku + row - size_t(col)) * n_ + size_t(col)] += value;
    }

    // From the parabola's own curvature at the pins (where the sheet hugs
    // the parabola this start lies close; the spans need not close on the
    // way) or from its mean over the neighbouring spans, with each span's c
    // fitted to it.
    std::vector<ld> start(bool fromMeanCurvature)
    {
        std::vector<ld> u(n_, 0);
        for (int k = 0; k < spans_; ++k) {
            const size_t slot = p_.centrePin ? startPin(p_, k) : endPin(p_, k);
            const long long col = kappaColumn(slot);
            if (col >= 0)
                u[size_t(col)] = fromMeanCurvature ? meanCurvature_[slot]
                                                   : parabolaCurvature(p_.f, p_.pinX[slot]);
        }
        guesses_.assign(size_t(spans_), SpanGuess());
        for (int k = 0; k < spans_; ++k) {
            SpanGuess g = parabolaGuess(p_, span_[size_t(k)], curvatureAt(u, startPin(p_, k)),
                                        curvatureAt(u, endPin(p_, k)));
            g.shallow = false;
            u[3 * size_t(k) + 1] = g.phiA;
            u[3 * size_t(k) + 2] = g.c;
            guesses_[size_t(k)] = g;
        }
        return u;
    }

    // The scaled residual and Jacobian at x; false when a span cannot be run.
    bool evaluate(const std::vector<ld>& x, bool jacobian)
    {
        std::fill(band_.begin(), band_.end(), 0);
        for (int k = 0; k < spans_; ++k) {
            if (k % 1024 == 0 && monitor_.cancelled())
                throw Cancelled{};
            if (!runSpanAt(x, k))
                return false;
        }
        for (int k = 0; k < spans_; ++k) {
            addClosureRows(k, jacobian);
            addPinRow(x, k, jacobian);
        }
        return true;
    }

    // Integrates span k at x into runs_; false when it cannot be run.
    bool runSpanAt(const std::vector<ld>& x, int k)
    {
        const Span& s = span_[size_t(k)];
        const ld length = spanLength(p_, s, k);
        const ld kA = curvatureAt(x, startPin(p_, k)), kB = curvatureAt(x, endPin(p_, k));
        const ld c = x[3 * size_t(k) + 2];
        SpanGuess& g = guesses_[size_t(k)];
        const long long need = stepsNeeded(s, length, kA, kB, c, runs_[size_t(k)].maxAbsY);
        if (p_.work->steps > p_.work->budget)
            return false; // out of work: not solved
        if (need > kMaxSpanSteps) {
            tooFine_ = true;
            return false;
        }
        if (need > g.steps) {
            long long steps = std::min<long long>(kMaxSpanSteps, need + need / 4);
            if (!p_.centrePin && k == 0 && steps % 2)
                ++steps;
            g.steps = int(steps);
        }
        SpanCoefficients coef;
        coef.kA = kA;
        coef.g = (kB - kA) / s.d;
        coef.c = c;
        coef.invD = 1 / s.d;
        runs_[size_t(k)] = runSpan<true>(coef, length, g.steps, x[3 * size_t(k) + 1]);
        p_.work->steps += g.steps;
        return true;
    }

    // The span closes on its far pin with its marked length.
    void addClosureRows(int k, bool jacobian)
    {
        const Span& s = span_[size_t(k)];
        const SpanState& e = runs_[size_t(k)].end;
        const ld theta = s.turning;
        const size_t base = 3 * size_t(k);
        const long long colA = kappaColumn(startPin(p_, k)), colB = kappaColumn(endPin(p_, k));
        const ld lengthScale = theta * theta * s.d, closeScale = theta * s.d;
        residual_[base + 1] = (e.E - ld(p_.excess[size_t(k)])) / lengthScale;
        residual_[base + 2] = e.Y / closeScale;
        if (jacobian) {
            const long long cols[4] = {(long long)base + 1, (long long)base + 2, colA, colB};
            for (int q = 0; q < 4; ++q) {
                add(base + 1, cols[q], e.dE[q] / lengthScale);
                add(base + 2, cols[q], e.dY[q] / closeScale);
            }
        }
    }

    // The pin row of span k's block.
    void addPinRow(const std::vector<ld>& x, int k, bool jacobian)
    {
        const Span& s = span_[size_t(k)];
        const SpanState& e = runs_[size_t(k)].end;
        const ld theta = s.turning;
        const size_t base = 3 * size_t(k);
        const size_t row = base;
        if (p_.centrePin) {
            // Pin k, where span k starts: level at the centre, else the
            // tangents of spans k - 1 and k meet.
            ld scale = theta;
            if (k == 0) {
                residual_[row] = (chordTurn_[0] + x[base + 1]) / scale;
                if (jacobian)
                    add(row, (long long)base + 1, 1 / scale);
            } else {
                const Span& prev = span_[size_t(k) - 1];
                scale = std::max(theta, prev.turning);
                const SpanState& pe = runs_[size_t(k) - 1].end;
                residual_[row] = (pe.phi - x[base + 1] - chordTurn_[size_t(k)]) / scale;
                if (jacobian) {
                    const size_t pb = base - 3;
                    const long long cols[4] = {(long long)pb + 1, (long long)pb + 2,
                                               kappaColumn(startPin(p_, k - 1)),
                                               kappaColumn(endPin(p_, k - 1))};
                    for (int q = 0; q < 4; ++q)
                        add(row, cols[q], pe.dPhi[q] / scale);
                    add(row, (long long)base + 1, -1 / scale);
                }
            }
        } else if (k + 1 < spans_) {
            // Pin k, where span k ends and span k + 1 starts.
            const Span& next = span_[size_t(k) + 1];
            const ld scale = std::max(theta, next.turning);
            residual_[row] = (e.phi - x[base + 4] - chordTurn_[size_t(k) + 1]) / scale;
            if (jacobian) {
                const long long colA = kappaColumn(startPin(p_, k)),
                                colB = kappaColumn(endPin(p_, k));
                const long long cols[4] = {(long long)base + 1, (long long)base + 2, colA, colB};
                for (int q = 0; q < 4; ++q)
                    add(row, cols[q], e.dPhi[q] / scale);
                add(row, (long long)base + 4, -1 / scale);
            }
        } else {
            // The edge's place holder stays at zero.
            residual_[row] = x[base];
            if (jacobian)
                add(row, (long long)base, 1);
        }
    }

    ld norm() const
    {
        ld largest = 0;
        for (ld r : residual_)
            largest = std::max(largest, std::fabs(r));
        return std::isfinite(largest) ? largest : std::numeric_limits<ld>::infinity();
    }
    // Newton's step goes downhill in the sum of squares, not always in the largest.
    ld squares() const
    {
        ld sum = 0;
        for (ld r : residual_)
            sum += r * r;
        return std::isfinite(sum) ? sum : std::numeric_limits<ld>::infinity();
    }

    // A trust region as in the spans' and the pins' own Newton: the share
    // of the step to try first.
    ld firstShare(const std::vector<ld>& u, const std::vector<ld>& step) const
    {
        ld first = 1;
        for (int k = 0; k < spans_; ++k) {
            const size_t base = 3 * size_t(k);
            const Span& s = span_[size_t(k)];
            const size_t slot = p_.centrePin ? startPin(p_, k) : endPin(p_, k);
            if (kappaColumn(slot) >= 0) {
                const ld room = std::max(std::fabs(u[base]), meanCurvature_[slot]);
                if (std::fabs(step[base]) > room)
                    first = std::min(first, room / std::fabs(step[base]));
            }
            if (std::fabs(step[base + 1]) > 0.5L)
                first = std::min(first, 0.5L / std::fabs(step[base + 1]));
            const ld cRoom = std::max(ld(2), std::fabs(u[base + 2]) * s.d * s.d) / (s.d * s.d);
            if (std::fabs(step[base + 2]) > cRoom)
                first = std::min(first, cRoom / std::fabs(step[base + 2]));
        }
        return first;
    }

    // Halves the step from the trust region's share until the sum of
    // squares falls enough; the accepted point in trial.
    LineSearch lineSearch(const std::vector<ld>& u, const std::vector<ld>& step, ld currentSquares,
                          std::vector<ld>& trial)
    {
        const ld first = firstShare(u, step);
        for (ld lambda = first; lambda >= first / 1024; lambda /= 2) {
            for (size_t i = 0; i < n_; ++i)
                trial[i] = u[i] - lambda * step[i];
            if (!evaluate(trial, false)) {
                if (tooFine_)
                    return LineSearch::TooFine;
                continue;
            }
            const ld next = norm(), nextSquares = squares();
            if (nextSquares < (1 - 1e-4L * lambda) * currentSquares || next <= kPinTolerance)
                return LineSearch::Accepted;
        }
        return LineSearch::Rejected;
    }

    // The pins' curvatures and each span's solution at u, evaluated last.
    void keep(const std::vector<ld>& u, std::vector<ld>& kappa)
    {
        kappa.assign(p_.pinX.size() - 1, 0);
        for (size_t pin = 0; pin < kappa.size(); ++pin)
            kappa[pin] = curvatureAt(u, pin);
        for (int k = 0; k < spans_; ++k) {
            SpanGuess& g = guesses_[size_t(k)];
            const SpanRun& run = runs_[size_t(k)];
            g.phiA = double(u[3 * size_t(k) + 1]);
            g.c = double(u[3 * size_t(k) + 2]);
            g.phiB = double(run.end.phi);
            g.maxKappa = float(run.maxAbsKappa);
            g.maxKappaRate = float(run.maxAbsKappaRate);
        }
    }

    const Problem& p_;
    Monitor& monitor_;
    std::vector<SpanGuess>& guesses_;
    const int spans_;
    const size_t n_;
    std::vector<Span> span_;
    std::vector<ld> chordTurn_;     // the chord's angle against the previous span's (level: k = 0)
    std::vector<ld> meanCurvature_; // the scale of the curvatures' steps
    std::vector<ld> residual_, band_;
    std::vector<SpanRun> runs_;
    bool tooFine_ = false;
};

Outcome solveJointly(const Problem& p, Monitor& monitor, bool fromMeanCurvature,
                     std::vector<ld>& kappa, std::vector<SpanGuess>& guesses, int& iterations)
{
    JointNewton newton(p, monitor, guesses);
    return newton.solve(fromMeanCurvature, kappa, iterations);
}

BentSheetResult stopped(BentSheetResult::Status status, const QString& message)
{
    BentSheetResult r;
    r.status = status;
    r.message = message;
    return r;
}

BentSheetResult refused(const QString& message)
{
    return stopped(BentSheetResult::Status::Refused, message);
}

// The parabola's point whose normal passes through the sheet point (X, Y)
// of span s (chord frame): its x, the distance along that normal (positive
// towards the focus) and the parabola's angle to the chord there.
struct Foot {
    ld x;
    ld distance;
    ld angle;
};

Foot footOnParabola(const Span& s, ld xGuess, ld X, ld Y)
{
    Foot foot{xGuess, 0, 0};
    for (int i = 0; i < 8; ++i) {
        foot.angle = s.parabolaAngle(foot.x);
        const SinCos sc = sinCos(foot.angle);
        const ld dX = X - s.parabolaX(foot.x);
        const ld dY = Y - s.parabolaY(foot.x);
        const ld along = dX * sc.cos + dY * sc.sin;
        foot.distance = -dX * sc.sin + dY * sc.cos;
        const ld u = foot.x / (2 * s.f);
        const ld ds = std::sqrt(1 + u * u);
        const ld kappa = 1 / (2 * s.f * ds * ds * ds);
        const ld step = along / (ds * (1 - kappa * foot.distance));
        foot.x += step;
        if (std::fabs(step) <= 1e-17L * (std::fabs(foot.x) + std::fabs(s.xB - s.xA)))
            break;
    }
    foot.angle = s.parabolaAngle(foot.x);
    return foot;
}

// The turning points inside (0, 1) of the cubic with values v0, v1 and
// derivatives d0, d1 at t = 0 and 1.
struct CubicTurns {
    int count = 0;
    ld t[2] = {};
    ld value[2] = {};
};

CubicTurns cubicTurns(ld v0, ld d0, ld v1, ld d1)
{
    // v(t) = v0 + d0 t + b t^2 + c t^3, v'(t) = d0 + 2 b t + 3 c t^2.
    const ld b = 3 * (v1 - v0) - 2 * d0 - d1;
    const ld c = 2 * (v0 - v1) + d0 + d1;
    ld roots[2];
    int found = 0;
    if (std::fabs(c) <= 1e-30L * (std::fabs(b) + std::fabs(d0))) {
        if (b != 0)
            roots[found++] = -d0 / (2 * b);
    } else {
        const ld disc = b * b - 3 * c * d0;
        if (disc >= 0) {
            const ld q = -(b + std::copysign(std::sqrt(disc), b));
            if (q != 0) {
                roots[found++] = q / (3 * c);
                roots[found++] = d0 / q;
            }
        }
    }
    CubicTurns turns;
    for (int k = 0; k < found; ++k) {
        const ld t = roots[k];
        if (!(t > 0 && t < 1))
            continue;
        turns.t[turns.count] = t;
        turns.value[turns.count] = v0 + t * (d0 + t * (b + t * c));
        ++turns.count;
    }
    if (turns.count == 2 && turns.t[0] > turns.t[1]) {
        std::swap(turns.t[0], turns.t[1]);
        std::swap(turns.value[0], turns.value[1]);
    }
    return turns;
}

// Adds the profile's points one by one with their curvature, deviation and
// slope error, and gathers the mean square of the slope error over x.
class ProfileWriter {
public:
    ProfileWriter(BentSheetResult& r, ld f) : r_(r), f_(f) {}

    // A point of span s at arc length sheetS, chord-frame position (X, Y),
    // angle phi to the chord and curvature kappa; centre: the centre line.
    // pin: 0 inside the span, -1 at its start pin, 1 at its end pin.
    void add(const Span& s, ld chordAngle, ld sheetS, ld X, ld Y, ld phi, ld kappa, bool centre,
             int pin)
    {
        const ld cosA = 1 / s.root, sinA = s.m / s.root;
        ProfilePoint pt;
        pt.s = centre ? 0 : sheetS;
        pt.x = centre ? 0 : s.xA + X * cosA - Y * sinA;
        pt.y = s.yA + X * sinA + Y * cosA;
        // The centre line is the axis of symmetry: level there.
        pt.angle = centre ? 0 : chordAngle + phi;
        // A pin lies on the parabola.
        const Foot foot = pin == 0  ? footOnParabola(s, pt.x, X, Y)
                          : pin < 0 ? Foot{s.xA, 0, s.parabolaAngle(s.xA)}
                                    : Foot{s.xB, 0, s.parabolaAngle(s.xB)};
        const ld error = (pt.angle - chordAngle) - foot.angle;
        r_.profile.half.push_back(pt);
        r_.curvature.push_back(double(kappa));
        r_.deviation.push_back(double(foot.distance));
        r_.slopeError.push_back(double(error));
        // The trapezoid rule with its end correction, from the slope error's
        // rate of change along x: exact for cubics.
        const ld cosTheta = sinCos(pt.angle).cos;
        const ld square = error * error;
        const bool rateValid = std::fabs(cosTheta) > 1e-6L;
        const ld squareRate =
            rateValid ? 2 * error * errorRate(kappa, foot.x, error, foot.distance) / cosTheta : 0;
        if (r_.profile.half.size() > 1) {
            const ld w = pt.x - previousX_;
            squareIntegral_ += w * (square + previousSquare_) / 2;
            if (rateValid && previousRateValid_)
                squareIntegral_ -= w * w * (squareRate - previousSquareRate_) / 12;
        }
        previousX_ = pt.x;
        previousSquare_ = square;
        previousSquareRate_ = squareRate;
        previousRateValid_ = rateValid;
    }

    // The largest deviation and slope error and the mean square.
    void finish()
    {
        const std::vector<ProfilePoint>& pts = r_.profile.half;
        // The deviation's rate along the sheet is the sine of the slope
        // error; the slope error's follows from the two curvatures.
        largest(
            r_.deviation, [&](size_t i) { return std::sin(r_.slopeError[i]); }, r_.maxDeviation,
            r_.maxDeviationX);
        largest(
            r_.slopeError,
            [&](size_t i) {
                return errorRate(r_.curvature[i], pts[i].x, r_.slopeError[i], r_.deviation[i]);
            },
            r_.maxSlopeErrorMrad, r_.maxSlopeErrorX);
        r_.maxSlopeErrorMrad *= 1000;
        const ld aperture = pts.back().x;
        r_.rmsSlopeErrorMrad =
            double(1000 * std::sqrt(std::max(ld(0), squareIntegral_ / aperture)));
    }

private:
    // d(slope error)/ds where the sheet's curvature is kappa and the foot
    // of the normal lies at x, distance from the parabola.
    ld errorRate(ld kappa, ld x, ld error, ld distance) const
    {
        const ld kp = parabolaCurvature(f_, x);
        return kappa - kp * sinCos(error).cos / (1 - kp * distance);
    }

    // The largest |v| over the samples and, between them, over the cubic
    // Hermite interpolation in s of v and its rate along the sheet.
    template <class Rate>
    void largest(const std::vector<double>& v, Rate rate, double& value, double& at) const
    {
        const std::vector<ProfilePoint>& pts = r_.profile.half;
        value = 0;
        at = 0;
        ld previousRate = rate(0);
        for (size_t j = 0; j < pts.size(); ++j) {
            if (std::fabs(v[j]) > value) {
                value = std::fabs(v[j]);
                at = double(pts[j].x);
            }
            if (j + 1 == pts.size())
                break;
            const ld nextRate = rate(j + 1);
            const ld h = pts[j + 1].s - pts[j].s;
            const CubicTurns turns = cubicTurns(v[j], h * previousRate, v[j + 1], h * nextRate);
            for (int k = 0; k < turns.count; ++k)
                if (std::fabs(turns.value[k]) > value) {
                    value = double(std::fabs(turns.value[k]));
                    at = double(pts[j].x + turns.t[k] * (pts[j + 1].x - pts[j].x));
                }
            previousRate = nextRate;
        }
    }

    BentSheetResult& r_;
    ld f_;
    ld squareIntegral_ = 0, previousX_ = 0, previousSquare_ = 0, previousSquareRate_ = 0;
    bool previousRateValid_ = false;
};

// Profile points for a stretch of sheet, so that linear interpolation
// between them stays within the sample tolerance of the position where the
// sheet's curvature is at most kMax, and within kAngleTolerance of the angle
// where the curvature's rate is at most kRate. Out of line: inlined into
// the solve's one large frame, its x87 rounding-mode switches (the ceiling,
// the conversion to an integer) made a million-beam solve some 7 % slower.
[[gnu::noinline]] long long samplesFor(const Problem& p, ld length, ld kMax, ld kRate)
{
    const ld forPosition = length * std::sqrt(kMax / (8 * p.sampleTolerance));
    const ld forAngle = length * std::sqrt(kRate / (8 * kAngleTolerance));
    const ld n = std::ceil(std::max(forPosition, forAngle));
    return n > ld(kMaxProfilePoints) ? kMaxProfilePoints + 1 : std::max(1LL, (long long)n);
}

QString metresText(ld x)
{
    return QString::number(double(x), 'g', 10);
}

// A refusal of input the model cannot take, none when it can.
std::optional<BentSheetResult> checkInput(const BentSheetInput& input)
{
    using Status = BentSheetResult::Status;
    const double fIn = input.focalHeight, wIn = input.sheetWidth;
    if (!std::isfinite(fIn) || !std::isfinite(wIn))
        return refused(QStringLiteral(
            "The bent sheet needs finite numbers for the focal height and the sheet width."));
    for (double x : input.beamX)
        if (!std::isfinite(x))
            return refused(
                QStringLiteral("The bent sheet needs a finite number for every beam position."));
    if (fIn <= 0)
        return refused(QStringLiteral("The bent sheet needs a focal height above zero."));
    if (wIn <= 0)
        return refused(QStringLiteral("The bent sheet needs a sheet width above zero."));
    if (input.beamX.empty())
        return stopped(Status::NoBeams,
                       QStringLiteral("No beams hold the sheet, so the bent-sheet model does "
                                      "not apply."));
    if (input.beamX.front() < 0)
        return refused(QStringLiteral(
            "A beam lies left of the centre line: beam positions run from 0 outwards."));
    for (size_t i = 1; i < input.beamX.size(); ++i)
        if (!(input.beamX[i] > input.beamX[i - 1]))
            return refused(
                QStringLiteral("The beam positions must increase from the centre line outwards."));
    return std::nullopt;
}

QString notSolvedMessage()
{
    return QStringLiteral("The bent sheet could not be solved for this design: the calculation "
                          "did not converge.");
}

QString tooFineMessage()
{
    return QStringLiteral(
        "The sheet is bent too sharply to be modelled at this focal height and width.");
}

// Locates the sheet's edge at edgeX and places the pins up to it. The
// reason when the edge cannot be located or the beams do not fit the sheet.
QString placePins(const BentSheetInput& input, Problem& p, ld& edgeX)
{
    edgeX = Parabola(p.f).xAtArcLength(p.sheetWidth / 2);
    if (!std::isfinite(edgeX) || !(edgeX > 0))
        return QStringLiteral("The sheet's edge cannot be located on this parabola: the numbers "
                              "are too far apart in size.");
    const ld reach = kEdgeReachAbsolute + kEdgeReachRelative * edgeX;
    if (input.beamX.back() > edgeX + reach)
        return QStringLiteral("A beam lies beyond the sheet's edge (x = %1 m, the edge at %2 m): "
                              "the beams do not belong to this sheet.")
            .arg(metresText(input.beamX.back()), metresText(edgeX));
    // Beams clearly inside the edge are inner beams; the last beam, when
    // it stands within reach of the edge, and every beam beyond the edge
    // become the edge's pin; the edge is held in any case.
    const bool lastIsEdge = std::fabs(input.beamX.back() - edgeX) <= reach;
    const size_t inner = input.beamX.size() - (lastIsEdge ? 1 : 0);
    reserveRoom(p, p.pinX, inner + 1);
    for (size_t i = 0; i < inner; ++i) {
        const ld x = input.beamX[i];
        if (x >= edgeX)
            break;
        p.pinX.push_back(x);
    }
    p.pinX.push_back(edgeX);
    p.centrePin = p.pinX.front() == 0;
    return QString();
}

// Each span's arc length over its chord, and the work the solve may take.
void measureSpans(Problem& p, Monitor& monitor)
{
    const int spans = spanCount(p);
    p.work->budget = kMaxTotalSteps + kMaxStepsPerSpan * spans;
    sizeRoom(p, p.excess, size_t(spans));
    for (int k = 0; k < spans; ++k) {
        if (k % 4096 == 0 && monitor.cancelled())
            throw Cancelled{};
        p.excess[size_t(k)] = double(parabolaExcess(spanOf(p, k)));
    }
}

// What writing the profile needs of a span's solution, and its points: two
// thirds of a SpanGuess, which then goes before the profile's arrays are
// made (a million spans' guesses are tens of megabytes).
struct SpanShape {
    double phiA = 0, phiB = 0, c = 0; // as SpanGuess
    long long samples = 0;            // the span's points
    int steps = 0;
    bool shallow = false;
};

// What the solve found and how finely the profile samples it.
struct SheetSolution {
    std::vector<ld> kappa;          // the pins' curvatures
    std::vector<SpanGuess> guesses; // each span's solution, until shapes are made
    int iterations = 0;
    std::vector<SpanShape> shapes; // each span's solution and points
    long long points = 1;          // in the profile
};

// Where every span is integrated and there are not too many, Newton on all
// unknowns at once goes first: a span's own Newton can lose its way where a
// long span under a large axial force folds back as its end curvatures
// change, while the joint system need not close the spans on the way.
// Nearly straight spans go the cheaper way of the pins, in closed form;
// each way is the other's fallback.
Outcome solvePinsAndSpans(const Problem& p, Monitor& monitor, SheetSolution& sol)
{
    const int spans = spanCount(p);
    bool anyBeamColumn = false;
    for (int k = 0; k < spans && !anyBeamColumn; ++k)
        anyBeamColumn = p.beamColumns && spanOf(p, k).turning <= kShallowTurning;
    const bool jointly = !anyBeamColumn && spans <= kMaxJointSpans;
    enum class Way { JointFromPins, JointFromMeans, ByPins };
    std::vector<Way> ways;
    if (jointly)
        ways = {Way::JointFromPins, Way::JointFromMeans, Way::ByPins};
    else if (spans <= kMaxJointSpans)
        ways = {Way::ByPins, Way::JointFromPins};
    else
        ways = {Way::ByPins};
    Outcome outcome = Outcome::NotSolved;
    for (Way way : ways) {
        p.work->steps = 0;
        outcome = way == Way::ByPins
                      ? solveByPins(p, monitor, sol.kappa, sol.guesses, sol.iterations)
                      : solveJointly(p, monitor, way == Way::JointFromMeans, sol.kappa, sol.guesses,
                                     sol.iterations);
        if (outcome == Outcome::Solved)
            break;
    }
    return outcome;
}

// The profile's points of each span, and the spans' shapes in place of
// their guesses; false when the points would be too many.
bool countSamples(const Problem& p, SheetSolution& sol)
{
    const int spans = spanCount(p);
    reserveRoom(p, sol.shapes, size_t(spans));
    sol.points = 1;
    for (int k = 0; k < spans; ++k) {
        const SpanGuess& g = sol.guesses[size_t(k)];
        const Span s = spanOf(p, k);
        const ld length = spanLength(p, s, k);
        const ld kMax = std::max(ld(g.maxKappa), s.turning / length);
        long long n = samplesFor(p, length, kMax, g.maxKappaRate);
        const bool acrossCentre = !p.centrePin && k == 0;
        if (acrossCentre)
            n = 2 * ((n + 1) / 2); // the centre line is a point
        sol.shapes.push_back({g.phiA, g.phiB, g.c, n, g.steps, g.shallow});
        sol.points += acrossCentre ? n / 2 : n;
        if (sol.points > kMaxProfilePoints)
            return false;
    }
    sol.guesses = std::vector<SpanGuess>();
    return true;
}

// The pin's mark, S(x), in full precision for the points' arc lengths.
ld pinMark(const Problem& p, size_t pin)
{
    return pin + 1 == p.pinX.size() ? p.sheetWidth / 2 : Parabola(p.f).arcLength(p.pinX[pin]);
}

void addPin(const Problem& p, size_t pin, ld s, BentSheetResult& r)
{
    const ld x = p.pinX[pin];
    r.pins.push_back({double(x), double(x * x / (4 * p.f)), double(s)});
}

// One span's stretch of the profile: its points 0 .. n, of which first .. n
// are written, go to the writer with the sheet's curvature there.
struct SpanPoints {
    ProfileWriter& writer;
    const Span& s;
    const SpanShape& g;
    ld kA, kB, gradient, chordAngle;
    ld length, sStart; // the span's arc length and its start's on the sheet
    long long n, first;
    bool acrossCentre;

    void add(long long j, ld sl, ld X, ld Y, ld phi) const
    {
        const ld kappaHere = kA + gradient * X + ld(g.c) * Y;
        writer.add(s, chordAngle, sStart + sl, X, Y, phi, kappaHere, acrossCentre && j == first,
                   j == 0   ? -1
                   : j == n ? 1
                            : 0);
    }
};

// A beam-column span's points, in closed form.
void writeShallowSpan(const SpanPoints& sp)
{
    const Span& s = sp.s;
    const SpanShape& g = sp.g;
    const long long n = sp.n;
    const ld a = sp.kA * s.d * s.d, b = sp.kB * s.d * s.d, z = ld(g.c) * s.d * s.d;
    for (long long j = sp.first; j <= n; ++j) {
        const ld xi = j == n ? 1 : ld(j) / ld(n);
        ld Y = 0, slope = 0;
        if (j == 0 || j == n) {
            slope = (j == 0 ? g.phiA : g.phiB) * s.d;
        } else {
            const BeamShape left = beamShape(z, 1 - xi), right = beamShape(z, xi);
            Y = a * left.w + b * right.w;
            slope = -a * left.slope + b * right.slope;
        }
        // To within the square of the angles, X and s run together.
        sp.add(j, xi * sp.length, xi * s.d, Y, slope / s.d);
    }
}

// An integrated span's points: between the Runge-Kutta steps they come
// from cubic Hermite interpolation of the steps' states and rates, as
// accurate as the steps themselves. nodes and rates are room to reuse.
void writeIntegratedSpan(const SpanPoints& sp, std::vector<SpanState>& nodes,
                         std::vector<SpanState>& rates)
{
    const SpanShape& g = sp.g;
    const ld length = sp.length;
    const long long n = sp.n;
    SpanCoefficients coef;
    coef.kA = sp.kA;
    coef.g = sp.gradient;
    coef.c = g.c;
    coef.invD = 1 / sp.s.d;
    const ld h = length / g.steps;
    nodes.resize(size_t(g.steps) + 1);
    rates.resize(size_t(g.steps) + 1);
    nodes[0] = SpanState();
    nodes[0].phi = g.phiA;
    spanRates<false>(coef, 0, nodes[0], rates[0]);
    for (int i = 0; i < g.steps; ++i) {
        nodes[size_t(i) + 1] = nodes[size_t(i)];
        rungeKuttaStep<false>(coef, i * h, h, nodes[size_t(i) + 1]);
        spanRates<false>(coef, (i + 1) * h, nodes[size_t(i) + 1], rates[size_t(i) + 1]);
    }
    for (long long j = sp.first; j <= n; ++j) {
        const ld sl = j == n ? length : length * ld(j) / ld(n);
        const int i = std::min(g.steps - 1, int(sl / h));
        const ld t = j == n ? 1 : (sl - i * h) / h;
        const SpanState& a = nodes[size_t(i)];
        const SpanState& b = nodes[size_t(i) + 1];
        const SpanState& ra = rates[size_t(i)];
        const SpanState& rb = rates[size_t(i) + 1];
        const ld h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
        const ld h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
        auto hermite = [&](ld v0, ld d0, ld v1, ld d1) {
            return h00 * v0 + h10 * h * d0 + h01 * v1 + h11 * h * d1;
        };
        const ld E = hermite(a.E, ra.E, b.E, rb.E);
        sp.add(j, sl, sl - E, hermite(a.Y, ra.Y, b.Y, rb.Y), hermite(a.phi, ra.phi, b.phi, rb.phi));
    }
}

// The profile and the pins, span by span. The points lie evenly in arc
// length within a span.
void writeProfile(const Problem& p, const SheetSolution& sol, Monitor& monitor, BentSheetResult& r)
{
    const int spans = spanCount(p);
    reserveRoom(p, r.pins, p.pinX.size());
    ld nextStart = pinMark(p, 0); // of the span after the current one
    addPin(p, 0, nextStart, r);
    reserveRoom(p, r.profile.half, size_t(sol.points));
    reserveRoom(p, r.curvature, size_t(sol.points));
    reserveRoom(p, r.deviation, size_t(sol.points));
    reserveRoom(p, r.slopeError, size_t(sol.points));
    ProfileWriter writer(r, p.f);
    const int every = std::max(1, spans / 32);
    std::vector<SpanState> nodes, rates;
    for (int k = 0; k < spans; ++k) {
        if (k % 1024 == 0 && monitor.cancelled())
            throw Cancelled{};
        if (k % every == 0)
            monitor.report(0.85 + 0.15 * double(k) / spans);
        const Span s = spanOf(p, k);
        const SpanShape& g = sol.shapes[size_t(k)];
        const ld length = spanLength(p, s, k);
        const bool acrossCentre = !p.centrePin && k == 0;
        const ld sStart = acrossCentre ? -length / 2 : nextStart;
        const size_t endPin = size_t(p.centrePin ? k + 1 : k);
        if (endPin > 0) {
            nextStart = pinMark(p, endPin);
            addPin(p, endPin, nextStart, r);
        }
        const ld kA = startCurvature(p, sol.kappa, k);
        const ld kB = endCurvature(p, sol.kappa, k);
        const long long n = g.samples;
        const SpanPoints sp{.writer = writer,
                            .s = s,
                            .g = g,
                            .kA = kA,
                            .kB = kB,
                            .gradient = (kB - kA) / s.d,
                            .chordAngle = smallAngle(s.m, 1),
                            .length = length,
                            .sStart = sStart,
                            .n = n,
                            .first = acrossCentre ? n / 2 : (k == 0 ? 0 : 1),
                            .acrossCentre = acrossCentre};
        if (g.shallow)
            writeShallowSpan(sp);
        else
            writeIntegratedSpan(sp, nodes, rates);
    }
    writer.finish();
}

// The solve of input that has passed the checks.
BentSheetResult solveChecked(const BentSheetInput& input, const BentSheetControl* control,
                             Monitor& monitor)
{
    Problem p;
    Problem::Work work;
    p.work = &work;
    p.f = input.focalHeight;
    p.sheetWidth = input.sheetWidth;
    p.sampleTolerance = kSampleTolerancePerWidth * p.sheetWidth;
    p.beamColumns = !(control && control->integrateEverySpan);
    p.hugePages = control && control->hugePageHints;
    ld edgeX = 0;
    const QString misplaced = placePins(input, p, edgeX);
    if (!misplaced.isEmpty())
        return refused(misplaced);
    measureSpans(p, monitor);
    SheetSolution sol;
    const Outcome outcome = solvePinsAndSpans(p, monitor, sol);
    if (outcome != Outcome::Solved)
        return refused(outcome == Outcome::TooFine ? tooFineMessage() : notSolvedMessage());
    if (!countSamples(p, sol))
        return refused(tooFineMessage());
    BentSheetResult r;
    r.status = BentSheetResult::Status::Solved;
    r.edgeX = edgeX;
    r.iterations = sol.iterations;
    writeProfile(p, sol, monitor, r);
    monitor.report(1.0);
    return r;
}

} // namespace

BentSheetResult SolveBentSheet(const BentSheetInput& input, const BentSheetControl* control)
{
    if (std::optional<BentSheetResult> refusal = checkInput(input))
        return *refusal;
    Monitor monitor(control);
    try {
        return solveChecked(input, control, monitor);
    } catch (const Cancelled&) {
        return stopped(BentSheetResult::Status::Cancelled,
                       QStringLiteral("The bent-sheet calculation was cancelled."));
    } catch (const std::bad_alloc&) {
        return refused(
            QStringLiteral("There is not enough memory to model the bent sheet of this design."));
    } catch (const std::length_error&) {
        return refused(
            QStringLiteral("There is not enough memory to model the bent sheet of this design."));
    }
}

std::vector<BentSheetDeviationPoint> BentSheetDeviationCurve(const BentSheetResult& result,
                                                             int maxPoints)
{
    const std::vector<ProfilePoint>& pts = result.profile.half;
    std::vector<BentSheetDeviationPoint> all;
    if (pts.empty() || result.deviation.size() != pts.size() ||
        result.slopeError.size() != pts.size())
        return all;
    // The points and, between them, the turning points of the deviation's
    // cubic Hermite interpolation (its rate along the sheet is the sine of
    // the slope error), so that the peaks between sparse points show.
    all.reserve(pts.size() + pts.size() / 2);
    for (size_t i = 0; i < pts.size(); ++i) {
        all.push_back({double(pts[i].x), result.deviation[i]});
        if (i + 1 == pts.size())
            break;
        const ld h = pts[i + 1].s - pts[i].s;
        const CubicTurns turns =
            cubicTurns(result.deviation[i], h * std::sin(ld(result.slopeError[i])),
                       result.deviation[i + 1], h * std::sin(ld(result.slopeError[i + 1])));
        for (int k = 0; k < turns.count; ++k)
            all.push_back({double(pts[i].x + turns.t[k] * (pts[i + 1].x - pts[i].x)),
                           double(turns.value[k])});
    }
    if (maxPoints < 2 || all.size() <= size_t(maxPoints))
        return all;
    // The smallest and the largest of each stretch, in the order of x.
    std::vector<BentSheetDeviationPoint> curve;
    const size_t buckets = size_t(maxPoints) / 2;
    const double x0 = all.front().x, width = all.back().x - x0;
    curve.reserve(2 * buckets);
    size_t i = 0;
    for (size_t b = 0; b < buckets && i < all.size(); ++b) {
        const double end = x0 + width * double(b + 1) / double(buckets);
        size_t lo = i, hi = i;
        for (; i < all.size() && (all[i].x <= end || b + 1 == buckets); ++i) {
            if (all[i].deviation < all[lo].deviation)
                lo = i;
            if (all[i].deviation > all[hi].deviation)
                hi = i;
        }
        if (lo > hi)
            std::swap(lo, hi);
        curve.push_back(all[lo]);
        if (hi != lo)
            curve.push_back(all[hi]);
    }
    return curve;
}

ProfilePoint SheetProfileAt(const SheetProfile& profile, long double s)
{
    const std::vector<ProfilePoint>& pts = profile.half;
    if (s <= pts.front().s)
        return pts.front();
    if (s >= pts.back().s)
        return pts.back();
    const auto next = std::upper_bound(pts.begin(), pts.end(), s,
                                       [](ld value, const ProfilePoint& p) { return value < p.s; });
    const ProfilePoint& a = *(next - 1);
    const ProfilePoint& b = *next;
    const ld h = b.s - a.s;
    const ld t = (s - a.s) / h;
    // Hermite basis on [0, 1]; the tangent of an arc-length curve is (cos, sin).
    const ld h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
    const ld h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
    const ld ca = std::cos(a.angle), sa = std::sin(a.angle);
    const ld cb = std::cos(b.angle), sb = std::sin(b.angle);
    ProfilePoint p;
    p.s = s;
    p.x = h00 * a.x + h10 * h * ca + h01 * b.x + h11 * h * cb;
    p.y = h00 * a.y + h10 * h * sa + h01 * b.y + h11 * h * sb;
    // The angle of the interpolant's own tangent, a order closer than a
    // linear interpolation of the angles.
    const ld d00 = 6 * t * (t - 1), d10 = (1 - t) * (1 - 3 * t);
    const ld d01 = -d00, d11 = t * (3 * t - 2);
    const ld dx = d00 * a.x + d10 * h * ca + d01 * b.x + d11 * h * cb;
    const ld dy = d00 * a.y + d10 * h * sa + d01 * b.y + d11 * h * sb;
    p.angle = std::atan2(dy, dx);
    return p;
}
