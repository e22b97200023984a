#include "RayTrace.h"

#include "Parabola.h"
#include "WorkshopData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>

// The trace works in double: the Monte Carlo noise is many orders above its
// rounding, and the per-ray arithmetic must stay cheap.

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

// SplitMix64's output function.
inline std::uint64_t mix64(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Number `counter` of the SplitMix64 stream that starts at key: any ray's
// numbers without generating the ones before it.
inline std::uint64_t draw(std::uint64_t key, std::uint64_t counter)
{
    return mix64(key + (counter + 1) * kGolden);
}

// Acklam's rational approximation of the normal quantile, in its central
// region and in its tails, so that the trace can run the cheap central one
// on every ray and the tails' logarithm only where needed.
constexpr double kQuantileLow = 0.02425;

inline double quantileCentral(double p)
{
    constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                            1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                            6.680131188771972e+01, -1.328068155288572e+01};
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
}

// p below kQuantileLow or above 1 - kQuantileLow.
inline double quantileTail(double p)
{
    constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                            -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                            3.754408661907416e+00};
    auto tail = [&](double q) {
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
    };
    return p < kQuantileLow ? tail(std::sqrt(-2.0 * std::log(p)))
                            : -tail(std::sqrt(-2.0 * std::log1p(-p)));
}

// Where a ray coming down meets the sheet.
struct Hit {
    double x = 0, y = 0;   // the point
    double nx = 0, ny = 0; // normal used for the reflection (any length), towards the focal side
    double sx = 0, sy = 0; // normal of the sheet itself there (any length): a reflected
                           // ray must leave on its side, or it runs into the sheet
    int segment = 0;       // profile only: the segment holding the point
    bool found = false;
};

constexpr int kBatch = 64; // rays in a batch

// A yes or no of a batch's ray, as wide as a double, so that a loop over
// doubles sets it on several rays at once.
using Flag = std::int64_t;

// The hits of a batch, a row of numbers to each field, so that a stage's loop
// over the rays runs several of them to an instruction.
struct HitBatch {
    double x[kBatch], y[kBatch], nx[kBatch], ny[kBatch], sx[kBatch], sy[kBatch];
    int segment[kBatch];
    Flag found[kBatch];

    void store(int i, const Hit& h)
    {
        x[i] = h.x;
        y[i] = h.y;
        nx[i] = h.nx;
        ny[i] = h.ny;
        sx[i] = h.sx;
        sy[i] = h.sy;
        segment[i] = h.segment;
        found[i] = h.found;
    }

    Hit at(int i) const
    {
        return {x[i], y[i], nx[i], ny[i], sx[i], sy[i], segment[i], found[i] != 0};
    }
};

// A batch of rays on their way through the trace's stages. Each stage is a
// loop over all rays with one formula for all, which the compiler turns into
// instructions on several rays at once; the few rays the formula does not
// hold for are marked `odd` and redone one by one after the loop.
struct RayBatch {
    double x0[kBatch], u[kBatch], s[kBatch], c[kBatch], tau[kBatch], sd[kBatch], cd[kBatch];
    double prob[kBatch];
    HitBatch hits;
    double dIn[kBatch], dOut[kBatch];
    // The reflected direction and the distance along it to the closest
    // approach to the focal line.
    double ux[kBatch], uy[kBatch], tStar[kBatch];
    Flag odd[kBatch];
    Flag inside[kBatch]; // the closest approach plainly inside the trough
    // The reflected paths still to be checked against the sheet.
    int check[kBatch];
    int checks = 0;
    int outBucket[kBatch], inBucket[kBatch], bothMoved[kBatch];
};

class IdealSurface {
public:
    IdealSurface(double focalHeight, double halfWidth)
        : f_(focalHeight), inv4f_(0.25 / focalHeight), xe_(halfWidth),
          top_(halfWidth * halfWidth * 0.25 / focalHeight)
    {
    }

    double halfWidth() const { return xe_; }
    double top() const { return top_; }

    // The rays of a batch from (x0, top) along (s, -c): where each meets the
    // parabola, by the series for all, and again for the few it does not suit.
    [[gnu::always_inline]] void incomingBatch(RayBatch& b) const
    {
        for (int i = 0; i < kBatch; ++i) {
            const Meeting m = meeting(b.x0[i], b.s[i], b.c[i]);
            b.odd[i] = !(m.b > 0 && m.e < 1e-3);
            setPoint(b.hits, i, b.x0[i] + seriesT(m) * b.s[i]);
        }
        for (int i = 0; i < kBatch; ++i)
            if (b.odd[i]) [[unlikely]]
                setPoint(b.hits, i, b.x0[i] + otherT(meeting(b.x0[i], b.s[i], b.c[i])) * b.s[i]);
    }

    // What the reflections need, as plain numbers that a loop keeps at hand.
    struct Reflection {
        double inv4f, xe;

        // v / |n|^2 for the hit's normal n.
        double overNormSquared(double v, double nx, double ny) const
        {
            return v / (nx * nx + ny * ny);
        }

        // Whether the point lies inside the trough, above the curve within the
        // aperture, where a reflected path's closest approach meets no sheet
        // before it; false leaves it to sheetAgain.
        bool plainlyInside(double cx, double cy) const
        {
            return (std::abs(cx) <= xe) & (cy >= cx * cx * inv4f);
        }
    };
    template <class Fn> [[gnu::always_inline]] void withReflection(Fn fn) const
    {
        fn(Reflection{inv4f_, xe_});
    }

    // Where the reflected ray from h along (ux, uy) meets the sheet again,
    // when that comes before tStar (its closest approach to the focal line);
    // infinity otherwise. The trough's inside (above the curve, within the
    // aperture) is convex, so a closest approach inside it is reached first.
    double sheetAgain(const Hit& h, double ux, double uy, double tStar) const
    {
        if (Reflection{inv4f_, xe_}.plainlyInside(h.x + tStar * ux, h.y + tStar * uy))
            return kInfinity;
        if (ux == 0)
            return kInfinity;
        // The line's other meeting with the parabola; beyond the rim it is
        // no longer sheet.
        const double t = (4.0 * f_ * uy - 2.0 * h.x * ux) / (ux * ux);
        if (!(t > 0) || std::abs(h.x + t * ux) > xe_)
            return kInfinity;
        return t;
    }

private:
    // (x0 + t s)^2 = 4 f (top - t c): a t^2 + b t + k = 0 with k <= 0, so
    // t = t0 * 2 / (1 + sqrt(1 + e)) with t0 = -k / b and e = 4 a t0 / b.
    struct Meeting {
        double a, b, k, t0, e;
    };
    Meeting meeting(double x0, double s, double c) const
    {
        Meeting m;
        m.a = s * s;
        m.b = 2.0 * x0 * s + 4.0 * f_ * c;
        m.k = std::min(0.0, x0 * x0 - 4.0 * f_ * top_);
        const double q = 1.0 / m.b;
        m.t0 = -m.k * q;
        m.e = 4.0 * m.a * m.t0 * q;
        return m;
    }
    // The sun's angles keep e small, where a short series does without the
    // square root: for b > 0 and e < 1e-3.
    static double seriesT(const Meeting& m)
    {
        const double e = m.e;
        return m.t0 * (1.0 - e * (0.25 - e * (0.125 - e * (5.0 / 64 - e * (7.0 / 128)))));
    }
    static double otherT(const Meeting& m)
    {
        if (m.b > 0)
            return m.t0 * 2.0 / (1.0 + std::sqrt(1.0 + m.e));
        return m.a > 0 ? (std::sqrt(m.b * m.b - 4.0 * m.a * m.k) - m.b) / (2.0 * m.a) : 0.0;
    }

    // The hit i at x, within the aperture.
    void setPoint(HitBatch& h, int i, double x) const
    {
        const double hx = std::clamp(x, -xe_, xe_);
        h.x[i] = hx;
        h.y[i] = hx * hx * inv4f_;
        h.nx[i] = -2.0 * hx * inv4f_; // (-y', 1)
        h.ny[i] = 1.0;
        h.sx[i] = h.nx[i];
        h.sy[i] = 1.0;
        h.segment[i] = 0;
        h.found[i] = true;
    }

    double f_, inv4f_, xe_, top_;
};

class ProfileSurface {
public:
    // Builds the whole curve from the half profile; the empty text when it
    // can be traced with the tube of radius tubeRadius around (0, f).
    QString build(const SheetProfile& profile, double focalHeight, double tubeRadius);

    double halfWidth() const { return xe_; }
    double top() const { return top_; }

    // The rays from (x0, top) along (s, -c), tau = s / c, of a batch.
    [[gnu::always_inline]] void incomingBatch(RayBatch& b) const
    {
        if (convex_) {
            incomingConvexBatch(b);
            return;
        }
        for (int i = 0; i < kBatch; ++i) {
            Hit h;
            incomingGeneral(b.x0[i], b.s[i], b.c[i], h);
            b.hits.store(i, h);
        }
    }

    // As IdealSurface's: on the fast path, |n|^2 is within 1e-7 of 1, where
    // one Newton step from 1 gives 1 / |n|^2 to 1e-14; a closest approach
    // is plainly inside within the aperture and above the sheet's highest
    // point.
    struct ConvexReflection {
        double top, xe;

        double overNormSquared(double v, double nx, double ny) const
        {
            return v * (2.0 - (nx * nx + ny * ny));
        }
        bool plainlyInside(double cx, double cy) const
        {
            return (cy >= top) & (std::abs(cx) <= xe);
        }
    };
    // Any other sheet: every closest approach is checked.
    struct GeneralReflection {
        double overNormSquared(double v, double nx, double ny) const
        {
            return v / (nx * nx + ny * ny);
        }
        bool plainlyInside(double, double) const { return false; }
    };
    // Calls fn with the reflection of this sheet's path.
    template <class Fn> [[gnu::always_inline]] void withReflection(Fn fn) const
    {
        if (convex_)
            fn(ConvexReflection{top_, xe_});
        else
            fn(GeneralReflection{});
    }

    double sheetAgain(const Hit& h, double ux, double uy, double tStar) const
    {
        if (convex_)
            return sheetAgainConvex(h, ux, uy, tStar);
        int segment = 0;
        return firstCrossing(h.x, h.y, ux, uy, tolerance_, tStar, &segment);
    }

private:
    struct Node {
        int lo = 0, hi = 0; // segments lo .. hi - 1
        double ymin = 0, ymax = 0;
        int left = -1, right = -1;
    };

    // The fast path's copy of the half: the profile's polyline sampled at
    // evenly spaced x, so that the cell of any x is one multiplication away.
    struct Cell {
        double y;      // at the cell's start, k dx
        double slope;  // dy/dx across the cell
        double tx, ty; // the profile's tangent at the cell's start, interpolated
    };

    int cellOf(double ax) const
    {
        const int k = static_cast<int>(ax * invDx_);
        return k < 0 ? 0 : (k >= cells_ ? cells_ - 1 : k);
    }
    double halfY(double ax, int k) const
    {
        const Cell& c = cell_[size_t(k)];
        return c.y + (ax - k * dx_) * c.slope;
    }
    // Vertex j of the whole resampled curve, j = 0 .. 2 cells at -x_e .. x_e.
    double vertexX(int j) const { return (j - cells_) * dx_; }
    double vertexY(int j) const
    {
        const int k = std::abs(j - cells_);
        return k < cells_ ? cell_[size_t(k)].y : edgeY_;
    }

    struct FirstCells;
    [[gnu::always_inline]] void firstCells(const RayBatch& b, FirstCells& first) const;
    [[gnu::always_inline]] void incomingConvexBatch(RayBatch& b) const;
    void incomingConvex(double x0, double tau, double guess, Hit& h) const;
    void incomingGeneral(double x0, double s, double c, Hit& h) const;
    double sheetAgainConvex(const Hit& h, double ux, double uy, double tStar) const;
    double firstCrossing(double px, double py, double ux, double uy, double tmin, double tmax,
                         int* segment) const;
    int buildNode(int lo, int hi);
    static QString checkProfile(const std::vector<ProfilePoint>& half);
    void mirror(const std::vector<ProfilePoint>& half);
    bool curvesOneWay() const;
    void resample(size_t n);
    QString checkTube(double focalHeight, double tubeRadius, size_t n) const;

    // The whole curve as given, mirror image included: the general path.
    std::vector<double> x_, y_, tx_, ty_;
    int segments_ = 0;
    std::vector<Node> nodes_;
    // The resampled half: the fast path, for a sheet curving one way.
    std::vector<Cell> cell_;
    int cells_ = 0;
    double dx_ = 0, invDx_ = 0, edgeY_ = 0, edgeTx_ = 1, edgeTy_ = 0;

    double xe_ = 0, top_ = 0, tolerance_ = 0;
    bool convex_ = false;
};

QString ProfileSurface::build(const SheetProfile& profile, double focalHeight, double tubeRadius)
{
    const std::vector<ProfilePoint>& half = profile.half;
    const QString problem = checkProfile(half);
    if (!problem.isEmpty())
        return problem;
    const size_t n = half.size();
    mirror(half);
    segments_ = int(x_.size()) - 1;
    xe_ = x_.back();
    top_ = *std::max_element(y_.begin(), y_.end());
    tolerance_ = 1e-9 * std::max(xe_, std::abs(focalHeight));
    convex_ = curvesOneWay();
    nodes_.clear();
    cell_.clear();
    if (convex_) {
        resample(n);
    } else {
        nodes_.reserve(size_t(segments_ / 4 + 2));
        buildNode(0, segments_);
    }
    return checkTube(focalHeight, tubeRadius, n);
}

// The reason the half profile cannot be traced, empty when it can.
QString ProfileSurface::checkProfile(const std::vector<ProfilePoint>& half)
{
    if (half.size() < 2)
        return QStringLiteral("The sheet profile needs at least two points.");
    for (const ProfilePoint& p : half)
        if (!std::isfinite(static_cast<double>(p.x)) || !std::isfinite(static_cast<double>(p.y)) ||
            !std::isfinite(static_cast<double>(p.angle)))
            return QStringLiteral("The sheet profile holds a number that is not finite.");
    if (std::abs(static_cast<double>(half.front().x)) > 1e-12)
        return QStringLiteral("The sheet profile must start on the centre line (x = 0).");
    for (size_t i = 1; i < half.size(); ++i)
        if (!(half[i].x > half[i - 1].x))
            return QStringLiteral("The sheet profile's x must rise from point to point.");
    for (const ProfilePoint& p : half)
        if (!(std::abs(static_cast<double>(p.angle)) < 0.5 * kPi))
            return QStringLiteral("The sheet profile's tangent angles must stay below 90°.");
    return QString();
}

// The whole curve from -x_e to x_e: the mirror image, then the half.
void ProfileSurface::mirror(const std::vector<ProfilePoint>& half)
{
    const size_t n = half.size();
    x_.clear();
    y_.clear();
    tx_.clear();
    ty_.clear();
    for (size_t k = 0; k < 2 * n - 1; ++k) {
        const bool mirrored = k < n - 1;
        const ProfilePoint& p = half[mirrored ? n - 1 - k : k - (n - 1)];
        const double sign = mirrored ? -1.0 : 1.0;
        const double angle = sign * static_cast<double>(p.angle);
        x_.push_back(k == n - 1 ? 0.0 : sign * static_cast<double>(p.x));
        y_.push_back(static_cast<double>(p.y));
        tx_.push_back(std::cos(angle));
        ty_.push_back(std::sin(angle));
    }
}

// Curving one way with no near-vertical part: then every ray coming down
// crosses the curve once, in order of x, and the fast searches hold.
bool ProfileSurface::curvesOneWay() const
{
    const double steepest = 1.0 / std::tan(0.05); // 0.05 rad beyond the largest sun angle
    bool oneWay = true;
    double previousSlope = -kInfinity;
    for (int i = 0; i < segments_; ++i) {
        const double slope =
            (y_[size_t(i) + 1] - y_[size_t(i)]) / (x_[size_t(i) + 1] - x_[size_t(i)]);
        if (!(std::abs(slope) < steepest))
            oneWay = false;
        if (slope < previousSlope - 1e-9 * (1.0 + std::abs(slope)))
            oneWay = false;
        previousSlope = slope;
    }
    return oneWay;
}

// The fast path's cells over the half, whose n points are x_[n - 1 ..].
void ProfileSurface::resample(size_t n)
{
    // Two cells to each given point, at least 4096 and at most 16384 (half a
    // megabyte): the polyline moves by less than a cell's width times the
    // turn of the profile at a point, the cells' chords off a curve of
    // curvature k by k dx^2 / 8 (3 nm for the start design).
    cells_ = static_cast<int>(std::clamp<size_t>(2 * (n - 1), 4096, 16384));
    dx_ = xe_ / cells_;
    invDx_ = cells_ / xe_;
    cell_.resize(size_t(cells_));
    size_t i = n - 1;
    auto at = [&](double x, double* y, double* tx, double* ty) {
        while (i + 2 < x_.size() && x_[i + 1] <= x)
            ++i;
        const double t = std::clamp((x - x_[i]) / (x_[i + 1] - x_[i]), 0.0, 1.0);
        *y = y_[i] + t * (y_[i + 1] - y_[i]);
        *tx = tx_[i] + t * (tx_[i + 1] - tx_[i]);
        *ty = ty_[i] + t * (ty_[i + 1] - ty_[i]);
    };
    for (int k = 0; k < cells_; ++k) {
        Cell& c = cell_[size_t(k)];
        at(k * dx_, &c.y, &c.tx, &c.ty);
        // Of unit length, so that the square of a tangent interpolated
        // within a cell falls short of 1 by at most a quarter of the
        // cell's turn squared (below 1e-7 with 4096 cells or more): the
        // reflection then needs no division.
        const double length = std::hypot(c.tx, c.ty);
        c.tx /= length;
        c.ty /= length;
    }
    edgeY_ = y_.back();
    edgeTx_ = tx_.back();
    edgeTy_ = ty_.back();
    for (int k = 0; k < cells_; ++k) {
        const double next = k + 1 < cells_ ? cell_[size_t(k) + 1].y : edgeY_;
        cell_[size_t(k)].slope = (next - cell_[size_t(k)].y) * invDx_;
    }
    // The edge after the last cell, so that every cell has a next one's tangent.
    cell_.push_back({edgeY_, 0.0, edgeTx_, edgeTy_});
}

// The tube must stand clear of the sheet, above its centre: the reason
// when it does not, empty when it does.
QString ProfileSurface::checkTube(double focalHeight, double tubeRadius, size_t n) const
{
    if (!(focalHeight > y_[size_t(n) - 1]))
        return QStringLiteral("The focal line must lie above the sheet's centre.");
    double nearest = kInfinity;
    for (int j = 0; j < segments_; ++j) {
        const double ex = x_[size_t(j) + 1] - x_[size_t(j)];
        const double ey = y_[size_t(j) + 1] - y_[size_t(j)];
        const double wx = -x_[size_t(j)];
        const double wy = focalHeight - y_[size_t(j)];
        const double along = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(wx - along * ex, wy - along * ey));
    }
    if (!(tubeRadius < nearest))
        return QStringLiteral("The tube is too large: it would touch the sheet.");
    return QString();
}

int ProfileSurface::buildNode(int lo, int hi)
{
    const int index = int(nodes_.size());
    nodes_.push_back(Node{});
    Node node;
    node.lo = lo;
    node.hi = hi;
    const auto first = y_.begin() + lo;
    const auto last = y_.begin() + hi + 1;
    node.ymin = *std::min_element(first, last);
    node.ymax = *std::max_element(first, last);
    if (hi - lo > 8) {
        const int mid = lo + (hi - lo) / 2;
        node.left = buildNode(lo, mid);
        node.right = buildNode(mid, hi);
    }
    nodes_[size_t(index)] = node;
    return index;
}

// Each ray's first guess of its cell (where it would meet the sheet's height
// at x0), the side of the centre line that lies on, and the cell's numbers.
struct ProfileSurface::FirstCells {
    double guess[kBatch], side[kBatch];
    int k[kBatch];
    double y[kBatch], slope[kBatch], tx[kBatch], ty[kBatch], nextTx[kBatch], nextTy[kBatch];
};

inline void ProfileSurface::firstCells(const RayBatch& b, FirstCells& first) const
{
    for (int i = 0; i < kBatch; ++i) {
        const double ax0 = std::abs(b.x0[i]);
        const double guess = b.x0[i] + (top_ - halfY(ax0, cellOf(ax0))) * b.tau[i];
        first.guess[i] = guess;
        first.side[i] = guess < 0 ? -1.0 : 1.0;
        first.k[i] = cellOf(std::abs(guess));
    }
    for (int i = 0; i < kBatch; ++i) {
        const Cell& cell = cell_[size_t(first.k[i])];
        const Cell& next = cell_[size_t(first.k[i]) + 1];
        first.y[i] = cell.y;
        first.slope[i] = cell.slope;
        first.tx[i] = cell.tx;
        first.ty[i] = cell.ty;
        first.nextTx[i] = next.tx;
        first.nextTy[i] = next.ty;
    }
}

// incomingConvex for a batch: each ray in the cell of its first guess, and
// those whose meeting lies outside it redone by incomingConvex itself.
inline void ProfileSurface::incomingConvexBatch(RayBatch& b) const
{
    FirstCells first;
    firstCells(b, first);
    HitBatch& h = b.hits;
    const double xe = xe_; // read once, so that no read waits on a condition
    for (int i = 0; i < kBatch; ++i) {
        const int k = first.k[i];
        const double side = first.side[i], slope = first.slope[i], tau = b.tau[i];
        const double xk = k * dx_;
        double X = (b.x0[i] + (top_ - first.y[i] + slope * xk) * tau) / (side + slope * tau);
        const bool last = !(k + 1 < cells_);
        b.odd[i] = (X < xk) | ((X > xk + dx_) & !last);
        const double hi = last ? xe : xk + dx_;
        X = X < xk ? xk : X; // std::clamp(X, xk, hi), as values
        X = hi < X ? hi : X;
        const double t = (X - xk) * invDx_;
        const double ty = first.ty[i] + t * (first.nextTy[i] - first.ty[i]);
        h.x[i] = side * X;
        h.y[i] = first.y[i] + (X - xk) * slope;
        h.nx[i] = -side * ty; // the tangent is (tx, side ty) on that side
        h.ny[i] = first.tx[i] + t * (first.nextTx[i] - first.tx[i]);
        h.sx[i] = -side * slope;
        h.sy[i] = 1.0;
        h.segment[i] = side > 0 ? cells_ + k : cells_ - 1 - k;
        h.found[i] = true;
    }
    for (int i = 0; i < kBatch; ++i) {
        if (b.odd[i]) [[unlikely]] {
            Hit hit;
            incomingConvex(b.x0[i], b.tau[i], first.guess[i], hit);
            h.store(i, hit);
        }
    }
}

void ProfileSurface::incomingConvex(double x0, double tau, double guess, Hit& h) const
{
    // On the side `side` of the centre line, the cell k's chord is
    // y = y_k + slope_k (X - X_k) at x = side X, and the ray is
    // x = x0 + (top - y) tan th: they meet at the X below. The ray's first
    // guess of the cell (where it would meet the sheet's height at x0) is
    // nearly always right; otherwise it moves over.
    double side = guess < 0 ? -1.0 : 1.0;
    int k = cellOf(std::abs(guess));
    double X = 0;
    for (int moves = 0;; ++moves) {
        const Cell& cell = cell_[size_t(k)];
        const double xk = k * dx_;
        X = (x0 + (top_ - cell.y + cell.slope * xk) * tau) / (side + cell.slope * tau);
        if (moves >= 64)
            break;
        if (X < xk) {
            if (k > 0)
                --k;
            else if (X < 0 && moves < 63)
                side = -side; // over the centre line
            else
                break;
        } else if (X > xk + dx_ && k + 1 < cells_) {
            ++k;
        } else {
            break;
        }
    }
    const Cell& cell = cell_[size_t(k)];
    const double xk = k * dx_;
    X = std::clamp(X, xk, k + 1 < cells_ ? xk + dx_ : xe_);
    const double t = (X - xk) * invDx_;
    const double nextTx = k + 1 < cells_ ? cell_[size_t(k) + 1].tx : edgeTx_;
    const double nextTy = k + 1 < cells_ ? cell_[size_t(k) + 1].ty : edgeTy_;
    const double tx = cell.tx + t * (nextTx - cell.tx);
    const double ty = cell.ty + t * (nextTy - cell.ty);
    h.x = side * X;
    h.y = cell.y + (X - xk) * cell.slope;
    h.nx = -side * ty; // the tangent is (tx, side ty) on that side
    h.ny = tx;
    h.sx = -side * cell.slope;
    h.sy = 1.0;
    h.segment = side > 0 ? cells_ + k : cells_ - 1 - k;
    h.found = true;
}

double ProfileSurface::sheetAgainConvex(const Hit& h, double ux, double uy, double tStar) const
{
    const double cx = h.x + tStar * ux;
    const double cy = h.y + tStar * uy;
    const double acx = std::abs(cx);
    if (acx <= xe_ && cy >= halfY(acx, cellOf(acx)))
        return kInfinity;
    if (ux == 0)
        return kInfinity;
    // Ahead of the ray, the points of a convex curve lie first below it, then
    // (if it meets the sheet again) above it: one change, found by halving.
    const double sign = ux > 0 ? 1.0 : -1.0;
    auto above = [&](int j) {
        return sign * (ux * (h.y - vertexY(j)) + uy * (vertexX(j) - h.x)) < 0;
    };
    const int last = 2 * cells_;
    int segment;
    if (ux > 0) {
        int lo = h.segment + 1, hi = last;
        if (!above(hi))
            return kInfinity;
        if (above(lo))
            hi = lo;
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (above(mid) ? hi : lo) = mid;
        }
        segment = hi - 1;
    } else {
        int lo = 0, hi = h.segment;
        if (!above(lo))
            return kInfinity;
        if (above(hi))
            lo = hi;
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (above(mid) ? lo : hi) = mid;
        }
        segment = lo;
    }
    const double ax = vertexX(segment), ay = vertexY(segment);
    const double ex = vertexX(segment + 1) - ax;
    const double ey = vertexY(segment + 1) - ay;
    const double wx = ax - h.x, wy = ay - h.y;
    const double den = ux * ey - uy * ex;
    const double t = den != 0 ? (wx * ey - wy * ex) / den : wx * ux + wy * uy;
    return std::max(t, 0.0);
}

void ProfileSurface::incomingGeneral(double x0, double s, double c, Hit& h) const
{
    int j = 0;
    const double t = firstCrossing(x0, top_, s, -c, -tolerance_, kInfinity, &j);
    if (!(t < kInfinity)) {
        h.found = false;
        return;
    }
    const size_t a = size_t(j), b = size_t(j) + 1;
    const double lambda = std::clamp((x0 + t * s - x_[a]) / (x_[b] - x_[a]), 0.0, 1.0);
    h.x = x_[a] + lambda * (x_[b] - x_[a]);
    h.y = y_[a] + lambda * (y_[b] - y_[a]);
    h.nx = -(ty_[a] + lambda * (ty_[b] - ty_[a]));
    h.ny = tx_[a] + lambda * (tx_[b] - tx_[a]);
    h.sx = -(y_[b] - y_[a]);
    h.sy = x_[b] - x_[a];
    h.segment = j;
    h.found = true;
}

// The first t in (tmin, tmax) where p + t u crosses the polyline, or
// infinity: a walk down the tree of segment ranges, nearer ranges first,
// skipping any range whose height span the ray does not reach.
double ProfileSurface::firstCrossing(double px, double py, double ux, double uy, double tmin,
                                     double tmax, int* segment) const
{
    double best = tmax;
    bool found = false;
    const double invUx = ux != 0 ? 1.0 / ux : 0.0;
    std::array<int, 128> stack{};
    int top = 0;
    stack[size_t(top++)] = 0;
    while (top > 0) {
        const Node& node = nodes_[size_t(stack[size_t(--top)])];
        double ta = tmin, tb = best;
        const double xlo = x_[size_t(node.lo)], xhi = x_[size_t(node.hi)];
        if (ux != 0) {
            double t1 = (xlo - px) * invUx, t2 = (xhi - px) * invUx;
            if (t1 > t2)
                std::swap(t1, t2);
            ta = std::max(ta, t1);
            tb = std::min(tb, t2);
        } else if (px < xlo || px > xhi) {
            continue;
        }
        if (ta > tb)
            continue;
        const double ya = uy == 0 ? py : py + ta * uy;
        const double yb = uy == 0 ? py : py + tb * uy;
        if (std::max(ya, yb) < node.ymin || std::min(ya, yb) > node.ymax)
            continue;
        if (node.left < 0) {
            for (int j = node.lo; j < node.hi; ++j) {
                const double ex = x_[size_t(j) + 1] - x_[size_t(j)];
                const double ey = y_[size_t(j) + 1] - y_[size_t(j)];
                const double den = ux * ey - uy * ex;
                if (den == 0)
                    continue;
                const double wx = x_[size_t(j)] - px;
                const double wy = y_[size_t(j)] - py;
                const double t = (wx * ey - wy * ex) / den;
                const double lambda = (wx * uy - wy * ux) / den;
                if (lambda >= 0 && lambda <= 1 && t > tmin && t < best) {
                    best = t;
                    *segment = j;
                    found = true;
                }
            }
            continue;
        }
        // The nearer child is popped first.
        const bool rightward = ux >= 0;
        stack[size_t(top++)] = rightward ? node.right : node.left;
        stack[size_t(top++)] = rightward ? node.left : node.right;
    }
    return found ? best : kInfinity;
}

// Distances binned by their float bits: 2^Bits buckets to each power of two
// from 2^-30 m to 2^12 m, one bucket below and one above (infinity too).
// Counts are whole numbers, so histograms filled by any threads in any order
// add up to the same numbers.
template <int Bits> struct Histogram {
    static constexpr int kLowestExponent = 127 - 30; // the float exponent field of 2^-30
    static constexpr int kPowers = 42;
    static constexpr int kRegular = kPowers << Bits;
    static constexpr int kBuckets = kRegular + 2;

    std::vector<std::uint32_t> count = std::vector<std::uint32_t>(size_t(kBuckets), 0u);
    std::vector<std::uint32_t> below; // below[b]: the distances in buckets before b

    static int bucketOf(float value)
    {
        // For a float of at least zero, the exponent and the top mantissa
        // bits in a row are the bucket, counted from 2^-30.
        const int top = static_cast<int>(std::bit_cast<std::uint32_t>(value) >> (23 - Bits));
        return std::clamp(top - (kLowestExponent << Bits) + 1, 0, kBuckets - 1);
    }

    // The lower edge of bucket b, metres.
    static double edge(int b)
    {
        if (b <= 0)
            return 0.0;
        if (b >= kBuckets)
            return kInfinity;
        const int i = b - 1;
        const std::uint32_t bits =
            (static_cast<std::uint32_t>(kLowestExponent + (i >> Bits)) << 23) |
            (static_cast<std::uint32_t>(i & ((1 << Bits) - 1)) << (23 - Bits));
        return static_cast<double>(std::bit_cast<float>(bits));
    }

    void addTo(int bucket) { ++count[size_t(bucket)]; }

    // Sums the buckets up for upTo.
    void finish()
    {
        below.resize(count.size() + 1);
        below[0] = 0;
        for (size_t i = 0; i < count.size(); ++i)
            below[i + 1] = below[i] + count[i];
    }

    // How many distances are at most r, taken as spread evenly within each
    // bucket. After finish.
    double upTo(double r) const
    {
        const int b = bucketOf(static_cast<float>(r));
        const double lo = edge(b), hi = edge(b + 1);
        const double frac = std::isfinite(hi) ? std::clamp((r - lo) / (hi - lo), 0.0, 1.0) : 0.0;
        return static_cast<double>(below[size_t(b)]) + frac * count[size_t(b)];
    }

    void addAll(const Histogram& other)
    {
        for (size_t i = 0; i < count.size(); ++i)
            count[i] += other.count[i];
    }
};

constexpr int kOutBits = 10; // buckets 0.07 % wide: the diameters' resolution
constexpr int kInBits = 8;   // the tube's own shadow, a small correction, to 0.3 %

using OutHistogram = Histogram<kOutBits>;
using InHistogram = Histogram<kInBits>;

// Per thread: the reflected paths' distances, the ways down's, and the
// larger of the two (a ray the tube both shades and would catch).
struct Distances {
    OutHistogram out;
    InHistogram in;
    // The larger distance falls in the way down's bucket for nearly every
    // ray, so while rays are binned `both` holds only how it differs from
    // `in`, counted modulo 2^32, and finish adds `in` to it.
    InHistogram both;

    // A ray whose larger distance lies in bucket to, its way down's in from.
    void moveBoth(int from, int to)
    {
        --both.count[size_t(from)];
        ++both.count[size_t(to)];
    }

    void addAll(const Distances& d)
    {
        out.addAll(d.out);
        in.addAll(d.in);
        both.addAll(d.both);
    }

    // Once, after the last addAll.
    void finish()
    {
        for (size_t i = 0; i < both.count.size(); ++i)
            both.count[i] += in.count[i];
        out.finish();
        in.finish();
        both.finish();
    }

    void clear()
    {
        std::fill(out.count.begin(), out.count.end(), 0u);
        std::fill(in.count.begin(), in.count.end(), 0u);
        std::fill(both.count.begin(), both.count.end(), 0u);
    }
};

// Histograms kept between traces: fresh ones would be zeroed pages from the
// system for every trace, which costs the spacing advisor's quick traces
// more than their rays.
class DistancesPool {
public:
    std::vector<std::unique_ptr<Distances>> take(int count)
    {
        std::vector<std::unique_ptr<Distances>> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (int(taken.size()) < count && !free_.empty()) {
                taken.push_back(std::move(free_.back()));
                free_.pop_back();
            }
        }
        for (auto& d : taken)
            d->clear();
        while (int(taken.size()) < count)
            taken.push_back(std::make_unique<Distances>());
        return taken;
    }

    void give(std::vector<std::unique_ptr<Distances>>& used)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& d : used)
            if (free_.size() < 64)
                free_.push_back(std::move(d));
        used.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Distances>> free_;
};

DistancesPool& distancesPool()
{
    static DistancesPool pool;
    return pool;
}

// The intercept of each tube radius with its own shadow.
class InterceptCurve {
public:
    // d must be finished.
    InterceptCurve(const Distances& d, long long rays) : d_(d), rays_(rays) {}

    double at(double radius) const
    {
        const double unshaded = static_cast<double>(rays_) - d_.in.upTo(radius);
        const double caught = d_.out.upTo(radius) - d_.both.upTo(radius);
        return unshaded > 0 ? std::clamp(caught / unshaded, 0.0, 1.0) : 0.0;
    }

    // The smallest radius whose intercept reaches share: the first bucket of
    // reflected distances whose end reaches it, then halving within it. The
    // intercept rises only where reflected distances lie, so empty buckets
    // are passed over.
    double radiusFor(double share) const
    {
        using H = Histogram<kOutBits>;
        for (int b = 0; b + 1 < H::kBuckets; ++b) {
            if (d_.out.count[size_t(b)] == 0)
                continue;
            double lo = H::edge(b), hi = H::edge(b + 1);
            if (at(hi) < share)
                continue;
            for (int i = 0; i < 60 && hi - lo > 1e-7 * hi; ++i) {
                const double mid = 0.5 * (lo + hi);
                (at(mid) >= share ? hi : lo) = mid;
            }
            return hi;
        }
        return kInfinity;
    }

private:
    const Distances& d_;
    long long rays_;
};

struct TraceSetup {
    double focalHeight = 0;
    double sigma = 0; // radians
    float tubeRadius = 0;
    std::uint64_t key = 0;
    const SunAngleSampler* sun = nullptr;
    // When set: each ray's distances, by its number.
    double* rayIn = nullptr;
    double* rayOut = nullptr;
};

struct BlockCounts {
    long long shaded = 0;
    long long caught = 0;
};

// Where the rays firstRay .. start across the aperture, and the sun's u of
// each: x0 = xe (2 u - 1) and the sun's u, each the middle of one of 2^32
// even steps.
[[gnu::always_inline]] inline void drawStarts(const TraceSetup& setup, double xe,
                                              long long firstRay, RayBatch& b)
{
    const double xScale = xe * 0x1p-31, xOffset = xe * (0x1p-32 - 1.0);
    for (int i = 0; i < kBatch; ++i) {
        const std::uint64_t bits = draw(setup.key, 2 * static_cast<std::uint64_t>(firstRay + i));
        b.x0[i] = static_cast<double>(bits >> 32) * xScale + xOffset;
        b.u[i] = static_cast<double>(bits & 0xffffffffu) * 0x1p-32 + 0x1p-33;
    }
}

// The sun's angle of each ray, then its sine, cosine and tangent.
[[gnu::always_inline]] inline void sunAngles(const SunAngleSampler& sun, RayBatch& b)
{
    for (int i = 0; i < kBatch; ++i)
        b.tau[i] = sun.angle(b.u[i]);
    for (int i = 0; i < kBatch; ++i) {
        // Sun angles stay below 0.044 rad, where these series are exact to 1e-13.
        const double th = b.tau[i];
        const double th2 = th * th;
        b.s[i] = th + th * th2 * (-1.0 / 6 + th2 * (1.0 / 120));
        b.c[i] = 1.0 + th2 * (-0.5 + th2 * (1.0 / 24 - th2 * (1.0 / 720)));
        b.tau[i] = th + th * th2 * (1.0 / 3 + th2 * (2.0 / 15 + th2 * (17.0 / 315)));
    }
}

// The normal deviate of each ray's optical error: the central formula for
// every ray, the tails' (one ray in twenty) redone.
[[gnu::always_inline]] inline void opticalDeviates(const TraceSetup& setup, long long firstRay,
                                                   RayBatch& b)
{
    for (int i = 0; i < kBatch; ++i) {
        const std::uint64_t bits =
            draw(setup.key, 2 * static_cast<std::uint64_t>(firstRay + i) + 1);
        b.prob[i] = (static_cast<double>(bits >> 11) + 0.5) * 0x1p-53;
    }
    for (int i = 0; i < kBatch; ++i) {
        const double p = b.prob[i];
        b.sd[i] = quantileCentral(p);
        b.odd[i] = p < kQuantileLow || p > 1.0 - kQuantileLow;
    }
    for (int i = 0; i < kBatch; ++i)
        if (b.odd[i])
            b.sd[i] = quantileTail(b.prob[i]);
}

// The sine and cosine of each ray's optical error: by their series below
// 0.05 rad, the rare larger error redone.
[[gnu::always_inline]] inline void opticalErrors(const TraceSetup& setup, long long firstRay,
                                                 RayBatch& b)
{
    opticalDeviates(setup, firstRay, b);
    for (int i = 0; i < kBatch; ++i) {
        const double delta = setup.sigma * b.sd[i];
        const double d2 = delta * delta;
        b.odd[i] = !(std::abs(delta) < 0.05);
        b.prob[i] = delta;
        b.sd[i] =
            delta * (1.0 - d2 * (1.0 / 6) * (1.0 - d2 * (1.0 / 20) * (1.0 - d2 * (1.0 / 42))));
        b.cd[i] =
            1.0 -
            d2 * 0.5 * (1.0 - d2 * (1.0 / 12) * (1.0 - d2 * (1.0 / 30) * (1.0 - d2 * (1.0 / 56))));
    }
    for (int i = 0; i < kBatch; ++i) {
        if (b.odd[i]) [[unlikely]] {
            b.sd[i] = std::sin(b.prob[i]);
            b.cd[i] = std::cos(b.prob[i]);
        }
    }
}

// Ray i's reflection in full, for the few rays the common formula of
// reflect does not hold for: no hit, a hit above the focal line, a path into
// the sheet at once or away from the focal line.
void reflectOne(double f, RayBatch& b, int i)
{
    const HitBatch& h = b.hits;
    if (!h.found[i]) {
        b.dIn[i] = b.dOut[i] = kInfinity;
        return;
    }
    const double wx = -h.x[i], wy = f - h.y[i];
    const double back = -b.s[i] * wx + b.c[i] * wy;
    b.dIn[i] = back > 0 ? std::abs(-b.s[i] * wy - b.c[i] * wx) : std::hypot(wx, wy);
    if (b.ux[i] * h.sx[i] + b.uy[i] * h.sy[i] > 0 && b.tStar[i] > 0) {
        b.check[b.checks] = i;
        b.checks += !b.inside[i];
    } else {
        b.dOut[i] = std::hypot(wx, wy);
    }
}

// The reflected paths of the rays that hit the sheet, at focal height f, by
// the formula that holds for nearly all, with what the sheet's reflection
// says of the closest approaches plainly inside the trough.
template <class Reflection>
[[gnu::always_inline]] inline void reflectAll(const Reflection& reflection, double f, RayBatch& b)
{
    const HitBatch& h = b.hits;
    for (int i = 0; i < kBatch; ++i) {
        const double wx = -h.x[i], wy = f - h.y[i]; // from the hit to the focal line
        // Back up the way down, towards the sun: direction (-s, c).
        const double back = -b.s[i] * wx + b.c[i] * wy;
        b.dIn[i] = std::abs(-b.s[i] * wy - b.c[i] * wx);
        // The mirror image of (s, -c) in the normal's line, turned by the optical error.
        const double dn = reflection.overNormSquared(2.0 * (b.s[i] * h.nx[i] - b.c[i] * h.ny[i]),
                                                     h.nx[i], h.ny[i]);
        const double rx = b.s[i] - dn * h.nx[i];
        const double ry = -b.c[i] - dn * h.ny[i];
        const double ux = rx * b.cd[i] - ry * b.sd[i];
        const double uy = rx * b.sd[i] + ry * b.cd[i];
        const double tStar = wx * ux + wy * uy;
        b.ux[i] = ux;
        b.uy[i] = uy;
        b.tStar[i] = tStar;
        b.dOut[i] = std::abs(ux * wy - uy * wx);
        b.inside[i] = reflection.plainlyInside(h.x[i] + tStar * ux, h.y[i] + tStar * uy);
        const bool towardsTube = (ux * h.sx[i] + uy * h.sy[i] > 0) & (tStar > 0);
        b.odd[i] = !(h.found[i] & (back > 0) & towardsTube);
    }
}

// The reflected paths of the rays that hit the sheet; those whose closest
// approach to the focal line is not plainly inside the trough are left to be
// checked against the sheet in a stage of their own, which is where the
// look-ups are.
template <class Surface>
[[gnu::always_inline]] inline void reflect(const Surface& surface, double f, RayBatch& b)
{
    surface.withReflection([&](const auto& reflection)
                               __attribute__((always_inline)) { reflectAll(reflection, f, b); });
    b.checks = 0;
    for (int i = 0; i < kBatch; ++i) {
        if (b.odd[i]) [[unlikely]] {
            reflectOne(f, b, i);
        } else {
            b.check[b.checks] = i;
            b.checks += !b.inside[i];
        }
    }
}

// The checked paths that meet the sheet again end there.
template <class Surface>
[[gnu::always_inline]] inline void meetSheetAgain(const Surface& surface, double f, RayBatch& b)
{
    for (int j = 0; j < b.checks; ++j) {
        const int i = b.check[j];
        const Hit h = b.hits.at(i);
        const double tAgain = surface.sheetAgain(h, b.ux[i], b.uy[i], b.tStar[i]);
        if (tAgain < b.tStar[i])
            b.dOut[i] = std::hypot(h.x + tAgain * b.ux[i], h.y + tAgain * b.uy[i] - f);
    }
}

// Bins each ray's distances and counts the shaded and the caught. The
// buckets first, for all rays at once, then the counts.
[[gnu::always_inline]] inline void bin(const TraceSetup& setup, long long first, RayBatch& b,
                                       Distances& distances, BlockCounts& counts)
{
    if (setup.rayIn) [[unlikely]] {
        std::copy(b.dIn, b.dIn + kBatch, setup.rayIn + first);
        std::copy(b.dOut, b.dOut + kBatch, setup.rayOut + first);
    }
    int shaded = 0, caught = 0;
    for (int i = 0; i < kBatch; ++i) {
        const float in = static_cast<float>(b.dIn[i]);
        const float out = static_cast<float>(b.dOut[i]);
        b.outBucket[i] = OutHistogram::bucketOf(out);
        const int inBucket = InHistogram::bucketOf(in);
        const int bothBucket = InHistogram::bucketOf(std::max(in, out));
        b.inBucket[i] = inBucket;
        b.bothMoved[i] = bothBucket != inBucket ? bothBucket : -1;
        const bool isShaded = in <= setup.tubeRadius;
        shaded += isShaded;
        caught += !isShaded && out <= setup.tubeRadius;
    }
    for (int i = 0; i < kBatch; ++i) {
        distances.out.addTo(b.outBucket[i]);
        distances.in.addTo(b.inBucket[i]);
    }
    for (int i = 0; i < kBatch; ++i)
        if (b.bothMoved[i] >= 0) [[unlikely]]
            distances.moveBoth(b.inBucket[i], b.bothMoved[i]);
    counts.shaded += shaded;
    counts.caught += caught;
}

// Traces rays first .. first + kRayTraceBlock - 1 and bins, for each, the
// distance from the focal line to its way down (in) and to its reflected
// path (out). Rays go in batches, stage by stage.
template <class Surface>
[[gnu::always_inline]] inline BlockCounts
traceBlockOn(const Surface& surface, const TraceSetup& setup, long long first, Distances* distances)
{
    static_assert(kRayTraceBlock % kBatch == 0);
    RayBatch b;
    for (int i = 0; i < kBatch; ++i) {
        b.sd[i] = 0.0;
        b.cd[i] = 1.0;
    }
    BlockCounts counts;
    const double xe = surface.halfWidth();
    for (int base = 0; base < kRayTraceBlock; base += kBatch) {
        drawStarts(setup, xe, first + base, b);
        sunAngles(*setup.sun, b);
        if (setup.sigma > 0)
            opticalErrors(setup, first + base, b);
        surface.incomingBatch(b);
        reflect(surface, setup.focalHeight, b);
        meetSheetAgain(surface, setup.focalHeight, b);
        bin(setup, first + base, b, *distances, counts);
    }
    return counts;
}

// The same trace built for the processors of x86-64's baseline, for those
// with AVX2 and for those with AVX-512, which do two, four and eight rays to
// an instruction. All run the same operations in the same order (the file is
// built without contracting a * b + c into one rounding), so their numbers
// agree to the bit.
template <class Surface>
BlockCounts traceBlockBaseline(const Surface& surface, const TraceSetup& setup, long long first,
                               Distances* distances)
{
    return traceBlockOn(surface, setup, first, distances);
}

#if defined(__x86_64__)
template <class Surface>
[[gnu::target("avx2")]] BlockCounts traceBlockAvx2(const Surface& surface, const TraceSetup& setup,
                                                   long long first, Distances* distances)
{
    return traceBlockOn(surface, setup, first, distances);
}

template <class Surface>
[[gnu::target("avx512f,avx512dq,avx512vl,avx512bw")]] BlockCounts
traceBlockAvx512(const Surface& surface, const TraceSetup& setup, long long first,
                 Distances* distances)
{
    return traceBlockOn(surface, setup, first, distances);
}
#endif

bool pathAvailable(RayTracePath path)
{
    switch (path) {
    case RayTracePath::Automatic:
    case RayTracePath::Baseline:
        return true;
#if defined(__x86_64__)
    case RayTracePath::Avx2: {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
    case RayTracePath::Avx512: {
        static const bool avx512 =
            __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
        return avx512;
    }
#else
    default:
        return false;
#endif
    }
    return false;
}

template <class Surface>
using BlockTracer = BlockCounts (*)(const Surface&, const TraceSetup&, long long, Distances*);

// The block tracer for the path asked for; the widest the processor has for
// Automatic, and below the one asked for where it lacks that.
template <class Surface> BlockTracer<Surface> blockTracer(RayTracePath path)
{
#if defined(__x86_64__)
    const bool any = path == RayTracePath::Automatic;
    if ((any || path == RayTracePath::Avx512) && pathAvailable(RayTracePath::Avx512))
        return &traceBlockAvx512<Surface>;
    if ((any || path != RayTracePath::Baseline) && pathAvailable(RayTracePath::Avx2))
        return &traceBlockAvx2<Surface>;
#else
    (void)path;
#endif
    return &traceBlockBaseline<Surface>;
}

// One sampler per sun shape, kept: repeated traces (the spacing advisor's)
// need not tabulate the sun again.
std::shared_ptr<const SunAngleSampler> samplerFor(const SunShape& sun)
{
    static std::mutex mutex;
    static SunShape lastShape;
    static std::shared_ptr<const SunAngleSampler> last;
    std::lock_guard<std::mutex> lock(mutex);
    if (!last || lastShape.kind != sun.kind || lastShape.circumsolarRatio != sun.circumsolarRatio) {
        last = std::make_shared<const SunAngleSampler>(sun);
        lastShape = sun;
    }
    return last;
}

QString checkOptions(const RayTraceOptions& o)
{
    if (!std::isfinite(o.tubeDiameter) || !(o.tubeDiameter > 0))
        return QStringLiteral("The tube diameter must be above zero.");
    if (!std::isfinite(o.opticalErrorMrad) || o.opticalErrorMrad < 0)
        return QStringLiteral("The optical error must be a number of at least zero.");
    const QString sun = CheckSunShape(o.sun);
    if (!sun.isEmpty())
        return sun;
    if (!std::isfinite(o.confidenceHalfWidth) || !(o.confidenceHalfWidth > 0))
        return QStringLiteral("The confidence half-width must be above zero.");
    if (o.maxRays < 1 || o.fixedRays < 0)
        return QStringLiteral("The number of rays must be above zero.");
    if (o.threads < 0)
        return QStringLiteral("The number of threads cannot be negative.");
    if (o.curvePoints < 2 || o.curvePoints > 100000)
        return QStringLiteral("The intercept curve needs 2 to 100000 points.");
    return QString();
}

RayTraceResult refused(const QString& message)
{
    RayTraceResult r;
    r.status = RayTraceResult::Status::Refused;
    r.message = message;
    return r;
}

constexpr double kZ95 = 1.959963984540054;
// The histograms count in 32 bits.
constexpr long long kMostRays = 1LL << 31;

// Agresti-Coull: the half-width of the 95 % interval of caught / reflected.
double halfWidthOf(long long caught, long long reflected)
{
    const double n = static_cast<double>(reflected) + kZ95 * kZ95;
    const double p = (static_cast<double>(caught) + 0.5 * kZ95 * kZ95) / n;
    return kZ95 * std::sqrt(p * (1.0 - p) / n);
}

TraceSetup traceSetup(double focalHeight, const RayTraceOptions& options,
                      const SunAngleSampler* sun)
{
    TraceSetup setup;
    setup.focalHeight = focalHeight;
    setup.sigma = options.opticalErrorMrad * 1e-3;
    setup.tubeRadius = static_cast<float>(0.5 * options.tubeDiameter);
    setup.key = mix64(options.seed ^ 0x6a09e667f3bcc908ULL);
    setup.sun = sun;
    return setup;
}

// How many blocks a trace may take and over how many threads.
struct TracePlan {
    bool fixed = false; // a fixed number of rays, else until the precision is reached
    long long maxBlocks = 0;
    int workers = 0;
};

TracePlan planTrace(const RayTraceOptions& options)
{
    const int threads = options.threads > 0
                            ? options.threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    TracePlan plan;
    plan.fixed = options.fixedRays > 0;
    const long long blockRays = kRayTraceBlock;
    plan.maxBlocks = plan.fixed
                         ? (std::min(options.fixedRays, kMostRays) + blockRays - 1) / blockRays
                         : std::max(1LL, std::min(options.maxRays, kMostRays) / blockRays);
    plan.workers = static_cast<int>(std::min<long long>(threads, plan.maxBlocks));
    return plan;
}

// Reports the rays done as a share of those the trace expects to take.
class TraceProgress {
public:
    TraceProgress(const RayTraceControl* control, double expectedRays)
        : progress_(control && control->progress ? &control->progress : nullptr),
          expectedRays_(expectedRays)
    {
    }

    void expect(double rays) { expectedRays_ = rays; }
    void report(long long raysDone)
    {
        const double value = std::min(1.0, static_cast<double>(raysDone) / expectedRays_);
        if (progress_ && value > reported_) {
            reported_ = value;
            (*progress_)(value);
        }
    }
    void finish()
    {
        if (progress_ && reported_ < 1.0)
            (*progress_)(1.0);
    }

private:
    const std::function<void(double)>* progress_;
    double expectedRays_;
    double reported_ = 0.0;
};

// Until the first round tells the share, expect what a share of one half needs.
double firstExpectedRays(const RayTraceOptions& options, const TracePlan& plan)
{
    const long long blockRays = kRayTraceBlock;
    const double worstCase =
        0.25 * kZ95 * kZ95 / (options.confidenceHalfWidth * options.confidenceHalfWidth);
    return plan.fixed ? static_cast<double>(plan.maxBlocks * blockRays)
                      : std::min(std::max(worstCase,
                                          static_cast<double>(kRayTraceRoundBlocks * blockRays)),
                                 static_cast<double>(plan.maxBlocks * blockRays));
}

// The blocks traced and their rays' counts so far.
struct TraceTally {
    long long blocks = 0, shaded = 0, caught = 0;
};

// The rays the precision asked for will take, at the present share.
double expectedRaysAt(const TraceTally& tally, const RayTraceOptions& options,
                      const TracePlan& plan)
{
    const long long blockRays = kRayTraceBlock;
    const long long rays = tally.blocks * blockRays;
    const long long reflected = rays - tally.shaded;
    const double n = static_cast<double>(reflected) + kZ95 * kZ95;
    const double p = (static_cast<double>(tally.caught) + 0.5 * kZ95 * kZ95) / n;
    const double needReflected =
        kZ95 * kZ95 * p * (1.0 - p) / (options.confidenceHalfWidth * options.confidenceHalfWidth);
    const double unshadedShare = std::max(0.01, static_cast<double>(reflected) / rays);
    return std::min(std::max(needReflected / unshadedShare,
                             static_cast<double>(rays + kRayTraceRoundBlocks * blockRays)),
                    static_cast<double>(plan.maxBlocks * blockRays));
}

// What the rounds of a trace share.
struct TraceRun {
    const TraceSetup& setup;
    int workers;
    std::vector<std::unique_ptr<Distances>>& perWorker; // each worker's own
    std::atomic<bool>* cancel;
    TraceProgress& progress; // reported by worker 0, the calling thread
};

// Traces the blocks firstBlock .. firstBlock + roundBlocks - 1 over the
// workers, each taking the next block; their counts in block order.
template <class Surface>
std::vector<BlockCounts> traceRound(const Surface& surface, BlockTracer<Surface> traceBlock,
                                    const TraceRun& run, long long firstBlock,
                                    long long roundBlocks)
{
    const long long blockRays = kRayTraceBlock;
    std::vector<BlockCounts> counts(static_cast<size_t>(roundBlocks));
    std::atomic<long long> nextBlock{0};
    std::atomic<long long> doneBlocks{0};
    auto work = [&](int worker) {
        const bool reporter = worker == 0;
        for (;;) {
            if (run.cancel && run.cancel->load(std::memory_order_relaxed))
                return;
            const long long b = nextBlock.fetch_add(1);
            if (b >= roundBlocks)
                return;
            const long long firstRay = (firstBlock + b) * blockRays;
            counts[size_t(b)] =
                traceBlock(surface, run.setup, firstRay, run.perWorker[size_t(worker)].get());
            const long long done = doneBlocks.fetch_add(1) + 1;
            if (reporter)
                run.progress.report((firstBlock + done) * blockRays);
        }
    };
    std::vector<std::thread> helpers;
    const int helperCount = static_cast<int>(std::min<long long>(run.workers, roundBlocks)) - 1;
    for (int t = 1; t <= helperCount; ++t)
        helpers.emplace_back(work, t);
    work(0);
    for (std::thread& t : helpers)
        t.join();
    return counts;
}

// The trace's counts and shares.
RayTraceResult countedResult(const TraceTally& tally, const RayTraceOptions& options,
                             double halfWidth)
{
    RayTraceResult r;
    r.status = RayTraceResult::Status::Done;
    r.rays = tally.blocks * kRayTraceBlock;
    r.shadedRays = tally.shaded;
    r.reflectedRays = r.rays - tally.shaded;
    r.caughtRays = tally.caught;
    r.intercept = r.reflectedRays > 0
                      ? static_cast<double>(tally.caught) / static_cast<double>(r.reflectedRays)
                      : 0.0;
    r.interceptHalfWidth = halfWidthOf(tally.caught, r.reflectedRays);
    r.precisionReached = r.interceptHalfWidth <= options.confidenceHalfWidth;
    r.shadowShare = static_cast<double>(tally.shaded) / static_cast<double>(r.rays);
    r.aperture = 2.0 * halfWidth;
    r.tubeDiameter = options.tubeDiameter;
    r.concentration = r.aperture / (kPi * options.tubeDiameter);
    return r;
}

// The tube diameters that catch 90, 95 and 99 % and the intercept curve,
// from every worker's distances together.
void addInterceptCurve(std::vector<std::unique_ptr<Distances>>& perWorker,
                       const RayTraceOptions& options, RayTraceResult& r)
{
    for (size_t w = 1; w < perWorker.size(); ++w)
        perWorker[0]->addAll(*perWorker[w]);
    perWorker[0]->finish();
    const InterceptCurve curve(*perWorker[0], r.rays);
    r.diameter90 = 2.0 * curve.radiusFor(0.90);
    r.diameter95 = 2.0 * curve.radiusFor(0.95);
    r.diameter99 = 2.0 * curve.radiusFor(0.99);
    double largest = 2.0 * options.tubeDiameter;
    if (std::isfinite(r.diameter99))
        largest = std::max(largest, 1.25 * r.diameter99);
    largest = std::min(largest, r.aperture);
    r.curve.reserve(size_t(options.curvePoints));
    for (int j = 0; j < options.curvePoints; ++j) {
        const double diameter = largest * j / (options.curvePoints - 1);
        r.curve.push_back({diameter, curve.at(0.5 * diameter)});
    }
}

template <class Surface>
RayTraceResult runTrace(const Surface& surface, double focalHeight, const RayTraceOptions& options,
                        const RayTraceControl* control)
{
    const std::shared_ptr<const SunAngleSampler> sun = samplerFor(options.sun);
    const TracePlan plan = planTrace(options);
    TraceSetup setup = traceSetup(focalHeight, options, sun.get());
    RayTraceDetail* detail = control ? control->detail : nullptr;
    if (detail) {
        const size_t rays = plan.fixed ? static_cast<size_t>(plan.maxBlocks) * kRayTraceBlock : 0;
        detail->rayIn.assign(rays, 0.0);
        detail->rayOut.assign(rays, 0.0);
        setup.rayIn = plan.fixed ? detail->rayIn.data() : nullptr;
        setup.rayOut = plan.fixed ? detail->rayOut.data() : nullptr;
    }
    std::atomic<bool>* cancel = control ? control->cancel : nullptr;
    std::vector<std::unique_ptr<Distances>> perWorker = distancesPool().take(plan.workers);
    struct GiveBack {
        std::vector<std::unique_ptr<Distances>>& d;
        ~GiveBack() { distancesPool().give(d); }
    } giveBack{perWorker};
    TraceProgress progress(control, firstExpectedRays(options, plan));
    const TraceRun run{setup, plan.workers, perWorker, cancel, progress};
    const BlockTracer<Surface> traceBlock = blockTracer<Surface>(options.path);
    TraceTally tally;
    while (tally.blocks < plan.maxBlocks) {
        const long long roundBlocks =
            std::min<long long>(kRayTraceRoundBlocks, plan.maxBlocks - tally.blocks);
        const std::vector<BlockCounts> counts =
            traceRound(surface, traceBlock, run, tally.blocks, roundBlocks);
        if (cancel && cancel->load())
            break;
        for (const BlockCounts& c : counts) {
            tally.shaded += c.shaded;
            tally.caught += c.caught;
        }
        tally.blocks += roundBlocks;
        if (plan.fixed)
            continue;
        const long long reflected = tally.blocks * kRayTraceBlock - tally.shaded;
        if (halfWidthOf(tally.caught, reflected) <= options.confidenceHalfWidth)
            break;
        progress.expect(expectedRaysAt(tally, options, plan));
    }
    if (cancel && cancel->load()) {
        RayTraceResult r;
        r.status = RayTraceResult::Status::Cancelled;
        r.message = QStringLiteral("The ray trace was cancelled.");
        return r;
    }
    RayTraceResult r = countedResult(tally, options, surface.halfWidth());
    addInterceptCurve(perWorker, options, r);
    if (detail) {
        detail->out = perWorker[0]->out.count;
        detail->in = perWorker[0]->in.count;
        detail->both = perWorker[0]->both.count;
    }
    progress.finish();
    return r;
}

} // namespace

bool RayTracePathAvailable(RayTracePath path)
{
    return pathAvailable(path);
}

double NormalQuantile(double p)
{
    if (p < kQuantileLow || p > 1.0 - kQuantileLow)
        return quantileTail(p);
    return quantileCentral(p);
}

double DefaultTubeDiameter(double smallestDiameter)
{
    // A diameter that is a whole millimetre up to rounding stays as it is.
    const double millimetres = smallestDiameter * 1000.0;
    return std::ceil(millimetres - 1e-9 * std::max(1.0, millimetres)) / 1000.0;
}

double DefaultTubeDiameter(const WorkshopData& data)
{
    return DefaultTubeDiameter(data.receiverDiameter);
}

RayTraceResult TraceIdealTrough(double focalHeight, double halfWidth,
                                const RayTraceOptions& options, const RayTraceControl* control)
{
    if (!std::isfinite(focalHeight) || !(focalHeight > 0))
        return refused(QStringLiteral("The focal height must be above zero."));
    if (!std::isfinite(halfWidth) || !(halfWidth > 0))
        return refused(QStringLiteral("The half width must be above zero."));
    const QString problem = checkOptions(options);
    if (!problem.isEmpty())
        return refused(problem);
    // The parabola comes nearest the focal line at its vertex, f away.
    if (!(0.5 * options.tubeDiameter < focalHeight))
        return refused(QStringLiteral("The tube is too large: it would touch the sheet."));
    return runTrace(IdealSurface(focalHeight, halfWidth), focalHeight, options, control);
}

RayTraceResult TraceSheetProfile(double focalHeight, const SheetProfile& profile,
                                 const RayTraceOptions& options, const RayTraceControl* control)
{
    if (!std::isfinite(focalHeight) || !(focalHeight > 0))
        return refused(QStringLiteral("The focal height must be above zero."));
    const QString problem = checkOptions(options);
    if (!problem.isEmpty())
        return refused(problem);
    ProfileSurface surface;
    const QString shape = surface.build(profile, focalHeight, 0.5 * options.tubeDiameter);
    if (!shape.isEmpty())
        return refused(shape);
    return runTrace(surface, focalHeight, options, control);
}

SheetProfile ParabolaProfile(double focalHeight, double halfWidth, int points)
{
    SheetProfile profile;
    const int count = std::max(points, 2);
    profile.half.reserve(size_t(count));
    const Parabola parabola(focalHeight);
    for (int i = 0; i < count; ++i) {
        const long double x = static_cast<long double>(halfWidth) * i / (count - 1);
        ProfilePoint p;
        p.x = x;
        p.y = parabola.height(x);
        p.s = parabola.arcLength(x);
        p.angle = parabola.slopeAngle(x);
        profile.half.push_back(p);
    }
    return profile;
}
