#include "RibOutline.h"

#include "NumText.h"
#include "Parabola.h"

#include <algorithm>
#include <cmath>

namespace {

// A beam on the rib's corner needs no tick of its own.
constexpr long double kMinTickMm = 0.1L;

// The parabola's x of the vertices from the axis to the edge, mm, each step as
// long as the curvature allows. The cutting line lies on the convex side, so
// its radius of curvature is the parabola's plus t, and the parabola's radius
// 2f (1 + u^2)^(3/2) grows with |x|: the radius at a step's inner end bounds
// the whole step. A chord no longer than L on a curve of radius >= R strays
// at most R - sqrt(R^2 - L^2/4) from it, which gives L for the tolerance.
// Returns false when the count would pass maxCount.
bool halfCurveXs(long double f, long double t, long double h, long double tol, size_t maxCount,
                 std::vector<long double>* xs)
{
    xs->clear();
    long double x = 0;
    xs->push_back(x);
    while (x < h) {
        const Parabola parabola(f);
        const long double u = parabola.slope(x);
        const long double radius = parabola.radiusOfCurvature(x) + t;
        const long double chord = 2.0L * std::sqrt(2.0L * radius * tol - tol * tol);
        // The cutting line's length per unit of x is sqrt(1 + u^2) + t / (2f (1 + u^2));
        // over a step no longer than the chord, u grows by at most chord / (2f).
        const long double uEnd = u + chord / (2.0L * f);
        const long double speed = std::sqrt(1.0L + uEnd * uEnd) + t / (2.0L * f * (1.0L + u * u));
        const long double next = x + chord / speed;
        x = next >= h ? h : next;
        if (!(x > xs->back()) || xs->size() >= maxCount)
            return false;
        xs->push_back(x);
    }
    return true;
}

QPointF toPoint(const ParabolaPoint& p)
{
    return QPointF(static_cast<double>(p.x), static_cast<double>(p.y));
}

} // namespace

bool MakeRibOutline(const WorkshopInput& input, RibOutline* out, QString* error)
{
    const QString problem = CheckWorkshopInput(input);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    const long double f = 1000.0L * input.focalHeight;
    const long double h = 1000.0L * input.halfWidth;
    const long double t = 1000.0L * input.sheetThickness;
    const long double baseY = -1000.0L * input.ribDepth;

    std::vector<long double> xs;
    const size_t maxHalf = (kMaxRibVertices - 2) / 2;
    if (!halfCurveXs(f, t, h, kRibCurveToleranceMm, maxHalf, &xs)) {
        if (error)
            *error = QStringLiteral("The rib's curve is too long to cut with this focal height: "
                                    "it would need more than %1 vertices.")
                         .arg(kMaxRibVertices);
        return false;
    }

    RibOutline rib;
    rib.outline.reserve(2 * xs.size() + 1);
    for (size_t i = xs.size(); i-- > 1;)
        rib.outline.push_back(toPoint(Parabola(f).offsetPoint(-xs[i], t)));
    for (long double x : xs)
        rib.outline.push_back(toPoint(Parabola(f).offsetPoint(x, t)));
    rib.curveVertexCount = int(rib.outline.size());
    const ParabolaPoint edge = Parabola(f).offsetPoint(h, t);
    rib.outline.push_back(QPointF(static_cast<double>(edge.x), static_cast<double>(baseY)));
    rib.outline.push_back(QPointF(static_cast<double>(-edge.x), static_cast<double>(baseY)));

    rib.focalHeightMm = static_cast<double>(f);
    rib.thicknessMm = static_cast<double>(t);
    rib.baseY = static_cast<double>(baseY);
    rib.edgeX = static_cast<double>(edge.x);
    rib.edgeHeightMm = static_cast<double>(edge.y - baseY);
    rib.centreHeightMm = static_cast<double>(-t - baseY);
    rib.focus = QPointF(0.0, rib.focalHeightMm);
    rib.axis = QLineF(0.0, rib.baseY, 0.0, rib.focalHeightMm);

    // Ticks reach at most half-way to the base line at the axis, where the rib
    // is thinnest; on a rib too shallow for that they stand outside it.
    long double tick = std::min(10.0L, (-t - baseY) / 2.0L);
    rib.ticksOutside = tick < static_cast<long double>(kMinInsideTickMm);
    if (rib.ticksOutside)
        tick = 10.0L;
    std::vector<long double> beams;
    for (double bx : input.beamX) {
        const long double x = 1000.0L * bx;
        beams.push_back(x);
        if (x > 0)
            beams.push_back(-x);
    }
    std::sort(beams.begin(), beams.end());
    for (long double x : beams) {
        const long double u = Parabola(f).slope(x);
        const long double norm = std::sqrt(1.0L + u * u);
        const ParabolaPoint p = Parabola(f).offsetPoint(x, t);
        // Near the edges the normal leaves the rib through its end edge: stop there.
        long double length = tick;
        const long double across = std::fabs(u) / norm;
        if (across > 0 && std::fabs(p.x) + length * across > edge.x)
            length = (edge.x - std::fabs(p.x)) / across;
        if (length < kMinTickMm)
            continue;
        // Outside, the normal runs up and in, away from the end edges.
        if (rib.ticksOutside)
            length = -tick;
        const ParabolaPoint q{p.x + length * u / norm, p.y - length / norm};
        rib.beamTicks.push_back(QLineF(toPoint(p), toPoint(q)));
    }

    *out = std::move(rib);
    return true;
}

QString RibTickNote(const RibOutline& rib)
{
    if (!rib.ticksOutside)
        return QString();
    return QStringLiteral("The rib is too shallow for the beam ticks (%1 mm at the axis): they "
                          "stand outside the cutting line, on the waste side.")
        .arg(FormatFixed(rib.centreHeightMm, 2));
}

std::array<QLineF, 3> RibAxisAndFocusLines(const RibOutline& rib, double crossArmMm)
{
    const QPointF c = rib.focus;
    return {rib.axis, QLineF(c.x() - crossArmMm, c.y(), c.x() + crossArmMm, c.y()),
            QLineF(c.x(), c.y() - crossArmMm, c.x(), c.y() + crossArmMm)};
}

std::vector<QLineF> RibMarkLines(const RibOutline& rib, double crossArmMm)
{
    std::vector<QLineF> lines;
    lines.reserve(rib.beamTicks.size() + 3);
    lines.insert(lines.end(), rib.beamTicks.begin(), rib.beamTicks.end());
    for (const QLineF& l : RibAxisAndFocusLines(rib, crossArmMm))
        lines.push_back(l);
    return lines;
}

QRectF RibBounds(const RibOutline& rib, double crossArmMm)
{
    if (rib.outline.empty())
        return QRectF();
    double left = rib.outline.front().x(), right = left;
    double bottom = rib.outline.front().y(), top = bottom;
    auto take = [&](const QPointF& p) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    };
    for (const QPointF& p : rib.outline)
        take(p);
    for (const QLineF& l : rib.beamTicks) {
        take(l.p1());
        take(l.p2());
    }
    for (const QLineF& l : RibAxisAndFocusLines(rib, crossArmMm)) {
        take(l.p1());
        take(l.p2());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
