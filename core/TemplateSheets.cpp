#include "TemplateSheets.h"

#include "DesignCalc.h"
#include "DesignValues.h"
#include "NumText.h"
#include "Parabola.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Labels and crosses keep this far from a window's edge beyond the overlap.
constexpr double kEdgeInsetMm = 8.0;
// Crosses keep this far from the curve and labels this far, leaving room for
// the beam labels beside the curve.
constexpr double kCrossClearanceMm = 28.0;
constexpr double kLabelClearanceMm = 14.0;
// Half the curve's line width: a curve this close to a window puts ink in it.
constexpr double kInkReachMm = 0.15;
// A piece of a split template keeps this much paper beyond its axis, so
// that the axis line prints whole to cut along, and its label blocks keep
// this far from the axis.
constexpr double kPieceAxisInsetMm = 2.0;
constexpr double kPieceLabelGapMm = 3.0;
// The one-piece page keeps this strip under the curve's box for the labels.
constexpr double kOnePieceLabelStripMm = 6.0; // and the label block's height

struct PaperEntry {
    PaperKind kind;
    const char* name;
    double widthMm;
    double heightMm;
};

constexpr PaperEntry kPapers[] = {
    {PaperKind::A4, "A4", 210.0, 297.0},       {PaperKind::A3, "A3", 297.0, 420.0},
    {PaperKind::A2, "A2", 420.0, 594.0},       {PaperKind::Letter, "Letter", 215.9, 279.4},
    {PaperKind::Legal, "Legal", 215.9, 355.6}, {PaperKind::Tabloid, "Tabloid", 279.4, 431.8},
};

// 1 for the right half, -1 for the left, 0 for both.
int sideOf(CurveHalf half)
{
    return half == CurveHalf::Right ? 1 : half == CurveHalf::Left ? -1 : 0;
}

// The sides of the axis a plan draws its curve on.
std::vector<int> sidesOf(CurveHalf half)
{
    return half == CurveHalf::Both ? std::vector<int>{1, -1} : std::vector<int>{sideOf(half)};
}

const PaperEntry& entryOf(PaperKind paper)
{
    for (const PaperEntry& e : kPapers)
        if (e.kind == paper)
            return e;
    return kPapers[0];
}

TemplatePlan refuse(TemplatePlan plan, const QString& reason)
{
    plan.ready = false;
    plan.refusal = reason;
    return plan;
}

// The right half of the curve in mm from the vertex, sorted by x; the curve
// is symmetric, so distances to the whole curve are taken on this half.
class HalfCurve {
public:
    explicit HalfCurve(const std::vector<QPointF>& points) : points_(points) {}

    // Distance from p (mm from the vertex, y upright) to the curve, or more
    // than limit when it is farther than limit.
    double distance(QPointF p, double limit) const
    {
        const double x = std::abs(p.x());
        const auto first = std::lower_bound(points_.begin(), points_.end(), x - limit,
                                            [](const QPointF& a, double v) { return a.x() < v; });
        std::size_t i = std::size_t(first - points_.begin());
        if (i > 0)
            --i;
        double best = limit + 1.0;
        for (; i < points_.size(); ++i) {
            const QPointF a = points_[i];
            if (a.x() > x + limit && i > 0)
                break;
            const QPointF b = i + 1 < points_.size() ? points_[i + 1] : a;
            best = std::min(best, segmentDistance(QPointF(x, p.y()), a, b));
        }
        return best;
    }

    // Whether any of the curve, either half, comes within reach of rect
    // (mm from the vertex, y upright).
    bool near(const QRectF& rect, double reach) const
    {
        const QRectF r = rect.adjusted(-reach, -reach, reach, reach);
        const auto inX = [&](double lo, double hi) {
            const auto first =
                std::lower_bound(points_.begin(), points_.end(), lo,
                                 [](const QPointF& a, double v) { return a.x() < v; });
            for (auto it = first; it != points_.end() && it->x() <= hi; ++it)
                if (it->y() >= r.top() && it->y() <= r.bottom())
                    return true;
            return false;
        };
        if (r.right() >= 0 && inX(std::max(r.left(), 0.0), r.right()))
            return true;
        return r.left() <= 0 && inX(std::max(-r.right(), 0.0), -r.left());
    }

private:
    static double segmentDistance(QPointF p, QPointF a, QPointF b)
    {
        const QPointF d = b - a;
        const double length2 = QPointF::dotProduct(d, d);
        double t = length2 > 0 ? QPointF::dotProduct(p - a, d) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const QPointF q = a + t * d - p;
        return std::hypot(q.x(), q.y());
    }

    const std::vector<QPointF>& points_;
};

// Whether the segment a-b passes through rect (Liang-Barsky clipping).
bool segmentMeetsRect(QPointF a, QPointF b, const QRectF& rect)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                        rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The grid of sheets: windows of windowW x windowH, one every step.
struct Grid {
    double windowW = 0, windowH = 0, stepX = 0, stepY = 0;
    int columns = 0, rows = 0;

    // What stays visible of the sheet in column c (or row r) once its right
    // (lower) neighbour lies over it: from c * step to the next sheet's
    // start, the last one to its window's end. These cells tile the grid.
    double visibleEnd(int i, int count, double step, double window) const
    {
        return i + 1 < count ? (i + 1) * step : i * step + window;
    }
    QRectF visible(int r, int c) const
    {
        return QRectF(QPointF(c * stepX, r * stepY), QPointF(visibleEnd(c, columns, stepX, windowW),
                                                             visibleEnd(r, rows, stepY, windowH)));
    }
    QRectF window(int r, int c) const { return QRectF(c * stepX, r * stepY, windowW, windowH); }
};

// Sheets whose window could hold [lo, hi] along one side: sheet i covers
// [i * step, i * step + window].
std::pair<int, int> windowRange(double lo, double hi, double step, double window, int count)
{
    const double first = std::max(0.0, std::ceil((lo - window) / step));
    const double last = std::min(double(count - 1), std::floor(hi / step));
    return {int(std::min(first, double(count))), int(std::max(last, -1.0))};
}

// Sheets i whose window [i * step, i * step + size] holds [lo, hi] whole.
std::pair<int, int> windowsHolding(double lo, double hi, double step, double size, int count)
{
    const double first = std::max(0.0, std::ceil((hi - size) / step - 1e-9));
    const double last = std::min(double(count - 1), std::floor(lo / step + 1e-9));
    return {int(std::min(first, double(count))), int(std::max(last, -1.0))};
}

// Sheets whose visible cell could hold [lo, hi] along one side.
std::pair<int, int> visibleRange(double lo, double hi, double step, int count)
{
    const auto cell = [&](double v) {
        return int(std::clamp(std::floor(v / step), 0.0, double(count - 1)));
    };
    return {cell(lo), cell(hi)};
}

// The cells (row * columns + column, sorted, each once) whose visible part
// (or, with windows, whose whole printable window) the curve's ink meets,
// for the curve's vertex at vertex. Linear in the curve and the cells it
// crosses, whatever the size of the grid.
std::vector<std::int64_t> cellsWithInk(const std::vector<QPointF>& half, QPointF vertex,
                                       const Grid& g, bool windows, CurveHalf which)
{
    std::vector<std::int64_t> met;
    const auto onTemplate = [&](QPointF p) {
        return QPointF(vertex.x() + p.x(), vertex.y() - p.y());
    };
    for (int side : sidesOf(which)) {
        for (std::size_t i = 0; i < half.size(); ++i) {
            const QPointF a = onTemplate(QPointF(side * half[i].x(), half[i].y()));
            const std::size_t j = i + 1 < half.size() ? i + 1 : i;
            const QPointF b = onTemplate(QPointF(side * half[j].x(), half[j].y()));
            const double x0 = std::min(a.x(), b.x()) - kInkReachMm;
            const double x1 = std::max(a.x(), b.x()) + kInkReachMm;
            const double y0 = std::min(a.y(), b.y()) - kInkReachMm;
            const double y1 = std::max(a.y(), b.y()) + kInkReachMm;
            const auto [c0, c1] = windows ? windowRange(x0, x1, g.stepX, g.windowW, g.columns)
                                          : visibleRange(x0, x1, g.stepX, g.columns);
            const auto [r0, r1] = windows ? windowRange(y0, y1, g.stepY, g.windowH, g.rows)
                                          : visibleRange(y0, y1, g.stepY, g.rows);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const std::int64_t index = std::int64_t(r) * g.columns + c;
                    if (!met.empty() && met.back() == index)
                        continue;
                    const QRectF cell = windows ? g.window(r, c) : g.visible(r, c);
                    if (segmentMeetsRect(
                            a, b,
                            cell.adjusted(-kInkReachMm, -kInkReachMm, kInkReachMm, kInkReachMm)))
                        met.push_back(index);
                }
        }
    }
    std::sort(met.begin(), met.end());
    met.erase(std::unique(met.begin(), met.end()), met.end());
    return met;
}

// A sheet is printed when some of the curve shows on it once the sheets are
// put together: a sheet whose curve lies only in the strip its right or lower
// neighbour covers adds nothing, that neighbour carries the same curve.
void markPrinted(TemplatePlan& plan, const Grid& grid)
{
    for (std::int64_t index : cellsWithInk(plan.curveMm, plan.vertexMm, grid, false, plan.half))
        plan.sheets[std::size_t(index)].printed = true;
    for (std::int64_t index : cellsWithInk(plan.curveMm, plan.vertexMm, grid, true, plan.half)) {
        TemplateSheet& sheet = plan.sheets[std::size_t(index)];
        sheet.covered = !sheet.printed;
    }
    int number = 0;
    for (TemplateSheet& sheet : plan.sheets)
        sheet.number = sheet.printed ? ++number : 0;
    plan.printedCount = number;
}

// The panel of a roll that holds the curve's box (template mm) in the fewest
// panels, the roll running along the box's longer side: each panel as long
// as an equal share needs (whole millimetres), at most kMaxPanelMm, at least
// room for a label block. Paper mm, as it lies on the template.
QSizeF rollPanel(QSizeF box, double rollWidth, double margin, double overlap, double fx, double fy)
{
    const bool alongX = box.width() >= box.height();
    const double factor = alongX ? fx : fy;
    const double need = alongX ? box.width() : box.height();
    const double longest = (kMaxPanelMm - 2 * margin) / factor;
    const double panels =
        need <= longest ? 1.0 : 1.0 + std::ceil((need - longest) / (longest - overlap) - 1e-9);
    const double window = std::max((need + (panels - 1) * overlap) / panels,
                                   kLabelBlockWidthMm + 2 * (overlap + kEdgeInsetMm));
    const double length =
        std::min(std::ceil(window * factor + 2 * margin), std::floor(kMaxPanelMm));
    return alongX ? QSizeF(length, rollWidth) : QSizeF(rollWidth, length);
}

// The axis at x, or moved the least for it to keep kCrossAxisClearanceMm
// from the middle of the strip two columns share, where their crosses go;
// the curve's box (reach either side) stays on the grid of width wide.
// Where the grid leaves no such place, x. A whole x (a placement in whole
// millimetres) moves to whole millimetres.
double clearOfColumnEdges(double x, const Grid& grid, double overlapMm, double reach, double wide)
{
    const bool whole = x == std::round(x);
    const auto clear = [&](double at) {
        const double k = std::round((at - overlapMm / 2) / grid.stepX);
        if (k < 1 || k > grid.columns - 1)
            return true;
        return std::abs(at - (k * grid.stepX + overlapMm / 2)) >= kCrossAxisClearanceMm;
    };
    if (clear(x))
        return x;
    const double k = std::round((x - overlapMm / 2) / grid.stepX);
    const double edge = k * grid.stepX + overlapMm / 2;
    // Either side of that strip, the nearer first.
    double sides[] = {edge - kCrossAxisClearanceMm, edge + kCrossAxisClearanceMm};
    if (whole) {
        sides[0] = std::floor(sides[0]);
        sides[1] = std::ceil(sides[1]);
    }
    if (std::abs(sides[1] - x) < std::abs(sides[0] - x))
        std::swap(sides[0], sides[1]);
    for (double at : sides)
        if (at >= reach && at <= wide - reach && clear(at))
            return at;
    return x;
}

// Where the axis, the vertex and the focal point are drawn with their labels.
QRectF axisAndFocusMarks(const TemplatePlan& plan)
{
    const QPointF focus = plan.onTemplate(QPointF(0, plan.focalHeightMm));
    const double top = std::min(focus.y(), plan.vertexMm.y() - plan.curveHeightMm) - 8.0;
    // The focal point's label runs some 15 mm to its right.
    return QRectF(plan.vertexMm.x() - 8.0, top, 30.0, plan.vertexMm.y() + 12.0 - top);
}

// One or two crosses along the edge the two sheets share, clear of the curve.
void addCrosses(TemplatePlan& plan, const HalfCurve& curve, int first, int second, bool vertical)
{
    const QRectF a = plan.sheets[std::size_t(first)].windowMm;
    const QRectF b = plan.sheets[std::size_t(second)].windowMm;
    const double across = vertical ? (b.left() + a.right()) / 2 : (b.top() + a.bottom()) / 2;
    const double lo = (vertical ? a.top() : a.left()) + kEdgeInsetMm + kCrossArmMm;
    const double hi = (vertical ? a.bottom() : a.right()) - kEdgeInsetMm - kCrossArmMm;
    const auto at = [&](double along) {
        return vertical ? QPointF(across, along) : QPointF(along, across);
    };
    const QRectF marks = axisAndFocusMarks(plan);
    const auto clearance = [&](double along) {
        const QPointF p = at(along);
        if (marks.adjusted(-kCrossArmMm - 2, -kCrossArmMm - 2, kCrossArmMm + 2, kCrossArmMm + 2)
                .contains(p))
            return 0.0;
        // Nowhere on the axis's line, not even beyond its drawn ends, and on
        // a piece not on the paper cut away beyond it.
        if (std::abs(p.x() - plan.vertexMm.x()) < kCrossAxisClearanceMm)
            return 0.0;
        if (const int side = sideOf(plan.half); side * (p.x() - plan.vertexMm.x()) < 0)
            return 0.0;
        return curve.distance(QPointF(p.x() - plan.vertexMm.x(), plan.vertexMm.y() - p.y()),
                              kCrossClearanceMm);
    };
    constexpr double kStep = 2.5;
    std::optional<double> fromLow, fromHigh;
    for (double t = lo; t <= hi && !fromLow; t += kStep)
        if (clearance(t) > kCrossClearanceMm)
            fromLow = t;
    for (double t = hi; t >= lo && !fromHigh; t -= kStep)
        if (clearance(t) > kCrossClearanceMm)
            fromHigh = t;
    if (!fromLow) {
        // No place clear of the curve: the one farthest from it.
        double best = lo, bestClearance = -1.0;
        for (double t = lo; t <= hi; t += kStep)
            if (const double c = clearance(t); c > bestClearance) {
                best = t;
                bestClearance = c;
            }
        plan.crosses.push_back({at(best), first, second, vertical});
        return;
    }
    plan.crosses.push_back({at(*fromLow), first, second, vertical});
    if (*fromHigh - *fromLow >= 4 * kCrossArmMm)
        plan.crosses.push_back({at(*fromHigh), first, second, vertical});
}

// The label block goes where it meets neither the curve, its beam labels,
// the axis, the focal point nor a cross: a corner first, else the best place.
QPointF placeLabel(const TemplatePlan& plan, const HalfCurve& curve, const TemplateSheet& sheet)
{
    const QRectF w = sheet.windowMm;
    const double inset = plan.overlapMm + kEdgeInsetMm;
    const double xs[] = {w.left() + inset, w.right() - inset - kLabelBlockWidthMm,
                         w.center().x() - kLabelBlockWidthMm / 2};
    const double height = plan.labelHeightMm;
    const double ys[] = {w.top() + inset, w.bottom() - inset - height, w.center().y() - height / 2};
    const QRectF marks = axisAndFocusMarks(plan);
    const auto conflicts = [&](QPointF corner) {
        const QRectF block(corner, QSizeF(kLabelBlockWidthMm, height));
        int count = 0;
        const QRectF fromVertex(block.left() - plan.vertexMm.x(),
                                plan.vertexMm.y() - block.bottom(), block.width(), block.height());
        if (curve.near(fromVertex, kLabelClearanceMm))
            count += 4;
        // On a piece, never on the paper cut away at the axis.
        const int side = sideOf(plan.half);
        const double beyondAxis = side > 0 ? plan.vertexMm.x() + kPieceLabelGapMm - block.left()
                                           : block.right() - plan.vertexMm.x() + kPieceLabelGapMm;
        if (side != 0 && beyondAxis > 0)
            count += 16;
        if (block.intersects(marks))
            ++count;
        for (const AlignmentCross& cross : plan.crosses)
            if (block.adjusted(-kCrossArmMm - 2, -kCrossArmMm - 2, kCrossArmMm + 2, kCrossArmMm + 2)
                    .contains(cross.atMm))
                ++count;
        return count;
    };
    QPointF best(xs[0], ys[0]);
    int bestCount = std::numeric_limits<int>::max();
    // Corners first, then the middles of the edges, the centre last.
    const int order[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (const auto& o : order) {
        const QPointF corner(xs[o[0]], ys[o[1]]);
        const int count = conflicts(corner);
        if (count < bestCount) {
            best = corner;
            bestCount = count;
        }
        if (count == 0)
            break;
    }
    return best;
}

} // namespace

QSizeF PaperSizeMm(PaperKind paper)
{
    const PaperEntry& e = entryOf(paper);
    return QSizeF(e.widthMm, e.heightMm);
}

QString PaperName(PaperKind paper)
{
    return QString::fromLatin1(entryOf(paper).name);
}

std::optional<PaperKind> PaperKindNamed(QStringView name)
{
    for (const PaperEntry& e : kPapers)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.kind;
    return std::nullopt;
}

TemplateRequest TemplateRequestOf(const DesignResult& result, Unit unit)
{
    TemplateRequest request;
    const float h = result.halfWidth;
    for (const CurvePoint& p : result.curve) {
        if (!(p.x < h))
            break;
        request.curve.push_back(CurvePoint{p.x, std::abs(p.y)});
    }
    // The curve ends at the sheet's edge, not at the last sample before it.
    const long double edgeY =
        static_cast<long double>(result.coefficient) * static_cast<long double>(h) * h;
    request.curve.push_back(CurvePoint{h, static_cast<float>(std::abs(edgeY))});
    if (result.hasBeams)
        for (const TableRow& beam : result.beamRows)
            request.beamX.push_back(std::abs(beam.x));
    request.focalHeight = result.focalHeight;
    const QString unitText = UnitName(unit);
    request.designLine = QStringLiteral("Focal height %1 %3, aperture %2 %3")
                             .arg(LengthText(double(FromMetres(result.focalHeight, unit)), unit),
                                  LengthText(double(FromMetres(2.0L * h, unit)), unit), unitText);
    return request;
}

QString GridText(const TemplatePlan& plan)
{
    return QStringLiteral("%1 %2 of %3")
        .arg(plan.rows)
        .arg(plan.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
        .arg(plan.columns);
}

QString DescribeTemplate(const TemplatePlan& plan)
{
    if (!plan.ready)
        return plan.refusal;
    if (plan.onePiece)
        return QStringLiteral("One page of %1 \u00d7 %2 mm.")
            .arg(TenthsText(plan.paperMm.width()), TenthsText(plan.paperMm.height()));
    int cells = plan.rows * plan.columns;
    QString text = QStringLiteral("%1, %2").arg(PrintedSheetsText(plan), GridText(plan));
    if (plan.split()) {
        const TemplatePlan& left = plan.pieces.front();
        const TemplatePlan& right = plan.pieces.back();
        cells = left.rows * left.columns + right.rows * right.columns;
        text = QStringLiteral("%1 in two halves joined at the axis: the left on %2, the "
                              "right on %3")
                   .arg(PrintedSheetsText(plan), GridText(left), GridText(right));
    }
    if (const int left = cells - plan.printedCount; left > 0)
        text += QStringLiteral(" (%1 %2 not printed)")
                    .arg(left)
                    .arg(left == 1 ? QStringLiteral("cell") : QStringLiteral("cells"));
    text += QStringLiteral(", and an overview.");
    if (const QString saving = LayoutSavingText(plan); !saving.isEmpty())
        text += QLatin1Char(' ') + saving;
    return text;
}

QString PrintedSheetsText(const TemplatePlan& plan)
{
    if (plan.roll) {
        const double panel =
            plan.paperMm.width() == plan.rollWidthMm ? plan.paperMm.height() : plan.paperMm.width();
        return QStringLiteral("%1 %2 of %3 mm on a roll %4 mm wide")
            .arg(plan.printedCount)
            .arg(plan.printedCount == 1 ? QStringLiteral("panel") : QStringLiteral("panels"))
            .arg(TenthsText(panel), TenthsText(plan.rollWidthMm));
    }
    return QStringLiteral("%1 of %2 %3")
        .arg(SheetCountText(plan.printedCount), plan.paperName,
             plan.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
}

QString SheetCountText(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("sheet")
                                                             : QStringLiteral("sheets"));
}

bool TemplatePlan::wholeOnAPrintedSheet(const QRectF& boxMm) const
{
    if (sheets.empty() || !(stepMm.width() > 0) || !(stepMm.height() > 0))
        return false;
    const QSizeF window = sheets.front().windowMm.size();
    if (const int side = sideOf(half);
        (side > 0 && boxMm.left() < vertexMm.x()) || (side < 0 && boxMm.right() > vertexMm.x()))
        return false;
    const auto [c0, c1] =
        windowsHolding(boxMm.left(), boxMm.right(), stepMm.width(), window.width(), columns);
    const auto [r0, r1] =
        windowsHolding(boxMm.top(), boxMm.bottom(), stepMm.height(), window.height(), rows);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const TemplateSheet& s = sheets[std::size_t(r * columns + c)];
            if (s.printed && s.windowMm.contains(boxMm))
                return true;
        }
    return false;
}

std::vector<int> TemplatePlan::printedSheets() const
{
    std::vector<int> printed;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].printed)
            printed.push_back(int(i));
    return printed;
}

void ApplyTemplateOptions(TemplateRequest& request, const TemplateOptions& options)
{
    request.paper = options.paper;
    request.landscape = options.landscape;
    request.chooseOrientation = options.chooseOrientation;
    request.layout = options.layout;
    request.marginMm = options.marginMm;
    request.overlapMm = options.overlapMm;
    request.onePiece = options.onePiece;
    request.rollWidthMm = options.rollWidthMm;
}

namespace {

// A sheet's window (inside its margin, in template millimetres) holds the
// label block and three label heights besides its overlap and insets.
bool sheetHasRoom(QSizeF windowMm, double overlapMm, double labelHeightMm)
{
    const double edge = 2 * (overlapMm + kEdgeInsetMm);
    return windowMm.width() >= kLabelBlockWidthMm + edge &&
           windowMm.height() >= 3 * labelHeightMm + edge;
}

double labelHeightOf(const TemplateRequest& request)
{
    return request.correction.isNone() ? kLabelBlockHeightMm
                                       : kLabelBlockHeightMm + kCorrectionLineMm;
}

} // namespace

double LargestTemplateMarginMm(const TemplateRequest& request)
{
    const QSizeF portrait = PaperSizeMm(request.paper);
    const QSizeF paper = request.customPaperMm ? *request.customPaperMm
                         : request.landscape   ? portrait.transposed()
                                               : portrait;
    const double edge = 2 * (request.overlapMm + kEdgeInsetMm);
    const double fx = request.correction.xFactor(), fy = request.correction.yFactor();
    // Whole tenths of a millimetre, the margin's own precision, that fit.
    double largest =
        std::floor(10 * std::min((paper.width() - fx * (kLabelBlockWidthMm + edge)) / 2,
                                 (paper.height() - fy * (3 * labelHeightOf(request) + edge)) / 2)) /
        10;
    // The same test as the plan's, so that the bound given is one it accepts.
    while (largest >= 0 && !sheetHasRoom(QSizeF((paper.width() - 2 * largest) / fx,
                                                (paper.height() - 2 * largest) / fy),
                                         request.overlapMm, labelHeightOf(request)))
        largest -= 0.1;
    return largest;
}

namespace {

// The plan up to its grid, in one orientation: paper, curve, grid and the
// centred vertex. Refused (not ready, with the reason) where the request
// cannot be planned.
struct GridLayout {
    TemplatePlan plan;
    Grid grid;
    QPointF marginOnTemplate; // the margin on paper, in template millimetres
    bool refused() const { return !plan.refusal.isEmpty(); }
};

// The paper and the options as the request gives them, in one orientation.
void setUpPaper(TemplatePlan& plan, const TemplateRequest& request, bool landscape)
{
    const bool custom = request.customPaperMm.has_value();
    plan.paperName = custom ? request.customPaperName : PaperName(request.paper);
    plan.landscape =
        custom ? request.customPaperMm->width() > request.customPaperMm->height() : landscape;
    plan.onePiece = request.onePiece;
    plan.marginMm = request.marginMm;
    plan.overlapMm = request.onePiece ? 0.0 : request.overlapMm;
    plan.designLine = request.designLine;
    plan.correction = request.correction;
    plan.labelHeightMm = labelHeightOf(request);
    plan.roll = request.rollWidthMm != 0.0 && !request.onePiece;
    if (plan.roll) {
        plan.rollWidthMm = request.rollWidthMm;
        plan.paperName = QStringLiteral("Roll %1 mm").arg(TenthsText(request.rollWidthMm));
    }
}

// Why the request cannot be planned; empty where it can.
QString requestRefusal(const TemplateRequest& request)
{
    if (request.curve.empty())
        return QStringLiteral("There is no curve to print.");
    for (const CurvePoint& p : request.curve)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return QStringLiteral("The curve holds a point that is not a number.");
    if (!std::isfinite(request.focalHeight) || request.focalHeight <= 0)
        return QStringLiteral("The focal height is not a positive number.");
    if (!(request.marginMm >= 0 && request.marginMm <= kMaxTemplateMarginMm))
        return QStringLiteral("The margin must be from 0 to %1 mm.")
            .arg(TenthsText(kMaxTemplateMarginMm));
    if (!(request.overlapMm >= 0 && request.overlapMm <= kMaxTemplateOverlapMm))
        return QStringLiteral("The overlap must be from 0 to %1 mm.")
            .arg(TenthsText(kMaxTemplateOverlapMm));
    const std::optional<QSizeF>& custom = request.customPaperMm;
    if (custom && !(custom->width() >= 1 && custom->height() >= 1 && custom->width() < 1e5 &&
                    custom->height() < 1e5))
        return QStringLiteral("The printer's paper has no usable size.");
    if (request.rollWidthMm != 0.0 && !request.onePiece &&
        !(request.rollWidthMm >= kMinRollWidthMm && request.rollWidthMm <= kMaxRollWidthMm))
        return QStringLiteral("The roll width must be from %1 to %2 mm.")
            .arg(TenthsText(kMinRollWidthMm), TenthsText(kMaxRollWidthMm));
    if (!IsPlausibleCorrection(request.correction))
        return QStringLiteral("The printer correction must be from %1 to %2.")
            .arg(CorrectionPercentText(-kMaxPrinterCorrectionPercent),
                 CorrectionPercentText(kMaxPrinterCorrectionPercent));
    return {};
}

// The curve, the beams and the focal height in template millimetres.
void placeCurve(TemplatePlan& plan, const TemplateRequest& request)
{
    for (const CurvePoint& p : request.curve)
        plan.curveMm.emplace_back(double(p.x) * 1000.0, double(std::abs(p.y)) * 1000.0);
    std::sort(plan.curveMm.begin(), plan.curveMm.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    plan.halfWidthMm = plan.curveMm.back().x();
    for (const QPointF& p : plan.curveMm)
        plan.curveHeightMm = std::max(plan.curveHeightMm, p.y());
    plan.focalHeightMm = request.focalHeight * 1000.0;
    const Parabola parabola(plan.focalHeightMm);
    for (float x : request.beamX) {
        const double mm = double(std::abs(x)) * 1000.0;
        plan.beamsMm.emplace_back(mm, double(parabola.height(mm)));
    }
}

// One page around the curve's box, with a strip below it for the labels.
void sizeOnePiece(GridLayout& out, QSizeF box)
{
    TemplatePlan& plan = out.plan;
    const double windowW = std::max(box.width(), kLabelBlockWidthMm + 2 * kEdgeInsetMm);
    const double windowH = box.height() + (plan.labelHeightMm + kOnePieceLabelStripMm);
    plan.paperMm = QSizeF(windowW * plan.correction.xFactor() + 2 * plan.marginMm,
                          windowH * plan.correction.yFactor() + 2 * plan.marginMm);
    plan.columns = plan.rows = 1;
    plan.templateMm = QSizeF(windowW, windowH);
    out.grid = Grid{windowW, windowH, windowW, windowH, 1, 1};
}

// Sheets (or a roll's panels) enough for the curve's box, and extra columns
// and rows beyond. The refusal where the paper leaves no room or the grid
// would be far too large; empty where it is laid out.
QString sizeSheets(GridLayout& out, const TemplateRequest& request, bool landscape, QSizeF box,
                   QSize extra)
{
    TemplatePlan& plan = out.plan;
    const double fx = plan.correction.xFactor(), fy = plan.correction.yFactor();
    const QSizeF portrait = PaperSizeMm(request.paper);
    plan.paperMm = request.customPaperMm ? *request.customPaperMm
                   : landscape           ? portrait.transposed()
                                         : portrait;
    if (plan.roll) {
        plan.paperMm = rollPanel(box, plan.rollWidthMm, plan.marginMm, plan.overlapMm, fx, fy);
        plan.landscape = plan.paperMm.width() > plan.paperMm.height();
    }
    const double windowW = (plan.paperMm.width() - 2 * plan.marginMm) / fx;
    const double windowH = (plan.paperMm.height() - 2 * plan.marginMm) / fy;
    if (!sheetHasRoom(QSizeF(windowW, windowH), plan.overlapMm, plan.labelHeightMm))
        return QStringLiteral("A margin of %1 mm and an overlap of %2 mm leave "
                              "too little of the %3 sheet to print on.")
            .arg(TenthsText(plan.marginMm), TenthsText(plan.overlapMm), plan.paperName);
    const double stepX = windowW - plan.overlapMm;
    const double stepY = windowH - plan.overlapMm;
    // A sliver of a millimetre's billionth does not need another sheet.
    const auto count = [](double need, double window, double step) {
        return need <= window ? 1.0 : 1.0 + std::ceil((need - window) / step - 1e-9);
    };
    const double columns = count(box.width(), windowW, stepX);
    const double rows = count(box.height(), windowH, stepY);
    // Far beyond any sheets a printer could print; keeps the counts in range.
    if (columns > 1e7 || rows > 1e7)
        return QStringLiteral("The template is far too large for sheets of %1. "
                              "Export it as one piece instead: one page sized "
                              "to the curve.")
            .arg(plan.paperName);
    plan.columns = int(columns) + extra.width();
    plan.rows = int(rows) + extra.height();
    plan.extraColumns = extra.width();
    plan.extraRows = extra.height();
    plan.templateMm =
        QSizeF(windowW + (plan.columns - 1) * stepX, windowH + (plan.rows - 1) * stepY);
    out.grid = Grid{windowW, windowH, stepX, stepY, plan.columns, plan.rows};
    return {};
}

GridLayout layOutGrid(const TemplateRequest& request, bool landscape, QSize extra = QSize(0, 0),
                      CurveHalf half = CurveHalf::Both)
{
    GridLayout out;
    TemplatePlan& plan = out.plan;
    plan.half = half;
    const auto refused = [&](const QString& reason) {
        plan.ready = false;
        plan.refusal = reason;
        return out;
    };
    setUpPaper(plan, request, landscape);
    if (const QString reason = requestRefusal(request); !reason.isEmpty())
        return refused(reason);
    out.marginOnTemplate = QPointF(plan.marginMm / plan.correction.xFactor(),
                                   plan.marginMm / plan.correction.yFactor());
    placeCurve(plan, request);
    // The curve's box with its border; a piece's, one half and the paper
    // kept beyond its axis.
    const QSizeF box(half == CurveHalf::Both
                         ? 2 * plan.halfWidthMm + 2 * kTemplateBorderMm
                         : plan.halfWidthMm + kTemplateBorderMm + kPieceAxisInsetMm,
                     plan.curveHeightMm + 2 * kTemplateBorderMm);
    if (request.onePiece)
        sizeOnePiece(out, box);
    else if (const QString reason = sizeSheets(out, request, landscape, box, extra);
             !reason.isEmpty())
        return refused(reason);
    const Grid& grid = out.grid;
    // A roll's overview takes a piece of the roll as long as a sheet of A
    // paper of that width.
    plan.overviewPaperMm =
        plan.roll ? QSizeF(plan.rollWidthMm,
                           std::clamp(plan.rollWidthMm * std::sqrt(2.0), 200.0, kMaxPanelMm))
                  : plan.paperMm;
    plan.stepMm = QSizeF(grid.stepX, grid.stepY);
    // The middle of the grid the curve's box needs, any extra cells aside.
    const double wide = grid.windowW + (plan.columns - plan.extraColumns - 1) * grid.stepX;
    const double high = grid.windowH + (plan.rows - plan.extraRows - 1) * grid.stepY;
    const double boxTop = request.onePiece ? 0.0 : (high - box.height()) / 2;
    plan.vertexMm = QPointF(wide / 2, boxTop + kTemplateBorderMm + plan.curveHeightMm);
    if (half != CurveHalf::Both)
        plan.vertexMm.setX(half == CurveHalf::Right ? kPieceAxisInsetMm
                                                    : plan.templateMm.width() - kPieceAxisInsetMm);
    else if (!request.onePiece)
        plan.vertexMm.setX(clearOfColumnEdges(plan.vertexMm.x(), grid, plan.overlapMm,
                                              plan.halfWidthMm + kTemplateBorderMm,
                                              plan.templateMm.width()));
    return out;
}

// The right half of a curve that rises from its vertex (its height never
// falls as x grows), mm from the vertex, y upright; a design's always does.
class RisingHalf {
public:
    // Points of each of up to 65,536 equal bands of height are found by
    // index, so that a search runs over a band's few points, not the curve.
    explicit RisingHalf(const std::vector<QPointF>& half) : half_(half)
    {
        const double top = half.empty() ? 0.0 : half.back().y();
        const std::size_t bands = std::min<std::size_t>(half.size(), 1u << 16);
        if (!(top > 0) || bands == 0)
            return;
        band_ = top / double(bands);
        std::size_t i = 0;
        for (std::size_t b = 0; b <= bands; ++b) {
            while (i < half.size() && half[i].y() < double(b) * band_)
                ++i;
            firstInBand_.push_back(i);
        }
        firstInBand_.push_back(half.size());
    }

    static bool rises(const std::vector<QPointF>& half)
    {
        for (std::size_t i = 1; i < half.size(); ++i)
            if (half[i].y() < half[i - 1].y())
                return false;
        return !half.empty();
    }
    // Where the half first reaches height h; h within its heights.
    double firstAt(double h) const
    {
        const auto [from, to] = around(h);
        const auto it =
            std::lower_bound(from, to, h, [](const QPointF& p, double v) { return p.y() < v; });
        if (it == half_.begin())
            return half_.front().x();
        return it == half_.end() ? half_.back().x() : along(*(it - 1), *it, h);
    }
    // Where the half last lies at or below height h; h within its heights.
    double lastAt(double h) const
    {
        const auto [from, to] = around(h);
        const auto it =
            std::upper_bound(from, to, h, [](double v, const QPointF& p) { return v < p.y(); });
        if (it == half_.end())
            return half_.back().x();
        return it == half_.begin() ? half_.front().x() : along(*(it - 1), *it, h);
    }

private:
    using Points = std::vector<QPointF>::const_iterator;

    // The points among which the first at or above h and the first above h
    // lie: those of h's band and of its neighbours, or all of them.
    std::pair<Points, Points> around(double h) const
    {
        if (firstInBand_.empty() || !(h >= 0))
            return {half_.begin(), half_.end()};
        const double bands = double(firstInBand_.size() - 2);
        const auto b = std::size_t(std::min(std::floor(h / band_), bands));
        const std::size_t from = firstInBand_[b == 0 ? 0 : b - 1];
        const std::size_t to = firstInBand_[std::min(b + 2, firstInBand_.size() - 1)];
        return {half_.begin() + std::ptrdiff_t(from), half_.begin() + std::ptrdiff_t(to)};
    }
    static double along(QPointF a, QPointF b, double h)
    {
        return b.y() > a.y() ? a.x() + (h - a.y()) / (b.y() - a.y()) * (b.x() - a.x()) : a.x();
    }

    const std::vector<QPointF>& half_;
    double band_ = 0;
    // The first point at or above each band's bottom, and the end.
    std::vector<std::size_t> firstInBand_;
};

// A mark with its label as a sheet draws it, mm from the vertex, y down: the
// label to the right of the mark, or to its left where only there it lies
// whole on a printed sheet.
struct MarkBoxes {
    QRectF right, left;
};

// The vertex and the focal point as render/TemplatePdf draws them, each with
// its label at 7 points.
std::vector<MarkBoxes> marksOf(const TemplatePlan& plan)
{
    // A line of text with its baseline at y.
    const auto text = [](double left, double right, double y) {
        return QRectF(QPointF(left, y - kMarkLabelAscentMm),
                      QPointF(right, y + kMarkLabelDescentMm));
    };
    // A piece draws only its own side of the axis.
    const int side = sideOf(plan.half);
    const double from = side > 0 ? 0.0 : -6.5, to = side < 0 ? 0.0 : 6.5;
    const QRectF tick(QPointF(from, -0.5), QPointF(to, 0.5));
    const double f = plan.focalHeightMm;
    const QRectF focus(QPointF(std::max(from, -4.5), -f - 4.5),
                       QPointF(std::min(to, 4.5), -f + 4.5));
    return {
        {tick.united(text(2, 2 + kVertexLabelMm, 4)),
         tick.united(text(-2 - kVertexLabelMm, -2, 4))},
        {focus.united(text(4, 4 + kFocalPointLabelMm, -f - 1.5)),
         focus.united(text(-4 - kFocalPointLabelMm, -4, -f - 1.5))},
    };
}

// Where the axis's name may start, in order (the lower end of its baseline,
// template mm), the vertex at vertex: 45 mm below the top of the axis line;
// where it moves, then every 5 mm up the axis from 10 mm above the vertex,
// a metre at most.
std::vector<QPointF> axisLabelPlaces(const TemplatePlan& plan, QPointF vertex, bool moves)
{
    const double focusY = vertex.y() - plan.focalHeightMm;
    const double top = std::min(focusY, vertex.y() - plan.curveHeightMm) - 5.0;
    std::vector<QPointF> places{QPointF(vertex.x() - 1.5, top + 45.0)};
    for (int k = 0; moves && k < 200; ++k) {
        const double y = vertex.y() - 10.0 - 5.0 * k;
        if (y - kAxisLabelMm < top)
            break;
        places.emplace_back(vertex.x() - 1.5, y);
    }
    return places;
}

// The axis's name from place upwards, its letters to the left of the axis.
QRectF axisLabelBox(QPointF place)
{
    return QRectF(QPointF(place.x() - kMarkLabelAscentMm, place.y() - kAxisLabelMm),
                  QPointF(place.x() + kMarkLabelDescentMm, place.y()));
}

// Whether the marks lie whole on sheets that print for the curve alone, on
// one grid and the vertex anywhere: the vertex's, the focal point's, the
// axis's name (which may move along the axis, as in a fewest-sheets layout).
// A sheet counts where the curve surely shows on it.
class MarkCheck {
public:
    MarkCheck(const TemplatePlan& plan, const Grid& grid, bool axisLabelMoves)
        : plan_(plan), grid_(grid), half_(plan.curveMm), marks_(marksOf(plan)),
          axisLabelMoves_(axisLabelMoves)
    {
    }

    // The curve, for the search that checks its places here.
    const RisingHalf& half() const { return half_; }

    std::vector<bool> keptAt(QPointF vertex) const
    {
        return {kept(0, vertex), kept(1, vertex), kept(2, vertex)};
    }
    // Every mark needed is kept.
    bool keeps(const std::vector<bool>& needed, QPointF vertex) const
    {
        for (std::size_t i = 0; i < needed.size(); ++i)
            if (needed[i] && !kept(i, vertex))
                return false;
        return true;
    }

private:
    bool kept(std::size_t mark, QPointF vertex) const
    {
        // A piece keeps its labels on its own side; the axis's name is the
        // left piece's.
        const int side = sideOf(plan_.half);
        if (mark < marks_.size())
            return (side >= 0 && whole(marks_[mark].right.translated(vertex), vertex)) ||
                   (side <= 0 && whole(marks_[mark].left.translated(vertex), vertex));
        if (side > 0)
            return true;
        for (const QPointF place : axisLabelPlaces(plan_, vertex, axisLabelMoves_))
            if (whole(axisLabelBox(place), vertex))
                return true;
        return false;
    }
    bool whole(const QRectF& box, QPointF vertex) const
    {
        const auto [c0, c1] =
            windowsHolding(box.left(), box.right(), grid_.stepX, grid_.windowW, grid_.columns);
        const auto [r0, r1] =
            windowsHolding(box.top(), box.bottom(), grid_.stepY, grid_.windowH, grid_.rows);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (grid_.window(r, c).contains(box) && curveShowsOn(r, c, vertex))
                    return true;
        return false;
    }
    // Some of the curve lies inside the visible part of cell (r, c), a hair
    // inside its edges: that sheet prints.
    bool curveShowsOn(int r, int c, QPointF vertex) const
    {
        constexpr double kInside = 0.05;
        const QRectF cell = grid_.visible(r, c).adjusted(kInside, kInside, -kInside, -kInside);
        const double h0 = std::max(vertex.y() - cell.bottom(), 0.0);
        const double h1 = std::min(vertex.y() - cell.top(), plan_.curveHeightMm);
        if (!(h1 >= h0))
            return false;
        const double xa = half_.firstAt(h0), xb = half_.lastAt(h1);
        const auto meets = [&](double lo, double hi) {
            return hi >= cell.left() && lo <= cell.right();
        };
        const int side = sideOf(plan_.half);
        return (side >= 0 && meets(vertex.x() + xa, vertex.x() + xb)) ||
               (side <= 0 && meets(vertex.x() - xb, vertex.x() - xa));
    }

    const TemplatePlan& plan_;
    const Grid& grid_;
    RisingHalf half_;
    std::vector<MarkBoxes> marks_;
    bool axisLabelMoves_;
};

// The fewest-sheets layout keeps the curve's ink this far from a cell it does
// not meet, so that no sheet is saved by a hair.
constexpr double kFewestClearanceMm = 2.0;
// Vertex heights tried per grid, at most: a step of half a millimetre or more
// (a millimetre on the wider grid).
constexpr int kFewestHeightSteps = 1000;

// Where the vertex goes, on one grid, for the curve's ink to meet the fewest
// visible cells, each cell it leaves out kFewestClearanceMm clear of it, the
// axis clear of the strips where columns meet (their crosses go there) and
// the marks needed kept whole on sheets the curve prints; of equal counts the
// place nearest the centred vertex. Counted per row from the stretch of the
// curve within the row's band, which a rising curve gives from its two ends;
// so for every height tried the count is a step function of x, exact between
// its steps, and the search costs rows, not curve points.
class FewestSearch {
public:
    // Places that print more than limit are of no use.
    FewestSearch(const TemplatePlan& plan, const Grid& grid, const MarkCheck& marks,
                 const std::vector<bool>& needed, QPointF centre, int limit)
        : plan_(plan), grid_(grid), half_(marks.half()), marks_(marks), needed_(needed),
          centre_(centre), bestCount_(limit)
    {
        const double reachX = plan.halfWidthMm + kTemplateBorderMm;
        const double lowest = kTemplateBorderMm + plan.curveHeightMm;
        xMin_ = reachX;
        xMax_ = plan.templateMm.width() - reachX;
        yMin_ = lowest;
        yMax_ = plan.templateMm.height() - kTemplateBorderMm;
        // Extra cells add only the offsets against the cells that the grid
        // without them cannot give: those beyond its reach (up to which its
        // own search looks) and short of a whole cell's move, which meets
        // the same cells one further on.
        narrowX_ = xMax_ - plan.extraColumns * grid.stepX;
        narrowY_ = yMax_ - plan.extraRows * grid.stepY;
        if (plan.extraColumns > 0)
            xMax_ = std::min(xMax_, reachX + grid.stepX);
        if (plan.extraRows > 0)
            yMax_ = std::min(yMax_, lowest + grid.stepY);
        if (side_ != 0)
            pieceRange();
    }

    // Nothing where no place is clear of those strips and keeps the marks.
    std::optional<QPointF> run()
    {
        if (!(xMax_ >= xMin_) || !(yMax_ >= yMin_))
            return std::nullopt;
        // The wider grid's offsets, a whole cell each way, every millimetre.
        const double step = plan_.extraColumns + plan_.extraRows > 0 ? 1.0 : 0.5;
        const int steps =
            int(std::min(double(kFewestHeightSteps), std::ceil((yMax_ - yMin_) / step)));
        // The centred height first, then the range's heights.
        sweep(std::clamp(centre_.y(), yMin_, yMax_));
        for (int step = 0; step <= steps; ++step)
            sweep(steps == 0 ? yMin_ : yMin_ + (yMax_ - yMin_) * step / steps);
        return best_;
    }

private:
    // A piece's axis lies in its column at the join, clear of the strip
    // where that column meets the next (the crosses go there), leaving room
    // beside it for the label block; every column offset is tried, none
    // twice (the grid holds one column and row more than the half needs).
    void pieceRange()
    {
        const double reachX = plan_.halfWidthMm + kTemplateBorderMm;
        const double width = plan_.templateMm.width();
        const double strip = grid_.stepX + plan_.overlapMm / 2 - kCrossAxisClearanceMm;
        const double label = grid_.windowW - (plan_.overlapMm + kEdgeInsetMm) - kLabelBlockWidthMm -
                             kPieceLabelGapMm;
        const double nearest = std::min(strip, label);
        if (side_ > 0) {
            xMin_ = kPieceAxisInsetMm;
            xMax_ = std::min({nearest, width - reachX, kPieceAxisInsetMm + grid_.stepX});
        } else {
            xMin_ = std::max({width - nearest, reachX, width - kPieceAxisInsetMm - grid_.stepX});
            xMax_ = width - kPieceAxisInsetMm;
        }
        // Nothing left to the grid without the extra cells.
        narrowX_ = xMin_;
        narrowY_ = yMin_ - 1.0;
    }

    // The ink in one row's band, in x from the vertex: one stretch through
    // the vertex, or one on each side.
    struct RowInk {
        double lo0, hi0, lo1, hi1;
        bool split;
    };

    int cell(double x) const
    {
        return int(std::clamp(std::floor(x / grid_.stepX), 0.0, double(grid_.columns - 1)));
    }
    int columnsMet(const RowInk& row, double vx) const
    {
        const int a0 = cell(vx + row.lo0), a1 = cell(vx + row.hi0);
        if (!row.split)
            return a1 - a0 + 1;
        const int b0 = cell(vx + row.lo1), b1 = cell(vx + row.hi1);
        return (a1 - a0 + 1) + (b1 - b0 + 1) - std::max(0, a1 - b0 + 1);
    }
    bool axisClear(double vx) const
    {
        if (side_ != 0)
            return true;
        const double k = std::round((vx - plan_.overlapMm / 2) / grid_.stepX);
        return k < 1 || k > grid_.columns - 1 ||
               std::abs(vx - (k * grid_.stepX + plan_.overlapMm / 2)) >= kCrossAxisClearanceMm;
    }

    // Each row's ink with the vertex at height vy, widened by the clearance.
    void bandInk(double vy)
    {
        const double m = kInkReachMm + kFewestClearanceMm;
        rows_.clear();
        for (int r = 0; r < grid_.rows; ++r) {
            const double top = r * grid_.stepY;
            const double bottom = grid_.visibleEnd(r, grid_.rows, grid_.stepY, grid_.windowH);
            const double h0 = vy - bottom - m, h1 = vy - top + m;
            if (h1 < 0 || h0 > plan_.curveHeightMm)
                continue;
            const double xb = h1 >= plan_.curveHeightMm ? plan_.halfWidthMm : half_.lastAt(h1);
            const double xa = h0 <= 0 ? 0.0 : half_.firstAt(h0);
            if (side_ > 0)
                rows_.push_back({xa - m, xb + m, 0, 0, false});
            else if (side_ < 0)
                rows_.push_back({-xb - m, -xa + m, 0, 0, false});
            else if (xa - m <= 0)
                rows_.push_back({-xb - m, xb + m, 0, 0, false});
            else
                rows_.push_back({-xb - m, -xa + m, xa - m, xb + m, true});
        }
    }

    // The vertex x at which some row's count may change (that row's index),
    // or the axis comes near a strip where columns meet (-1); sorted.
    void columnEvents()
    {
        events_.clear();
        const auto add = [&](double offset, int row) {
            // The vertex x at which x = offset from it lies on a column's edge.
            const double k0 = std::max(1.0, std::ceil((xFrom_ + offset) / grid_.stepX));
            const double k1 =
                std::min(double(grid_.columns - 1), std::floor((xMax_ + offset) / grid_.stepX));
            for (double k = k0; k <= k1; ++k)
                events_.emplace_back(k * grid_.stepX - offset, row);
        };
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const RowInk& row = rows_[i];
            for (double e : {row.lo0, row.hi0})
                add(e, int(i));
            if (row.split)
                for (double e : {row.lo1, row.hi1})
                    add(e, int(i));
        }
        for (double side : {-kCrossAxisClearanceMm, kCrossAxisClearanceMm})
            add(-(plan_.overlapMm / 2 + side), -1);
        // Events at one place may come in any order: nothing lies between them.
        std::sort(events_.begin(), events_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    // Every stretch of x between events at height vy, its count kept up to
    // date row by row.
    void sweep(double vy)
    {
        xFrom_ = xMin_;
        if (vy <= narrowY_ && (plan_.extraColumns > 0 || plan_.extraRows > 0)) {
            if (plan_.extraColumns == 0)
                return;
            xFrom_ = std::max(xMin_, narrowX_);
        }
        if (!(xMax_ >= xFrom_))
            return;
        bandInk(vy);
        columnEvents();
        cuts_.assign(1, xFrom_);
        for (const auto& e : events_)
            cuts_.push_back(std::clamp(e.first, xFrom_, xMax_));
        cuts_.push_back(xMax_);
        rowCount_.assign(rows_.size(), 0);
        int total = 0;
        bool counted = false;
        changed_.clear();
        for (std::size_t j = 0; j + 1 < cuts_.size(); ++j) {
            if (j > 0 && events_[j - 1].second >= 0)
                changed_.push_back(events_[j - 1].second);
            const double lo = cuts_[j], hi = cuts_[j + 1];
            if (!(hi > lo) && cuts_.size() > 2)
                continue;
            const double mid = (lo + hi) / 2;
            if (!counted) {
                for (std::size_t i = 0; i < rows_.size(); ++i)
                    total += rowCount_[i] = columnsMet(rows_[i], mid);
                counted = true;
            } else {
                for (int i : changed_) {
                    total -= rowCount_[std::size_t(i)];
                    total += rowCount_[std::size_t(i)] = columnsMet(rows_[std::size_t(i)], mid);
                }
            }
            changed_.clear();
            if (axisClear(mid))
                consider(QPointF(std::clamp(centre_.x(), lo, hi), vy), total);
        }
    }

    void consider(QPointF at, int count)
    {
        if (count > bestCount_)
            return;
        const QPointF d = at - centre_;
        const double distance = QPointF::dotProduct(d, d);
        if (count == bestCount_ && distance >= bestDistance_)
            return;
        if (!marks_.keeps(needed_, at))
            return;
        best_ = at;
        bestCount_ = count;
        bestDistance_ = distance;
    }

    const TemplatePlan& plan_;
    const Grid& grid_;
    const RisingHalf& half_;
    const MarkCheck& marks_;
    const std::vector<bool>& needed_;
    QPointF centre_;
    int side_ = sideOf(plan_.half);
    // The vertex places searched, and the reach of the grid without the
    // extra cells.
    double xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0, narrowX_ = 0, narrowY_ = 0;
    double xFrom_ = 0; // the first x searched at the height in hand
    std::optional<QPointF> best_;
    int bestCount_;
    double bestDistance_ = std::numeric_limits<double>::infinity();
    std::vector<RowInk> rows_;
    std::vector<std::pair<double, int>> events_;
    std::vector<int> rowCount_, changed_;
    std::vector<double> cuts_;
};

// The plan on its grid with its vertex placed: the sheets that print, their
// cut edges and crosses, the label blocks; refused beyond kMaxTemplateSheets.
TemplatePlan finishPlan(GridLayout layout)
{
    TemplatePlan& plan = layout.plan;
    const Grid& grid = layout.grid;
    const HalfCurve curve(plan.curveMm);
    // The sheets that would print are counted before any grid is built: a
    // long curve crosses a few of a great many cells.
    if (!plan.onePiece) {
        const std::size_t printed =
            cellsWithInk(plan.curveMm, plan.vertexMm, grid, false, plan.half).size();
        if (printed > std::size_t(kMaxTemplateSheets))
            return refuse(std::move(plan),
                          QStringLiteral("The template would print %1 of %2 (a grid of %3); "
                                         "the most is %4. Export it as one piece instead: "
                                         "one page sized to the curve.")
                              .arg(plan.roll ? QStringLiteral("%1 panels").arg(printed)
                                             : SheetCountText(int(printed)),
                                   plan.paperName, GridText(plan))
                              .arg(kMaxTemplateSheets));
    }

    for (int r = 0; r < plan.rows; ++r)
        for (int c = 0; c < plan.columns; ++c) {
            TemplateSheet sheet;
            sheet.row = r;
            sheet.column = c;
            sheet.windowMm = grid.window(r, c);
            sheet.paperOriginMm = sheet.windowMm.topLeft() - layout.marginOnTemplate;
            plan.sheets.push_back(sheet);
        }
    markPrinted(plan, grid);

    const auto at = [&](int r, int c) -> TemplateSheet* {
        if (r < 0 || c < 0 || r >= plan.rows || c >= plan.columns)
            return nullptr;
        TemplateSheet& s = plan.sheets[std::size_t(r * plan.columns + c)];
        return s.printed ? &s : nullptr;
    };
    const bool butt = plan.overlapMm <= 0.0;
    for (TemplateSheet& s : plan.sheets) {
        if (!s.printed)
            continue;
        s.cutLeft = at(s.row, s.column - 1) != nullptr;
        s.cutTop = at(s.row - 1, s.column) != nullptr;
        const bool right = at(s.row, s.column + 1) != nullptr;
        const bool below = at(s.row + 1, s.column) != nullptr;
        s.cutRight = butt && right;
        s.cutBottom = butt && below;
        s.underRight = !butt && right;
        s.underBottom = !butt && below;
        const int index = s.row * plan.columns + s.column;
        if (right)
            addCrosses(plan, curve, index, index + 1, true);
        if (below)
            addCrosses(plan, curve, index, index + plan.columns, false);
    }
    for (TemplateSheet& s : plan.sheets)
        if (s.printed)
            s.labelMm = placeLabel(plan, curve, s);
    plan.ready = true;
    return std::move(plan);
}

// Sheets whose visible cell the curve's ink meets, the vertex at vertex.
int printedAt(const GridLayout& layout, QPointF vertex)
{
    return int(std::min<std::size_t>(
        cellsWithInk(layout.plan.curveMm, vertex, layout.grid, false, layout.plan.half).size(),
        std::size_t(std::numeric_limits<int>::max())));
}

} // namespace

namespace {

// The curve placed where the request puts its vertex, on the grid the
// request names, or the one piece.
TemplatePlan planPlaced(const TemplateRequest& request)
{
    const QSize extra = request.onePiece ? QSize(0, 0)
                                         : QSize(std::clamp(request.extraColumns, 0, 1),
                                                 std::clamp(request.extraRows, 0, 1));
    GridLayout layout = layOutGrid(request, request.landscape, extra);
    if (layout.refused() || request.onePiece)
        return layout.refused() ? std::move(layout.plan) : finishPlan(std::move(layout));
    TemplatePlan& plan = layout.plan;
    // lo wins where rounding leaves hi a hair below it.
    const auto keep = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    const double reachX = plan.halfWidthMm + kTemplateBorderMm;
    plan.vertexMm.setX(keep(request.vertexMm->x(), reachX, plan.templateMm.width() - reachX));
    plan.vertexMm.setY(keep(request.vertexMm->y(), kTemplateBorderMm + plan.curveHeightMm,
                            plan.templateMm.height() - kTemplateBorderMm));
    // A placement that puts the axis where two columns meet moves off it
    // by the least that keeps their crosses clear of it.
    plan.vertexMm.setX(clearOfColumnEdges(plan.vertexMm.x(), layout.grid, plan.overlapMm, reachX,
                                          plan.templateMm.width()));
    plan.placedByHand = true;
    return finishPlan(std::move(layout));
}

// The marks the fewest sheets must keep: the vertex's always, the focal
// point's and the axis's where the centred layout keeps them.
std::vector<bool> marksNeeded(const GridLayout& centred)
{
    if (!RisingHalf::rises(centred.plan.curveMm))
        return {};
    std::vector<bool> needed =
        MarkCheck(centred.plan, centred.grid, false).keptAt(centred.plan.vertexMm);
    needed.front() = true;
    return needed;
}

// The fewest-sheets vertex on this layout's grid, set as its vertex, and
// the sheets that then print; nothing where none keeps the marks needed
// and prints at most limit.
std::optional<int> placeFewest(GridLayout& layout, const std::vector<bool>& needed, QPointF centre,
                               int limit)
{
    TemplatePlan& plan = layout.plan;
    if (!RisingHalf::rises(plan.curveMm))
        return std::nullopt;
    const MarkCheck marks(plan, layout.grid, true);
    const std::optional<QPointF> v =
        FewestSearch(plan, layout.grid, marks, needed, centre, limit).run();
    if (!v)
        return std::nullopt;
    // Moved off a strip where columns meet where the place found lies at the
    // end of its stretch, and checked again.
    const QPointF fewest(clearOfColumnEdges(v->x(), layout.grid, plan.overlapMm,
                                            plan.halfWidthMm + kTemplateBorderMm,
                                            plan.templateMm.width()),
                         v->y());
    const int count = printedAt(layout, fewest);
    if (count > limit || !marks.keeps(needed, fewest))
        return std::nullopt;
    plan.vertexMm = fewest;
    return count;
}

// One orientation: the centred layout and the fewest sheets, on the
// centred layout's grid or one with an extra column or row.
struct Option {
    GridLayout centred, fewest;
    int centredCount = 0, fewestCount = 0;
};

// The layout on a grid of one more column and one more row.
GridLayout widened(const GridLayout& layout)
{
    GridLayout wide = layout;
    TemplatePlan& plan = wide.plan;
    Grid& grid = wide.grid;
    grid.columns = ++plan.columns;
    grid.rows = ++plan.rows;
    ++plan.extraColumns;
    ++plan.extraRows;
    plan.templateMm = QSizeF(grid.windowW + (plan.columns - 1) * grid.stepX,
                             grid.windowH + (plan.rows - 1) * grid.stepY);
    return wide;
}

// Without the extra column and row wherever no sheet in it prints and the
// curve's box stays on the grid: the same sheets print, as the cell before
// it only gains the strip that the dropped one covered, free of ink.
void narrowed(GridLayout& layout)
{
    TemplatePlan& plan = layout.plan;
    Grid& grid = layout.grid;
    const auto cells = cellsWithInk(plan.curveMm, plan.vertexMm, grid, false, plan.half);
    const auto unused = [&](auto lineOf, int last) {
        return std::none_of(cells.begin(), cells.end(),
                            [&](std::int64_t index) { return lineOf(index) == last; });
    };
    if (plan.extraColumns > 0 &&
        unused([&](std::int64_t i) { return i % grid.columns; }, grid.columns - 1) &&
        plan.vertexMm.x() + plan.halfWidthMm + kTemplateBorderMm <=
            plan.templateMm.width() - grid.stepX) {
        grid.columns = --plan.columns;
        --plan.extraColumns;
    }
    if (plan.extraRows > 0 &&
        unused([&](std::int64_t i) { return i / grid.columns; }, grid.rows - 1) &&
        plan.vertexMm.y() + kTemplateBorderMm <= plan.templateMm.height() - grid.stepY) {
        grid.rows = --plan.rows;
        --plan.extraRows;
    }
    plan.templateMm = QSizeF(grid.windowW + (plan.columns - 1) * grid.stepX,
                             grid.windowH + (plan.rows - 1) * grid.stepY);
}

Option layOutOption(GridLayout centred, const std::vector<bool>& needed, QPointF centre)
{
    Option option;
    option.centredCount = printedAt(centred, centred.plan.vertexMm);
    option.fewest = centred;
    // Turned, the curve in the middle may lose a mark.
    const bool keeps =
        !RisingHalf::rises(centred.plan.curveMm) ||
        MarkCheck(centred.plan, centred.grid, true).keeps(needed, centred.plan.vertexMm);
    option.fewestCount = keeps ? option.centredCount : std::numeric_limits<int>::max();
    // On the centred grid as few as centred will do: the place found keeps
    // the axis off the strips where columns meet, which a grid too tight to
    // centre the curve clear of them may not.
    if (const std::optional<int> count =
            placeFewest(option.fewest, needed, centre, option.centredCount))
        option.fewestCount = *count;
    // A wider grid must save more.
    GridLayout wide = widened(centred);
    if (const std::optional<int> count = placeFewest(
            wide, needed, centre, std::min(option.fewestCount - 1, option.centredCount))) {
        narrowed(wide);
        option.fewest = std::move(wide);
        option.fewestCount = *count;
    }
    option.centred = std::move(centred);
    return option;
}

// The left piece without its first column where nothing prints on it and
// the half's box stays on the grid (the right piece's far column and either
// piece's last row go as the whole curve's do, narrowed).
void narrowedLeftPiece(GridLayout& layout)
{
    TemplatePlan& plan = layout.plan;
    Grid& grid = layout.grid;
    const auto cells = cellsWithInk(plan.curveMm, plan.vertexMm, grid, false, plan.half);
    const bool unused = std::none_of(cells.begin(), cells.end(),
                                     [&](std::int64_t i) { return i % grid.columns == 0; });
    if (plan.extraColumns > 0 && unused &&
        plan.vertexMm.x() - plan.halfWidthMm - kTemplateBorderMm >= grid.stepX) {
        grid.columns = --plan.columns;
        --plan.extraColumns;
        plan.vertexMm.rx() -= grid.stepX;
        plan.templateMm.rwidth() -= grid.stepX;
    }
}

// One half on a piece of its own: the axis placed at the join where the
// fewest sheets print, then the unused extra column and row dropped; the
// sheets that print, or nothing where no place keeps the marks needed
// within limit sheets.
std::optional<int> placePiece(GridLayout& piece, const std::vector<bool>& needed, int limit)
{
    TemplatePlan& plan = piece.plan;
    const MarkCheck marks(plan, piece.grid, true);
    // Of equal counts, the least paper beyond the axis.
    const double join = plan.half == CurveHalf::Right ? 0.0 : plan.templateMm.width();
    const std::optional<QPointF> v =
        FewestSearch(plan, piece.grid, marks, needed, QPointF(join, plan.vertexMm.y()), limit)
            .run();
    if (!v)
        return std::nullopt;
    const int count = printedAt(piece, *v);
    if (count > limit || !marks.keeps(needed, *v))
        return std::nullopt;
    plan.vertexMm = *v;
    if (plan.half == CurveHalf::Left)
        narrowedLeftPiece(piece);
    narrowed(piece);
    return count;
}

// The two halves, each on its own piece of sheets, and how many print.
struct SplitOption {
    GridLayout left, right;
    int count = 0;
};

// The split in one orientation, where it prints at most limit sheets.
std::optional<SplitOption> layOutSplit(const TemplateRequest& request, bool landscape,
                                       const std::vector<bool>& needed, int limit)
{
    SplitOption split;
    split.right = layOutGrid(request, landscape, QSize(1, 1), CurveHalf::Right);
    if (limit < 2 || split.right.refused() || !RisingHalf::rises(split.right.plan.curveMm))
        return std::nullopt;
    // A rising half meets at least as many cells as the columns and rows it
    // spans, less one, wherever it lies (a cell is a step wide, the last a
    // window): where both halves need more than limit, nothing is searched.
    const Grid& grid = split.right.grid;
    const auto spans = [](double length, double window, double step) {
        return length <= window ? 1.0 : 1.0 + std::ceil((length - window) / step);
    };
    const double least = spans(split.right.plan.halfWidthMm, grid.windowW, grid.stepX) +
                         spans(split.right.plan.curveHeightMm, grid.windowH, grid.stepY) - 1.0;
    if (2.0 * least > double(limit))
        return std::nullopt;
    // Each piece prints at least one sheet.
    const std::optional<int> right = placePiece(split.right, needed, limit - 1);
    // The left half is the right one mirrored: on a grid of its own it
    // prints as many sheets, or one fewer where the overlaps' side favours it
    // (no fewer, over thousands of layouts); not searched where it would
    // have to print fewer still.
    if (!right || limit - *right < *right - 1)
        return std::nullopt;
    split.left = layOutGrid(request, landscape, QSize(1, 1), CurveHalf::Left);
    const std::optional<int> left = placePiece(split.left, needed, limit - *right);
    if (!left)
        return std::nullopt;
    split.count = *left + *right;
    return split;
}

// The split that prints fewer sheets than limit, in either orientation the
// options are in (the first wins a tie); nothing for a roll.
std::optional<SplitOption> bestSplit(const TemplateRequest& request,
                                     const std::vector<Option>& options,
                                     const std::vector<bool>& needed, int limit)
{
    std::optional<SplitOption> best;
    if (request.rollWidthMm != 0.0)
        return best;
    // More would be refused.
    limit = std::min(limit, kMaxTemplateSheets + 1);
    for (const Option& option : options)
        if (std::optional<SplitOption> split = layOutSplit(
                request, option.centred.plan.landscape, needed, (best ? best->count : limit) - 1))
            best = std::move(split);
    return best;
}

// The two pieces finished, their sheets numbered on from the left piece's
// through the right's, and the plan that holds them: the pieces cut at the
// axis and butted there, their vertices meeting.
TemplatePlan finishSplit(SplitOption split, int centredCount)
{
    TemplatePlan left = finishPlan(std::move(split.left));
    TemplatePlan right = finishPlan(std::move(split.right));
    if (!left.ready || !right.ready)
        return left.ready ? std::move(right) : std::move(left);
    const int total = left.printedCount + right.printedCount;
    for (TemplateSheet& sheet : right.sheets)
        if (sheet.printed)
            sheet.number += left.printedCount;
    TemplatePlan joined = right; // the paper, the options and the curve
    joined.half = CurveHalf::Both;
    joined.sheets.clear();
    joined.crosses.clear();
    joined.rows = joined.columns = joined.extraColumns = joined.extraRows = 0;
    const double vertexY = std::max(left.vertexMm.y(), right.vertexMm.y());
    left.pieceOffsetMm = QPointF(0, vertexY - left.vertexMm.y());
    right.pieceOffsetMm =
        QPointF(left.vertexMm.x() - right.vertexMm.x(), vertexY - right.vertexMm.y());
    joined.vertexMm = QPointF(left.vertexMm.x(), vertexY);
    joined.templateMm = QSizeF(left.vertexMm.x() + right.templateMm.width() - right.vertexMm.x(),
                               std::max(left.templateMm.height() + left.pieceOffsetMm.y(),
                                        right.templateMm.height() + right.pieceOffsetMm.y()));
    for (TemplatePlan* plan : {&joined, &left, &right}) {
        plan->layout = TemplateLayout::Fewest;
        plan->centredCount = centredCount;
        plan->fewestCount = total;
        plan->fewestSplit = true;
        plan->sheetsInTemplate = total;
    }
    joined.printedCount = total;
    joined.pieces.push_back(std::move(left));
    joined.pieces.push_back(std::move(right));
    return joined;
}

// The centred layout (in the orientation asked for, else portrait where the
// paper has room) and the fewest sheets (which may turn the paper; the first
// wins a tie); the fewest where asked for and it saves sheets.
TemplatePlan planByLayout(const TemplateRequest& request)
{
    std::vector<Option> options;
    std::optional<TemplatePlan> firstRefusal;
    std::vector<bool> needed;
    QPointF centre;
    const bool turn =
        request.rollWidthMm == 0.0 && !request.customPaperMm && request.chooseOrientation;
    for (bool landscape :
         turn ? std::vector<bool>{false, true} : std::vector<bool>{request.landscape}) {
        GridLayout centred = layOutGrid(request, landscape);
        if (centred.refused()) {
            if (!firstRefusal)
                firstRefusal = std::move(centred.plan);
            continue;
        }
        if (options.empty())
            needed = marksNeeded(centred);
        centre = centred.plan.vertexMm;
        options.push_back(layOutOption(std::move(centred), needed, centre));
    }
    if (options.empty())
        return std::move(*firstRefusal);
    std::size_t fewest = 0;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].fewestCount < options[fewest].fewestCount)
            fewest = i;
    const int centredCount = options.front().centredCount;
    const int fewestCount = options[fewest].fewestCount;
    std::optional<SplitOption> split =
        bestSplit(request, options, needed, std::min(fewestCount, centredCount));
    const bool splits = split && split->count <= kMaxTemplateSheets;
    if (splits && request.layout == TemplateLayout::Fewest) {
        TemplatePlan plan = finishSplit(std::move(*split), centredCount);
        plan.wholeFewestCount = std::min(fewestCount, centredCount);
        return plan;
    }
    const bool useFewest = request.layout == TemplateLayout::Fewest && fewestCount < centredCount;
    GridLayout layout =
        useFewest ? std::move(options[fewest].fewest) : std::move(options.front().centred);
    layout.plan.layout = useFewest ? TemplateLayout::Fewest : TemplateLayout::Centred;
    layout.plan.centredCount = centredCount;
    layout.plan.fewestCount = splits ? split->count : std::min(fewestCount, centredCount);
    layout.plan.fewestSplit = splits;
    layout.plan.wholeFewestCount = std::min(fewestCount, centredCount);
    return finishPlan(std::move(layout));
}

} // namespace

TemplatePlan PlanTemplate(const TemplateRequest& request)
{
    const bool placed = request.vertexMm && !request.onePiece &&
                        std::isfinite(request.vertexMm->x()) &&
                        std::isfinite(request.vertexMm->y());
    return placed || request.onePiece ? planPlaced(request) : planByLayout(request);
}

QPointF AxisLabelPlace(const TemplatePlan& plan)
{
    const bool moves = plan.layout == TemplateLayout::Fewest && !plan.placedByHand;
    const std::vector<QPointF> places = axisLabelPlaces(plan, plan.vertexMm, moves);
    for (const QPointF place : places)
        if (plan.wholeOnAPrintedSheet(axisLabelBox(place)))
            return place;
    return places.front();
}

QString LayoutSavingText(const TemplatePlan& plan)
{
    if (!plan.ready || plan.onePiece || plan.placedByHand)
        return {};
    // A roll's pieces are panels.
    const QString pieces = plan.roll ? QStringLiteral("panels") : QStringLiteral("sheets");
    const QString how =
        plan.fewestSplit ? QStringLiteral(", in two halves joined at the axis") : QString();
    if (plan.layout == TemplateLayout::Fewest && plan.centredCount > plan.printedCount)
        return QStringLiteral("Fewest %1: %2 instead of %3 centred%4.")
            .arg(pieces)
            .arg(plan.printedCount)
            .arg(plan.centredCount)
            .arg(how);
    if (plan.layout == TemplateLayout::Centred && plan.fewestCount > 0 &&
        plan.fewestCount < plan.printedCount)
        return QStringLiteral("Fewest %1 would print %2%3.")
            .arg(pieces)
            .arg(plan.fewestCount)
            .arg(how);
    return {};
}

QString CurveHalfName(CurveHalf half)
{
    return half == CurveHalf::Left    ? QStringLiteral("left half")
           : half == CurveHalf::Right ? QStringLiteral("right half")
                                      : QString();
}

QString TemplateLayoutName(TemplateLayout layout)
{
    return layout == TemplateLayout::Fewest ? QStringLiteral("fewest") : QStringLiteral("centred");
}

std::optional<TemplateLayout> TemplateLayoutNamed(QStringView name)
{
    for (TemplateLayout layout : {TemplateLayout::Fewest, TemplateLayout::Centred})
        if (name.compare(TemplateLayoutName(layout), Qt::CaseInsensitive) == 0)
            return layout;
    return std::nullopt;
}
