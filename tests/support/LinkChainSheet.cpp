/*
 * Builds the chain from the beams and the edge, one stretch per pair of neighbouring pins, starts
 * every link at the parabola's angle, then takes Newton steps on the Lagrangian. Each step factors
 * the tridiagonal bending Hessian once and solves it for the gradient and for each constraint row.
 * The few multipliers come from a small dense Schur system, and the links' angles are finally
 * summed into node positions.
 */
#include "LinkChainSheet.h"

#include "Parabola.h"

#include <algorithm>
#include <cmath>

namespace {

using ld = long double;

// x where S(x) = arc, by bisection: slow and sure.
ld xAtArc(ld f, ld arc)
{
    // Arc length from 0 to x is never less than x, so the point lies in [0, arc]; 200 halvings
    // shrink the bracket below long double precision.
    ld lo = 0, hi = arc;
    for (int i = 0; i < 200; ++i) {
        const ld mid = (lo + hi) / 2;
        (Parabola(f).arcLength(mid) < arc ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// A tridiagonal matrix factored by elimination with row exchanges, for
// many right-hand sides.
class Tridiagonal {
public:
    // sub[i] is row i + 1, column i; sup[i] is row i, column i + 1.
    Tridiagonal(std::vector<ld> sub, std::vector<ld> diag, std::vector<ld> sup)
        : sub_(std::move(sub)), diag_(std::move(diag)), sup_(std::move(sup)),
          sup2_(diag_.size(), 0), swapped_(diag_.size(), false), factor_(diag_.size(), 0)
    {
        const size_t n = diag_.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            // Partial pivoting per column: the larger of diag and sub becomes the pivot, and
            // factor_ keeps the multiplier that solve replays.
            if (std::fabs(diag_[i]) >= std::fabs(sub_[i])) {
                factor_[i] = sub_[i] / diag_[i];
                diag_[i + 1] -= factor_[i] * sup_[i];
            } else {
                // Rows i and i + 1 trade places; the new row i + 1 is the old row i minus factor
                // times the new row i, and the new row i's entry two columns right goes into
                // sup2_.
                swapped_[i] = true;
                factor_[i] = diag_[i] / sub_[i];
                diag_[i] = sub_[i];
                const ld below = diag_[i + 1];
                diag_[i + 1] = sup_[i] - factor_[i] * below;
                if (i + 2 < n) {
                    sup2_[i] = sup_[i + 1];
                    sup_[i + 1] = -factor_[i] * sup2_[i];
                }
                sup_[i] = below;
            }
        }
    }

    std::vector<ld> solve(std::vector<ld> b) const
    {
        const size_t n = diag_.size();
        // Forward pass: the same exchanges and multipliers as the factoring, in the same order,
        // applied to b.
        for (size_t i = 0; i + 1 < n; ++i) {
            if (swapped_[i])
                std::swap(b[i], b[i + 1]);
            b[i + 1] -= factor_[i] * b[i];
        }
        // Back substitution over an upper band of diagonal, sup_ and sup2_.
        for (size_t i = n; i-- > 0;) {
            ld v = b[i];
            if (i + 1 < n)
                v -= sup_[i] * b[i + 1];
            if (i + 2 < n)
                v -= sup2_[i] * b[i + 2];
            b[i] = v / diag_[i];
        }
        return b;
    }

private:
    std::vector<ld> sub_, diag_, sup_, sup2_;
    std::vector<bool> swapped_;
    std::vector<ld> factor_;
};

// Solves the dense system a x = b by Gaussian elimination with partial pivoting.
std::vector<ld> solveDense(std::vector<std::vector<ld>> a, std::vector<ld> b)
{
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // Rows are exchanged whole in a and b; both come in by value, so the caller's matrix stays
        // as it was.
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (size_t r = c + 1; r < n; ++r) {
            const ld m = a[r][c] / a[c][c];
            for (size_t k = c; k < n; ++k)
                a[r][k] -= m * a[c][k];
            b[r] -= m * b[c];
        }
    }
    std::vector<ld> x(n);
    for (size_t r = n; r-- > 0;) {
        ld v = b[r];
        for (size_t k = r + 1; k < n; ++k)
            v -= a[r][k] * x[k];
        x[r] = v / a[r][r];
    }
    return x;
}

// A stretch of links between two held points.
struct Stretch {
    size_t first = 0, count = 0; // its links
    ld dx = 0, dy = 0;           // what its links must add up to
    bool holdsY = true;          // false: from the centre line, whose height is free
};

} // namespace

LinkChainSheet SolveLinkChainSheet(double focalHeight, double sheetWidth,
                                   const std::vector<double>& beamX, int links, int refinement)
{
    const ld f = focalHeight;
    // Only one half of the strip is modelled, from the centre line to the edge.
    const ld half = ld(sheetWidth) / 2;
    LinkChainSheet out;
    const ld edge = xAtArc(f, half);
    out.edgeX = double(edge);
    std::vector<ld> pins(beamX.begin(), beamX.end());
    pins.push_back(edge);
    for (size_t i = 0; i < pins.size(); ++i)
        out.pinS.push_back(i + 1 == pins.size() ? half : Parabola(f).arcLength(pins[i]));
    auto y = [f](ld x) { return x * x / (4 * f); };

    // The stretches and their links, of equal length within a stretch.
    std::vector<Stretch> stretches;
    std::vector<ld> h;
    std::vector<ld> theta; // the start: the parabola's angle, linear in s within a stretch
    auto addStretch = [&](ld s0, ld s1, ld x0, ld x1, bool holdsY) {
        Stretch st;
        st.first = h.size();
        // Example: with links 100, a stretch a tenth of half long gets round(10) = 10 links (never
        // fewer than 4), and 20 with refinement 2; theta starts at each link's midpoint between
        // the end angles atan(x / 2f).
        st.count = size_t(std::max(4L, std::lround(double(links * (s1 - s0) / half)))) *
                   size_t(std::max(1, refinement));
        st.dx = x1 - x0;
        st.dy = y(x1) - y(x0);
        st.holdsY = holdsY;
        const ld a0 = std::atan(x0 / (2 * f)), a1 = std::atan(x1 / (2 * f));
        for (size_t j = 0; j < st.count; ++j) {
            h.push_back((s1 - s0) / st.count);
            theta.push_back(a0 + (a1 - a0) * (j + 0.5L) / st.count);
        }
        stretches.push_back(st);
    };
    // Only when no beam sits at 0: a stretch from the centre line that holds x alone, since its
    // starting height is free.
    if (pins.front() > 0)
        addStretch(0, out.pinS.front(), 0, pins.front(), false);
    for (size_t i = 0; i + 1 < pins.size(); ++i)
        addStretch(out.pinS[i], out.pinS[i + 1], pins[i], pins[i + 1], true);

    const size_t n = h.size();
    // The constraints: per stretch its x and, where held, its y.
    struct Constraint {
        size_t stretch;
        bool isY;
    };
    std::vector<Constraint> constraints;
    // Each stretch gives one x constraint and, when held, one y constraint, so m is one or two per
    // stretch.
    for (size_t k = 0; k < stretches.size(); ++k) {
        constraints.push_back({k, false});
        if (stretches[k].holdsY)
            constraints.push_back({k, true});
    }
    const size_t m = constraints.size();
    std::vector<ld> lambda(m, 0);
    // Weights of the bending terms between links j - 1 and j; the centre
    // term 2 theta0^2 / h0 is half of the symmetric strip's (2 theta0)^2 / h0.
    std::vector<ld> w(n + 1, 0);
    // w[0] and w[n] stay 0, so the gradient and diagonal formulas below need no special case at
    // the ends, and the edge link feels no bending beyond it.
    for (size_t j = 1; j < n; ++j)
        w[j] = 2 / (h[j - 1] + h[j]);
    const ld centre = 2 / h[0];

    for (int iteration = 1; iteration <= 60; ++iteration) {
        out.iterations = iteration;
        std::vector<ld> gradient(n), diag(n), sub(n, 0), sup(n, 0);
        // The energy is the sum of w_j (theta_j - theta_{j-1})^2 plus centre theta_0^2; this
        // builds its gradient and tridiagonal Hessian entry by entry.
        for (size_t j = 0; j < n; ++j) {
            ld g = 0;
            if (j > 0)
                g += 2 * w[j] * (theta[j] - theta[j - 1]);
            if (j + 1 < n)
                g -= 2 * w[j + 1] * (theta[j + 1] - theta[j]);
            if (j == 0)
                g += 2 * centre * theta[0];
            gradient[j] = g;
            diag[j] = 2 * w[j] + 2 * w[j + 1] + (j == 0 ? 2 * centre : 0);
            if (j + 1 < n) {
                sub[j] = -2 * w[j + 1];
                sup[j] = -2 * w[j + 1];
            }
        }
        // The constraints' values and their part of the Lagrangian.
        std::vector<ld> value(m, 0);
        // Subtracting lambda times each constraint adds minus lambda times its derivative to the
        // gradient. Its second derivative lands on the diagonal alone, because each constraint is
        // a sum of single-link terms, so the Hessian stays tridiagonal.
        for (size_t c = 0; c < m; ++c) {
            const Stretch& st = stretches[constraints[c].stretch];
            ld sum = 0;
            for (size_t j = st.first; j < st.first + st.count; ++j) {
                const ld cs = std::cos(theta[j]), sn = std::sin(theta[j]);
                if (constraints[c].isY) {
                    sum += h[j] * sn;
                    gradient[j] -= lambda[c] * h[j] * cs;
                    diag[j] += lambda[c] * h[j] * sn;
                } else {
                    sum += h[j] * cs;
                    gradient[j] -= lambda[c] * (-h[j] * sn);
                    diag[j] += lambda[c] * h[j] * cs;
                }
            }
            // value is the residual: the stretch's summed link projections minus what they must
            // add up to.
            value[c] = sum - (constraints[c].isY ? st.dy : st.dx);
        }
        // The constraints' gradients, each over its own stretch.
        auto row = [&](size_t c) {
            std::vector<ld> a(n, 0);
            const Stretch& st = stretches[constraints[c].stretch];
            for (size_t j = st.first; j < st.first + st.count; ++j)
                a[j] = constraints[c].isY ? h[j] * std::cos(theta[j]) : -h[j] * std::sin(theta[j]);
            return a;
        };
        // Newton on the optimality conditions: with u = H^-1 grad L and z_c = H^-1 a_c, the step
        // is -u + sum z_c dLambda_c, and requiring A times it to equal -value gives (A Z) dLambda
        // = -value + A u.
        const Tridiagonal hessian(sub, diag, sup);
        const std::vector<ld> u = hessian.solve(gradient);
        std::vector<std::vector<ld>> rows(m), z(m);
        for (size_t c = 0; c < m; ++c) {
            rows[c] = row(c);
            z[c] = hessian.solve(rows[c]);
        }
        std::vector<std::vector<ld>> schur(m, std::vector<ld>(m, 0));
        std::vector<ld> rhs(m);
        for (size_t c = 0; c < m; ++c) {
            const Stretch& st = stretches[constraints[c].stretch];
            ld au = 0;
            // Each row is zero outside its own stretch, so the dot products run over that stretch
            // alone.
            for (size_t j = st.first; j < st.first + st.count; ++j)
                au += rows[c][j] * u[j];
            rhs[c] = -value[c] + au;
            for (size_t d = 0; d < m; ++d) {
                ld sum = 0;
                for (size_t j = st.first; j < st.first + st.count; ++j)
                    sum += rows[c][j] * z[d][j];
                schur[c][d] = sum;
            }
        }
        const std::vector<ld> dLambda = solveDense(schur, rhs);
        ld largestStep = 0;
        for (size_t j = 0; j < n; ++j) {
            ld step = -u[j];
            for (size_t c = 0; c < m; ++c)
                step += z[c][j] * dLambda[c];
            theta[j] += step;
            largestStep = std::max(largestStep, std::fabs(step));
        }
        for (size_t c = 0; c < m; ++c)
            lambda[c] += dLambda[c];
        // largestValue is the residual measured before this step, so convergence needs the
        // constraints already met and a step that barely moves the angles.
        ld largestValue = 0;
        for (ld v : value)
            largestValue = std::max(largestValue, std::fabs(v));
        // A non-finite step ends the loop with converged still false; so does reaching 60
        // iterations.
        if (!std::isfinite(largestStep))
            break;
        if (largestStep < 1e-15L && largestValue < 1e-15L * half) {
            out.converged = true;
            break;
        }
    }

    // The nodes; without a centre beam the centre's height follows from the first beam.
    ld y0 = 0;
    // Without a centre beam, starting at y(pins.front()) minus the first stretch's rise lands that
    // stretch's end on the first beam; with a centre beam the chain starts at the vertex, height
    // 0.
    if (pins.front() > 0) {
        const Stretch& st = stretches.front();
        ld rise = 0;
        for (size_t j = st.first; j < st.first + st.count; ++j)
            rise += h[j] * std::sin(theta[j]);
        y0 = y(pins.front()) - rise;
    }
    out.s.push_back(0);
    out.x.push_back(0);
    out.y.push_back(y0);
    // n + 1 nodes, each the previous one plus a link of length h at angle theta.
    for (size_t j = 0; j < n; ++j) {
        out.s.push_back(out.s.back() + h[j]);
        out.x.push_back(out.x.back() + h[j] * std::cos(theta[j]));
        out.y.push_back(out.y.back() + h[j] * std::sin(theta[j]));
    }
    return out;
}
