#include "BentSheet.h"

#include "WorkshopData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

// How the sheet is solved: a nonlinear three-moment scheme. The unknowns are
// the curvatures (bending moments) at the pins; the edge's is zero. For given
// end curvatures each span is a two-point elastica problem: in the frame of
// its chord, with curvature kappa = kA + (kB - kA) X / d + c Y (the moment of
// a constant internal force is linear in position; c is the axial force over
// the stiffness), Newton on the start angle and c makes the span close on its
// far pin with its marked length. Tangent continuity at every inner pin and a
// level tangent at the centre then form a tridiagonal system in the pin
// curvatures, whose Jacobian comes from the spans' own sensitivities; Newton
// on it converges quadratically and costs time and memory linear in the beams.
//
// Each span is integrated with the classical fourth-order Runge-Kutta scheme
// in its chord frame. The length constraint is posed on the small excess of
// the arc over its chord, integrated as the integral of 1 - cos(angle), and
// matched against the parabola's excess by Gauss-Legendre quadrature: with a
// million short, nearly straight spans the excess is twenty orders of
// magnitude below the span, and the difference of two lengths would lose it.

namespace {

using ld = long double;

// The accuracy the sheet is sampled for: linear interpolation between
// profile points stays within this many metres per metre of sheet width.
constexpr ld kSampleTolerancePerWidth = 0.25e-6L;
// The largest angle a Runge-Kutta step may turn through (times the span's
// fastest rate), radians: its error then stays near 1e-10 of the span.
constexpr ld kStepTurn = 0.01L;
constexpr ld kStepWave = 0.05L;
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
// The design calculation finds the edge by walking 1 mm samples in 32-bit
// floats: its last beam stands up to one sample beyond x_e and, on sheets of
// hundreds of metres, up to about 0.35 % off either way. A last beam within
// this reach of x_e is the edge beam; other beams within it beyond x_e stand
// where there is no sheet.
constexpr ld kEdgeReachAbsolute = 0.001L;
constexpr ld kEdgeReachRelative = 0.005L;

struct SinCos {
    ld sin;
    ld cos;
    ld oneMinusCos; // accurate also where it is tiny
};

SinCos sinCos(ld phi)
{
    // Within a span the angle to the chord stays small: the series is exact
    // to the last bit there and much cheaper than the library's long-double
    // sine and cosine.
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
    if (std::fabs(phi) < 0.5L) {
        const ld p2 = phi * phi;
        ld sin = 1, omc = 1;
        for (size_t k = 9; k >= 1; --k) {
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

// Gauss-Legendre nodes and weights on [-1, 1].
template <int N> struct GaussRule {
    std::array<ld, N> node{};
    std::array<ld, N> weight{};
    GaussRule()
    {
        constexpr ld kPi = 3.141592653589793238462643383279502884L;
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
        return std::atan2((2 * x - xA - xB) / (4 * f), 1 + x * m / (2 * f));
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
    s.turning = std::atan2((xB - xA) / (2 * f), 1 + a * b);
    return s;
}

// The parabola's arc between the pins minus its chord: the integral of
// 1 - cos(angle to the chord) along the arc, never formed as a difference.
ld parabolaExcess(const Span& s)
{
    auto integrand = [&s](ld x) {
        const ld u = x / (2 * s.f);
        const ld t = ((2 * x - s.xA - s.xB) / (4 * s.f)) / (1 + x * s.m / (2 * s.f));
        const ld r = std::sqrt(1 + t * t);
        return std::sqrt(1 + u * u) * t * t / ((1 + r) * r);
    };
    auto integrate = [&](const auto& rule, int panels) {
        const ld width = (s.xB - s.xA) / panels;
        ld sum = 0;
        for (int p = 0; p < panels; ++p) {
            const ld mid = s.xA + (p + 0.5L) * width;
            ld part = 0;
            for (size_t i = 0; i < rule.node.size(); ++i)
                part += rule.weight[i] * integrand(mid + rule.node[i] * width / 2);
            sum += part * width / 2;
        }
        return sum;
    };
    const int panels = int(std::ceil(s.turning / 0.05L));
    if (panels <= 1 && s.turning <= 1e-3L)
        return integrate(gauss4(), 1);
    return integrate(gauss8(), std::max(1, panels));
}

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

// What the whole problem shares.
struct Problem {
    ld f = 0;
    ld sheetWidth = 0;
    ld sampleTolerance = 0;     // metres
    bool centrePin = true;      // false: the first span crosses the centre line between -x0 and x0
    std::vector<ld> pinX;       // the pins from the centre out; the last is the edge
    std::vector<double> excess; // per span
};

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

// The unknowns of one span, kept from one solve to the next as a warm start.
struct SpanGuess {
    double phiA = 0;
    double c = 0;
    int steps = 0;       // Runge-Kutta steps; only ever raised, and even across the centre
    double maxKappa = 0; // the largest |curvature| at the steps' ends when last solved
};

// A start for a span's Newton: the parabola's angle at A, and the c whose
// term c Y best makes up, along the parabola, for what the end curvatures'
// linear part leaves of the parabola's curvature. Without it a span with
// zero end curvatures would start straight, where c has no effect at all.
SpanGuess parabolaGuess(const Span& s, ld kA, ld kB)
{
    const GaussRule<8>& rule = gauss8();
    const ld g = (kB - kA) / s.d;
    ld num = 0, den = 0;
    for (size_t i = 0; i < rule.node.size(); ++i) {
        const ld x = (s.xA + s.xB) / 2 + rule.node[i] * (s.xB - s.xA) / 2;
        const ld u = x / (2 * s.f);
        const ld ds = std::sqrt(1 + u * u);
        const ld kappa = 1 / (2 * s.f * ds * ds * ds);
        const ld Y = s.parabolaY(x);
        num += rule.weight[i] * ds * (kappa - kA - g * s.parabolaX(x)) * Y;
        den += rule.weight[i] * ds * Y * Y;
    }
    const ld c = den > 0 ? num / den : 0;
    return {double(s.parabolaAngle(s.xA)), std::isfinite(c) ? double(c) : 0.0, 0, 0.0};
}

struct SpanSolution {
    ld phiA = 0, phiB = 0;
    ld dPhiA[2] = {}; // by kA, kB with the span closed
    ld dPhiB[2] = {};
};

struct SpanRun {
    SpanState end;
    ld maxAbsY = 0;
    ld maxAbsKappa = 0; // at the steps' ends
};

template <bool Sensitivities>
SpanRun runSpan(const SpanCoefficients& k, ld length, int steps, ld phiA)
{
    SpanRun run;
    run.end.phi = phiA;
    if constexpr (Sensitivities)
        run.end.dPhi[0] = 1;
    const ld h = length / steps;
    run.maxAbsKappa = std::fabs(k.kA);
    for (int i = 0; i < steps; ++i) {
        rungeKuttaStep<Sensitivities>(k, i * h, h, run.end);
        const ld X = (i + 1) * h - run.end.E;
        run.maxAbsY = std::max(run.maxAbsY, std::fabs(run.end.Y));
        run.maxAbsKappa = std::max(run.maxAbsKappa, std::fabs(k.kA + k.g * X + k.c * run.end.Y));
    }
    return run;
}

// Steps for the span: each turns through at most kStepTurn times the span's
// fastest rate.
long long stepsNeeded(const Span& s, ld length, ld kA, ld kB, ld c, ld maxAbsY)
{
    const ld kMax =
        std::max({std::fabs(kA), std::fabs(kB), s.turning / length}) + std::fabs(c) * maxAbsY;
    const ld rate = std::max(
        kMax / kStepTurn,
        std::max(std::sqrt(std::fabs(kB - kA) / s.d), std::sqrt(std::fabs(c))) / kStepWave);
    const ld n = std::max(ld(1), std::ceil(length * rate));
    return n > ld(kMaxProfilePoints) ? kMaxProfilePoints + 1 : (long long)n;
}

// Profile points per step, so that linear interpolation between them stays
// within the sample tolerance where the sheet's curvature is at most kMax.
long long samplesPerStep(const Problem& p, ld stepLength, ld kMax)
{
    const ld n = std::ceil(stepLength * std::sqrt(kMax / (8 * p.sampleTolerance)));
    return n > ld(kMaxProfilePoints) ? kMaxProfilePoints + 1 : std::max(1LL, (long long)n);
}

enum class SpanOutcome { Solved, Failed, TooFine };

// Solves span k for the end curvatures kA, kB by Newton on its start angle
// and c, starting from and updating guess.
SpanOutcome solveSpan(const Problem& p, int k, ld kA, ld kB, SpanGuess& guess, SpanSolution* out)
{
    const Span s = spanOf(p, k);
    const ld excess = p.excess[size_t(k)];
    const ld length = s.d + excess;
    const ld theta = std::max(s.turning, (std::fabs(kA) + std::fabs(kB)) * s.d / 2);
    const bool acrossCentre = !p.centrePin && k == 0;

    SpanCoefficients coef;
    coef.kA = kA;
    coef.g = (kB - kA) / s.d;
    coef.invD = 1 / s.d;

    ld phiA = guess.phiA;
    ld c = guess.c;
    ld maxAbsY = theta * s.d;
    bool tooFine = false;
    auto evaluate = [&](ld phi0, ld c0, SpanRun& run, ld& r) {
        const long long need = stepsNeeded(s, length, kA, kB, c0, maxAbsY);
        if (need > kMaxProfilePoints) {
            tooFine = true;
            return false;
        }
        if (need > guess.steps) {
            // Some room, so that the steps do not creep up iteration by iteration.
            long long steps = std::min<long long>(kMaxProfilePoints, need + need / 4);
            if (acrossCentre && steps % 2)
                ++steps;
            guess.steps = int(steps);
        }
        coef.c = c0;
        run = runSpan<true>(coef, length, guess.steps, phi0);
        const ld r1 = (run.end.E - excess) / (theta * theta * s.d);
        const ld r2 = run.end.Y / (theta * s.d);
        r = std::max(std::fabs(r1), std::fabs(r2));
        return std::isfinite(r);
    };

    SpanRun run;
    ld r = 0;
    if (!evaluate(phiA, c, run, r))
        return tooFine ? SpanOutcome::TooFine : SpanOutcome::Failed;
    for (int iteration = 0;; ++iteration) {
        maxAbsY = run.maxAbsY;
        // The closure's Jacobian by the start angle and c.
        const ld j11 = run.end.dE[0], j12 = run.end.dE[1];
        const ld j21 = run.end.dY[0], j22 = run.end.dY[1];
        const ld det = j11 * j22 - j12 * j21;
        const bool converged = r <= kSpanTolerance;
        if (converged || iteration >= kMaxSpanIterations || det == 0 || !std::isfinite(det)) {
            if (!converged && !(r <= kSpanNoiseFloor && det != 0 && std::isfinite(det)))
                return SpanOutcome::Failed;
            guess.phiA = double(phiA);
            guess.c = double(c);
            guess.maxKappa = double(run.maxAbsKappa);
            if (out) {
                // Implicit derivatives of the closed span by the end curvatures.
                out->phiA = phiA;
                out->phiB = run.end.phi;
                for (int q = 0; q < 2; ++q) {
                    const ld rE = run.end.dE[2 + q], rY = run.end.dY[2 + q];
                    const ld dPhi0 = -(j22 * rE - j12 * rY) / det;
                    const ld dC = -(-j21 * rE + j11 * rY) / det;
                    out->dPhiA[q] = dPhi0;
                    out->dPhiB[q] =
                        run.end.dPhi[2 + q] + run.end.dPhi[0] * dPhi0 + run.end.dPhi[1] * dC;
                }
            }
            return SpanOutcome::Solved;
        }
        const ld rE = run.end.E - excess, rY = run.end.Y;
        ld stepPhi = -(j22 * rE - j12 * rY) / det;
        ld stepC = -(-j21 * rE + j11 * rY) / det;
        // A trust region: the angle by at most half a radian, c by at most
        // about a quarter of the first buckling load of the chord.
        const ld scale =
            std::max({ld(1), std::fabs(stepPhi) / 0.5L, std::fabs(stepC) * s.d * s.d / 2});
        stepPhi /= scale;
        stepC /= scale;
        bool accepted = false;
        for (ld lambda = 1; lambda >= 1.0L / 1024; lambda /= 2) {
            SpanRun trial;
            ld rTrial = 0;
            if (evaluate(phiA + lambda * stepPhi, c + lambda * stepC, trial, rTrial) &&
                rTrial < r) {
                phiA += lambda * stepPhi;
                c += lambda * stepC;
                run = trial;
                r = rTrial;
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            if (r <= kSpanNoiseFloor)
                iteration = kMaxSpanIterations; // converged as far as rounding allows
            else
                return SpanOutcome::Failed;
        }
    }
}

// Solves the tridiagonal system (sub, diag, sup) x = rhs in place by
// elimination with partial pivoting; x replaces rhs. False when singular.
bool solveTridiagonal(std::vector<ld>& sub, std::vector<ld>& diag, std::vector<ld>& sup,
                      std::vector<ld>& rhs)
{
    const size_t n = diag.size();
    if (n == 0)
        return true;
    std::vector<ld> sup2(n, 0);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (std::fabs(diag[i]) >= std::fabs(sub[i])) {
            if (diag[i] == 0)
                return false;
            const ld factor = sub[i] / diag[i];
            diag[i + 1] -= factor * sup[i];
            rhs[i + 1] -= factor * rhs[i];
        } else {
            const ld factor = diag[i] / sub[i];
            diag[i] = sub[i];
            const ld oldDiag = diag[i + 1];
            diag[i + 1] = sup[i] - factor * oldDiag;
            if (i + 2 < n) {
                sup2[i] = sup[i + 1];
                sup[i + 1] = -factor * sup2[i];
            }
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

// The pin equations for curvatures kappa (one per pin, the edge's zero):
// the level tangent at a centre pin and the tangents' mismatch at every
// inner pin, with their tridiagonal Jacobian. False when a span fails.
struct PinSystem {
    std::vector<ld> residual, sub, diag, sup;
    ld norm = 0; // largest mismatch over its spans' angle scale
};

class PinSolver {
public:
    PinSolver(const Problem& p, const std::vector<ld>& kappa, Monitor& monitor)
        : p_(p), monitor_(monitor)
    {
        const int spans = spanCount(p);
        guesses_.resize(size_t(spans));
        for (int k = 0; k < spans; ++k)
            guesses_[size_t(k)] =
                parabolaGuess(spanOf(p, k), startCurvature(kappa, k), endCurvature(kappa, k));
    }

    // The unknowns: the curvature at each pin but the edge; without a centre
    // pin the span across the centre has the first pin's at both ends.
    size_t unknownCount() const { return p_.pinX.size() - 1; }

    // The curvature at the ends of span k.
    ld startCurvature(const std::vector<ld>& kappa, int k) const
    {
        const size_t pin = size_t(p_.centrePin ? k : std::max(0, k - 1));
        return pin < kappa.size() ? kappa[pin] : 0;
    }
    ld endCurvature(const std::vector<ld>& kappa, int k) const
    {
        const size_t pin = size_t(p_.centrePin ? k + 1 : k);
        return pin < kappa.size() ? kappa[pin] : 0;
    }

    // pass counts the sweeps so far, for the progress.
    bool evaluate(const std::vector<ld>& kappa, PinSystem& sys, int pass)
    {
        const size_t n = unknownCount();
        sys.residual.assign(n, 0);
        sys.sub.assign(n, 0);
        sys.diag.assign(n, 0);
        sys.sup.assign(n, 0);
        std::vector<ld> scale(n, 0);
        const int spans = spanCount(p_);
        const int every = std::max(1, spans / 64);
        for (int k = 0; k < spans; ++k) {
            if (k % 1024 == 0 && monitor_.cancelled())
                throw Cancelled{};
            if (k % every == 0)
                monitor_.report(0.85 * (1 - std::pow(0.6, pass + double(k) / spans)));
            const Span s = spanOf(p_, k);
            SpanSolution sol;
            const ld kA = startCurvature(kappa, k), kB = endCurvature(kappa, k);
            SpanGuess& guess = guesses_[size_t(k)];
            SpanOutcome outcome = solveSpan(p_, k, kA, kB, guess, &sol);
            if (outcome == SpanOutcome::Failed) {
                // A warm start from a rejected trial can mislead: once more from the parabola.
                const int steps = guess.steps;
                guess = parabolaGuess(s, kA, kB);
                guess.steps = steps;
                outcome = solveSpan(p_, k, kA, kB, guess, &sol);
            }
            if (outcome != SpanOutcome::Solved) {
                tooFine_ = outcome == SpanOutcome::TooFine;
                return false;
            }
            const ld chordAngle = std::atan(s.m);
            // Row of the span's start pin: the level tangent or the mismatch (-phiA).
            const long long startRow = p_.centrePin ? k : k - 1;
            // Columns: the unknowns of the start and end curvatures (none for the edge).
            const long long colA = p_.centrePin ? k : std::max(0, k - 1);
            const long long colB = p_.centrePin ? k + 1 : k;
            const bool hasB = colB < (long long)n;
            if (startRow >= 0 && (startRow > 0 || !p_.centrePin)) {
                // Mismatch at an inner pin: phiB(previous) - phiA(k) - (alpha_k - alpha_{k-1}).
                const size_t row = size_t(startRow);
                sys.residual[row] -= sol.phiA;
                addJacobian(sys, row, colA, -sol.dPhiA[0]);
                if (hasB)
                    addJacobian(sys, row, colB, -sol.dPhiA[1]);
                // The chord turns from the previous span's to this one's.
                const ld xPrev = spanStartX(p_, k - 1);
                const ld dm = (s.xB - xPrev) / (4 * p_.f);
                const ld mPrev = (xPrev + s.xA) / (4 * p_.f);
                sys.residual[row] -= std::atan2(dm, 1 + s.m * mPrev);
                scale[row] = std::max(scale[row], s.turning);
            } else if (p_.centrePin && k == 0) {
                // The tangent at the centre is level: alpha_0 + phiA(0) = 0.
                sys.residual[0] += chordAngle + sol.phiA;
                addJacobian(sys, 0, colA, sol.dPhiA[0]);
                if (hasB)
                    addJacobian(sys, 0, colB, sol.dPhiA[1]);
                scale[0] = std::max(scale[0], s.turning);
            }
            // Row of the span's end pin, unless it is the edge.
            const long long endRow = p_.centrePin ? k + 1 : k;
            if (endRow < (long long)n) {
                const size_t row = size_t(endRow);
                sys.residual[row] += sol.phiB;
                addJacobian(sys, row, colA, sol.dPhiB[0]);
                addJacobian(sys, row, colB, sol.dPhiB[1]);
                scale[row] = std::max(scale[row], s.turning);
            }
        }
        sys.norm = 0;
        for (size_t i = 0; i < n; ++i)
            sys.norm = std::max(sys.norm, std::fabs(sys.residual[i]) / scale[i]);
        return std::isfinite(sys.norm);
    }

    const std::vector<SpanGuess>& guesses() const { return guesses_; }
    bool tooFine() const { return tooFine_; }

private:
    static void addJacobian(PinSystem& sys, size_t row, long long col, ld value)
    {
        if (col < 0 || col >= (long long)sys.diag.size())
            return;
        if (size_t(col) == row)
            sys.diag[row] += value;
        else if (size_t(col) + 1 == row)
            sys.sub[size_t(col)] += value; // sub[i] is row i + 1, column i
        else if (size_t(col) == row + 1)
            sys.sup[row] += value;
    }

    const Problem& p_;
    Monitor& monitor_;
    std::vector<SpanGuess> guesses_;
    bool tooFine_ = false;
};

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
        if (std::fabs(step) <= 1e-18L * (std::fabs(foot.x) + std::fabs(s.xB - s.xA)))
            break;
    }
    foot.angle = s.parabolaAngle(foot.x);
    return foot;
}

// Refines the extreme of |v| at index i of the samples (x, v) by the
// parabola through it and its neighbours.
void refineExtreme(const std::vector<ProfilePoint>& pts, const std::vector<double>& v, size_t i,
                   double& value, double& at)
{
    value = std::fabs(v[i]);
    at = double(pts[i].x);
    if (i == 0 || i + 1 >= v.size())
        return;
    const ld x0 = pts[i - 1].x, x1 = pts[i].x, x2 = pts[i + 1].x;
    const ld y0 = std::fabs(v[i - 1]), y1 = std::fabs(v[i]), y2 = std::fabs(v[i + 1]);
    const ld d01 = (y1 - y0) / (x1 - x0), d12 = (y2 - y1) / (x2 - x1);
    const ld curv = (d12 - d01) / (x2 - x0);
    if (!(curv < 0))
        return;
    // y = y1 + d (x - x1) + curv (x - x1)^2 with the slope d at x1.
    const ld d = d01 + curv * (x1 - x0);
    const ld dx = -d / (2 * curv);
    if (!(x1 + dx > x0 && x1 + dx < x2))
        return;
    value = double(y1 + d * dx + curv * dx * dx);
    at = double(x1 + dx);
}

QString metresText(ld x)
{
    return QString::number(double(x), 'g', 10);
}

} // namespace

long double ParabolaXAtArcLength(long double focalHeight, long double arc)
{
    const ld f = focalHeight;
    if (!(f > 0) || std::isnan(arc))
        return std::numeric_limits<ld>::quiet_NaN();
    if (arc < 0)
        return -ParabolaXAtArcLength(f, -arc);
    if (arc == 0 || std::isinf(arc))
        return arc;
    // S(x) >= x and S(x) >= x^2 / (4f): this start lies at or beyond the
    // root, and Newton on the convex S then falls monotonically onto it.
    ld x = std::min(arc, 2 * std::sqrt(f * arc));
    for (int i = 0; i < 200; ++i) {
        const ld u = x / (2 * f);
        const ld next = x - (ParabolaArcLength(f, x) - arc) / std::sqrt(1 + u * u);
        if (!(next < x))
            break;
        x = next;
    }
    return x;
}

BentSheetResult SolveBentSheet(const BentSheetInput& input, const BentSheetControl* control)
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

    Monitor monitor(control);
    try {
        Problem p;
        p.f = fIn;
        p.sheetWidth = wIn;
        p.sampleTolerance = kSampleTolerancePerWidth * p.sheetWidth;
        const ld edgeX = ParabolaXAtArcLength(p.f, p.sheetWidth / 2);
        if (!std::isfinite(edgeX) || !(edgeX > 0))
            return refused(QStringLiteral(
                "The sheet's edge cannot be located on this parabola: the numbers are too far "
                "apart in size."));
        const ld reach = kEdgeReachAbsolute + kEdgeReachRelative * edgeX;
        if (input.beamX.back() > edgeX + reach)
            return refused(
                QStringLiteral("A beam lies beyond the sheet's edge (x = %1 m, the edge at %2 m): "
                               "the beams do not belong to this sheet.")
                    .arg(metresText(input.beamX.back()), metresText(edgeX)));
        // Beams clearly inside the edge are inner beams; the last beam, when
        // it stands within reach of the edge, and every beam beyond the edge
        // become the edge's pin; the edge is held in any case.
        const bool lastIsEdge = std::fabs(input.beamX.back() - edgeX) <= reach;
        const size_t inner = input.beamX.size() - (lastIsEdge ? 1 : 0);
        p.pinX.reserve(inner + 1);
        for (size_t i = 0; i < inner; ++i) {
            const ld x = input.beamX[i];
            if (x >= edgeX)
                break;
            p.pinX.push_back(x);
        }
        p.pinX.push_back(edgeX);
        p.centrePin = p.pinX.front() == 0;

        const int spans = spanCount(p);
        if ((long long)spans > kMaxProfilePoints)
            return refused(QStringLiteral("The sheet has too many beams to model."));
        p.excess.resize(size_t(spans));
        for (int k = 0; k < spans; ++k) {
            if (k % 4096 == 0 && monitor.cancelled())
                throw Cancelled{};
            p.excess[size_t(k)] = double(parabolaExcess(spanOf(p, k)));
        }

        // Newton on the pin curvatures, from the parabola's own.
        std::vector<ld> kappa(p.pinX.size() - 1);
        for (size_t i = 0; i < kappa.size(); ++i) {
            const ld u = p.pinX[i] / (2 * p.f);
            const ld r = std::sqrt(1 + u * u);
            kappa[i] = 1 / (2 * p.f * r * r * r);
        }
        PinSolver solver(p, kappa, monitor);
        const QString notSolved = QStringLiteral(
            "The bent sheet could not be solved for this design: the calculation did not "
            "converge.");
        const QString tooFine = QStringLiteral(
            "The sheet is bent too sharply to be modelled at this focal height and width.");
        PinSystem sys;
        int pass = 0;
        if (!solver.evaluate(kappa, sys, pass++))
            return refused(solver.tooFine() ? tooFine : notSolved);
        int iterations = 0;
        bool guessesAtKappa = true; // the spans' guesses belong to kappa
        while (sys.norm > kPinTolerance) {
            if (iterations >= kMaxPinIterations)
                return refused(notSolved);
            ++iterations;
            std::vector<ld> step = sys.residual;
            PinSystem jac = sys;
            if (!solveTridiagonal(jac.sub, jac.diag, jac.sup, step)) {
                if (sys.norm <= kPinNoiseFloor)
                    break;
                return refused(notSolved);
            }
            bool accepted = false;
            std::vector<ld> trial(kappa.size());
            PinSystem trialSys;
            for (ld lambda = 1; lambda >= 1.0L / (1 << 20); lambda /= 2) {
                for (size_t i = 0; i < kappa.size(); ++i)
                    trial[i] = kappa[i] - lambda * step[i];
                if (solver.evaluate(trial, trialSys, pass++) &&
                    (trialSys.norm < (1 - 1e-4L * lambda) * sys.norm ||
                     trialSys.norm <= kPinTolerance)) {
                    accepted = true;
                    break;
                }
                if (solver.tooFine())
                    return refused(tooFine);
            }
            if (!accepted) {
                if (sys.norm <= kPinNoiseFloor) {
                    guessesAtKappa = false;
                    break;
                }
                return refused(notSolved);
            }
            kappa.swap(trial);
            sys = std::move(trialSys);
        }
        // After a rejected trial the guesses belong to it: back to kappa.
        if (!guessesAtKappa && !solver.evaluate(kappa, sys, pass++))
            return refused(notSolved);

        // The profile, span by span, with the curvature, the deviation and
        // the slope error at each point. Between the Runge-Kutta steps the
        // points come from cubic Hermite interpolation of the steps' states
        // and rates, as accurate as the steps themselves.
        std::vector<long long> perStep(static_cast<size_t>(spans));
        long long points = 1;
        for (int k = 0; k < spans; ++k) {
            const SpanGuess& g = solver.guesses()[size_t(k)];
            const Span s = spanOf(p, k);
            const ld length = s.d + ld(p.excess[size_t(k)]);
            const ld kMax = std::max(ld(g.maxKappa), s.turning / length);
            perStep[size_t(k)] = samplesPerStep(p, length / g.steps, kMax);
            const long long emitted = (!p.centrePin && k == 0) ? g.steps / 2 : g.steps;
            points += emitted * perStep[size_t(k)];
            if (points > kMaxProfilePoints)
                return refused(tooFine);
        }

        BentSheetResult r;
        r.status = Status::Solved;
        r.edgeX = edgeX;
        r.iterations = iterations;
        r.pins.reserve(p.pinX.size());
        for (size_t i = 0; i < p.pinX.size(); ++i) {
            const ld x = p.pinX[i];
            const ld s = i + 1 == p.pinX.size() ? p.sheetWidth / 2 : ParabolaArcLength(p.f, x);
            r.pins.push_back({x, x * x / (4 * p.f), s});
        }
        std::vector<ProfilePoint>& out = r.profile.half;
        out.reserve(size_t(points));
        r.curvature.reserve(size_t(points));
        r.deviation.reserve(size_t(points));
        r.slopeError.reserve(size_t(points));
        const int every = std::max(1, spans / 32);
        ld squareIntegral = 0, previousX = 0, previousSquare = 0, previousSquareRate = 0;
        bool previousRateValid = false;
        for (int k = 0; k < spans; ++k) {
            if (k % 1024 == 0 && monitor.cancelled())
                throw Cancelled{};
            if (k % every == 0)
                monitor.report(0.85 + 0.15 * double(k) / spans);
            const Span s = spanOf(p, k);
            const SpanGuess& g = solver.guesses()[size_t(k)];
            const ld length = s.d + ld(p.excess[size_t(k)]);
            const bool acrossCentre = !p.centrePin && k == 0;
            const ld sStart =
                acrossCentre ? -length / 2 : r.pins[size_t(p.centrePin ? k : k - 1)].s;
            SpanCoefficients coef;
            coef.kA = solver.startCurvature(kappa, k);
            const ld kB = solver.endCurvature(kappa, k);
            coef.g = (kB - coef.kA) / s.d;
            coef.c = g.c;
            coef.invD = 1 / s.d;
            const ld chordAngle = std::atan(s.m);
            const ld cosA = 1 / s.root, sinA = s.m / s.root;
            auto addPoint = [&](ld sl, ld E, ld Y, ld phi, bool centre) {
                const ld X = sl - E;
                ProfilePoint pt;
                pt.s = centre ? 0 : sStart + sl;
                pt.x = centre ? 0 : s.xA + X * cosA - Y * sinA;
                pt.y = s.yA + X * sinA + Y * cosA;
                pt.angle = chordAngle + phi;
                const ld kappaSheet = coef.kA + coef.g * X + coef.c * Y;
                const Foot foot = footOnParabola(s, pt.x, X, Y);
                const ld error = phi - foot.angle;
                out.push_back(pt);
                r.curvature.push_back(double(kappaSheet));
                r.deviation.push_back(double(foot.distance));
                r.slopeError.push_back(double(error));
                // The mean square over x by the trapezoid rule with its end
                // correction, from the slope error's own rate of change.
                const ld u = foot.x / (2 * p.f);
                const ld ds = std::sqrt(1 + u * u);
                const ld kappaParabola = 1 / (2 * p.f * ds * ds * ds);
                const ld cosTheta = std::cos(pt.angle);
                const ld errorRate = (kappaSheet - kappaParabola * std::cos(error) /
                                                       (1 - kappaParabola * foot.distance)) /
                                     cosTheta;
                const ld square = error * error, squareRate = 2 * error * errorRate;
                if (out.size() > 1) {
                    const ld w = pt.x - previousX;
                    squareIntegral += w * (square + previousSquare) / 2;
                    if (std::fabs(cosTheta) > 1e-6L && previousRateValid)
                        squareIntegral -= w * w * (squareRate - previousSquareRate) / 12;
                }
                previousX = pt.x;
                previousSquare = square;
                previousSquareRate = squareRate;
                previousRateValid = std::fabs(cosTheta) > 1e-6L;
            };
            const int firstStep = acrossCentre ? g.steps / 2 : 0;
            const long long q = perStep[size_t(k)];
            const ld h = length / g.steps;
            SpanState st;
            st.phi = g.phiA;
            SpanState rate0, rate1;
            for (int i = 0; i < g.steps; ++i) {
                const SpanState start = st;
                rungeKuttaStep<false>(coef, i * h, h, st);
                if (i < firstStep)
                    continue;
                if (i == firstStep && (acrossCentre || k == 0))
                    addPoint(i * h, start.E, start.Y, start.phi, acrossCentre);
                spanRates<false>(coef, i * h, start, rate0);
                spanRates<false>(coef, (i + 1) * h, st, rate1);
                for (long long j = 1; j < q; ++j) {
                    const ld t = ld(j) / q;
                    const ld h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
                    const ld h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
                    auto hermite = [&](ld v0, ld d0, ld v1, ld d1) {
                        return h00 * v0 + h10 * h * d0 + h01 * v1 + h11 * h * d1;
                    };
                    addPoint(i * h + t * h, hermite(start.E, rate0.E, st.E, rate1.E),
                             hermite(start.Y, rate0.Y, st.Y, rate1.Y),
                             hermite(start.phi, rate0.phi, st.phi, rate1.phi), false);
                }
                addPoint((i + 1) * h, st.E, st.Y, st.phi, false);
            }
        }

        size_t worstDeviation = 0, worstSlope = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (std::fabs(r.deviation[i]) > std::fabs(r.deviation[worstDeviation]))
                worstDeviation = i;
            if (std::fabs(r.slopeError[i]) > std::fabs(r.slopeError[worstSlope]))
                worstSlope = i;
        }
        refineExtreme(out, r.deviation, worstDeviation, r.maxDeviation, r.maxDeviationX);
        refineExtreme(out, r.slopeError, worstSlope, r.maxSlopeErrorMrad, r.maxSlopeErrorX);
        r.maxSlopeErrorMrad *= 1000;
        const ld aperture = out.back().x;
        r.rmsSlopeErrorMrad = double(1000 * std::sqrt(std::max(ld(0), squareIntegral / aperture)));
        monitor.report(1.0);
        return r;
    } catch (const Cancelled&) {
        return stopped(Status::Cancelled,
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
    std::vector<BentSheetDeviationPoint> curve;
    if (pts.empty() || result.deviation.size() != pts.size())
        return curve;
    if (maxPoints < 2 || pts.size() <= size_t(maxPoints)) {
        curve.reserve(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            curve.push_back({double(pts[i].x), result.deviation[i]});
        return curve;
    }
    // The smallest and the largest of each stretch, in the order of x.
    const size_t buckets = size_t(maxPoints) / 2;
    const ld x0 = pts.front().x, width = pts.back().x - x0;
    curve.reserve(2 * buckets);
    size_t i = 0;
    for (size_t b = 0; b < buckets && i < pts.size(); ++b) {
        const ld end = b + 1 == buckets ? pts.back().x : x0 + width * ld(b + 1) / ld(buckets);
        size_t lo = i, hi = i;
        for (; i < pts.size() && (pts[i].x <= end || b + 1 == buckets); ++i) {
            if (result.deviation[i] < result.deviation[lo])
                lo = i;
            if (result.deviation[i] > result.deviation[hi])
                hi = i;
        }
        if (lo > hi)
            std::swap(lo, hi);
        curve.push_back({double(pts[lo].x), result.deviation[lo]});
        if (hi != lo)
            curve.push_back({double(pts[hi].x), result.deviation[hi]});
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
    ProfilePoint p;
    p.s = s;
    p.x = h00 * a.x + h10 * h * std::cos(a.angle) + h01 * b.x + h11 * h * std::cos(b.angle);
    p.y = h00 * a.y + h10 * h * std::sin(a.angle) + h01 * b.y + h11 * h * std::sin(b.angle);
    p.angle = a.angle + t * (b.angle - a.angle);
    return p;
}
