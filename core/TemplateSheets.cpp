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
                                       const Grid& g, bool windows)
{
    std::vector<std::int64_t> met;
    const auto onTemplate = [&](QPointF p) {
        return QPointF(vertex.x() + p.x(), vertex.y() - p.y());
    };
    for (int side : {1, -1}) {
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
    for (std::int64_t index : cellsWithInk(plan.curveMm, plan.vertexMm, grid, false))
        plan.sheets[std::size_t(index)].printed = true;
    for (std::int64_t index : cellsWithInk(plan.curveMm, plan.vertexMm, grid, true)) {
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
        // Nowhere on the axis's line, not even beyond its drawn ends.
        if (std::abs(p.x() - plan.vertexMm.x()) < kCrossAxisClearanceMm)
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

QString DescribeTemplate(const TemplatePlan& plan)
{
    if (!plan.ready)
        return plan.refusal;
    if (plan.onePiece)
        return QStringLiteral("One page of %1 \u00d7 %2 mm.")
            .arg(TenthsText(plan.paperMm.width()), TenthsText(plan.paperMm.height()));
    const int cells = plan.rows * plan.columns;
    QString text = QStringLiteral("%1, %2 %3 of %4")
                       .arg(PrintedSheetsText(plan))
                       .arg(plan.rows)
                       .arg(plan.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                       .arg(plan.columns);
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
    const auto range = [](double lo, double hi, double step, double size, int count) {
        // Sheet i's window covers [i * step, i * step + size].
        const double first = std::max(0.0, std::ceil((hi - size) / step - 1e-9));
        const double last = std::min(double(count - 1), std::floor(lo / step + 1e-9));
        return std::pair<int, int>(int(std::min(first, double(count))), int(std::max(last, -1.0)));
    };
    const auto [c0, c1] =
        range(boxMm.left(), boxMm.right(), stepMm.width(), window.width(), columns);
    const auto [r0, r1] =
        range(boxMm.top(), boxMm.bottom(), stepMm.height(), window.height(), rows);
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

GridLayout layOutGrid(const TemplateRequest& request, bool landscape)
{
    GridLayout out;
    TemplatePlan& plan = out.plan;
    const auto refused = [&](const QString& reason) {
        plan.ready = false;
        plan.refusal = reason;
        return out;
    };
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

    if (request.curve.empty())
        return refused(QStringLiteral("There is no curve to print."));
    for (const CurvePoint& p : request.curve)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return refused(QStringLiteral("The curve holds a point that is not a number."));
    if (!std::isfinite(request.focalHeight) || request.focalHeight <= 0)
        return refused(QStringLiteral("The focal height is not a positive number."));
    if (!(request.marginMm >= 0 && request.marginMm <= kMaxTemplateMarginMm))
        return refused(QStringLiteral("The margin must be from 0 to %1 mm.")
                           .arg(TenthsText(kMaxTemplateMarginMm)));
    if (!(request.overlapMm >= 0 && request.overlapMm <= kMaxTemplateOverlapMm))
        return refused(QStringLiteral("The overlap must be from 0 to %1 mm.")
                           .arg(TenthsText(kMaxTemplateOverlapMm)));
    if (custom && !(request.customPaperMm->width() >= 1 && request.customPaperMm->height() >= 1 &&
                    request.customPaperMm->width() < 1e5 && request.customPaperMm->height() < 1e5))
        return refused(QStringLiteral("The printer's paper has no usable size."));

    plan.roll = request.rollWidthMm != 0.0 && !request.onePiece;
    if (plan.roll) {
        if (!(request.rollWidthMm >= kMinRollWidthMm && request.rollWidthMm <= kMaxRollWidthMm))
            return refused(QStringLiteral("The roll width must be from %1 to %2 mm.")
                               .arg(TenthsText(kMinRollWidthMm), TenthsText(kMaxRollWidthMm)));
        plan.rollWidthMm = request.rollWidthMm;
        plan.paperName = QStringLiteral("Roll %1 mm").arg(TenthsText(request.rollWidthMm));
    }
    if (!IsPlausibleCorrection(request.correction))
        return refused(QStringLiteral("The printer correction must be from %1 to %2.")
                           .arg(CorrectionPercentText(-kMaxPrinterCorrectionPercent),
                                CorrectionPercentText(kMaxPrinterCorrectionPercent)));
    const double fx = plan.correction.xFactor(), fy = plan.correction.yFactor();
    // The margin on paper, in template millimetres.
    out.marginOnTemplate = QPointF(plan.marginMm / fx, plan.marginMm / fy);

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

    // The curve's box with its border.
    const QSizeF box(2 * plan.halfWidthMm + 2 * kTemplateBorderMm,
                     plan.curveHeightMm + 2 * kTemplateBorderMm);
    double windowW = 0, windowH = 0, stepX = 0, stepY = 0;
    double boxTop = 0;
    if (request.onePiece) {
        windowW = std::max(box.width(), kLabelBlockWidthMm + 2 * kEdgeInsetMm);
        windowH = box.height() + (plan.labelHeightMm + kOnePieceLabelStripMm);
        plan.paperMm = QSizeF(windowW * fx + 2 * plan.marginMm, windowH * fy + 2 * plan.marginMm);
        plan.columns = plan.rows = 1;
        stepX = windowW;
        stepY = windowH;
        plan.templateMm = QSizeF(windowW, windowH);
    } else {
        const QSizeF portrait = PaperSizeMm(request.paper);
        plan.paperMm = custom      ? *request.customPaperMm
                       : landscape ? portrait.transposed()
                                   : portrait;
        if (plan.roll) {
            plan.paperMm = rollPanel(box, plan.rollWidthMm, plan.marginMm, plan.overlapMm, fx, fy);
            plan.landscape = plan.paperMm.width() > plan.paperMm.height();
        }
        windowW = (plan.paperMm.width() - 2 * plan.marginMm) / fx;
        windowH = (plan.paperMm.height() - 2 * plan.marginMm) / fy;
        if (!sheetHasRoom(QSizeF(windowW, windowH), plan.overlapMm, plan.labelHeightMm))
            return refused(
                QStringLiteral("A margin of %1 mm and an overlap of %2 mm leave "
                               "too little of the %3 sheet to print on.")
                    .arg(TenthsText(plan.marginMm), TenthsText(plan.overlapMm), plan.paperName));
        stepX = windowW - plan.overlapMm;
        stepY = windowH - plan.overlapMm;
        // A sliver of a millimetre's billionth does not need another sheet.
        const auto count = [](double need, double window, double step) {
            return need <= window ? 1.0 : 1.0 + std::ceil((need - window) / step - 1e-9);
        };
        const double columns = count(box.width(), windowW, stepX);
        const double rows = count(box.height(), windowH, stepY);
        // Far beyond any sheets a printer could print; keeps the counts in range.
        if (columns > 1e7 || rows > 1e7)
            return refused(QStringLiteral("The template is far too large for sheets of %1. "
                                          "Export it as one piece instead: one page sized "
                                          "to the curve.")
                               .arg(plan.paperName));
        plan.columns = int(columns);
        plan.rows = int(rows);
        plan.templateMm =
            QSizeF(windowW + (plan.columns - 1) * stepX, windowH + (plan.rows - 1) * stepY);
        boxTop = (plan.templateMm.height() - box.height()) / 2;
    }
    out.grid = Grid{windowW, windowH, stepX, stepY, plan.columns, plan.rows};
    const Grid& grid = out.grid;
    // A roll's overview takes a piece of the roll as long as a sheet of A
    // paper of that width.
    plan.overviewPaperMm =
        plan.roll ? QSizeF(plan.rollWidthMm,
                           std::clamp(plan.rollWidthMm * std::sqrt(2.0), 200.0, kMaxPanelMm))
                  : plan.paperMm;
    plan.stepMm = QSizeF(stepX, stepY);
    plan.vertexMm =
        QPointF(plan.templateMm.width() / 2, boxTop + kTemplateBorderMm + plan.curveHeightMm);
    if (!request.onePiece)
        plan.vertexMm.setX(clearOfColumnEdges(plan.vertexMm.x(), grid, plan.overlapMm,
                                              plan.halfWidthMm + kTemplateBorderMm,
                                              plan.templateMm.width()));
    return out;
}

// The fewest-sheets layout keeps the curve's ink this far from a cell it does
// not meet, so that no sheet is saved by a hair.
constexpr double kFewestClearanceMm = 2.0;
// Vertex heights tried per grid, at most: a step of half a millimetre or more.
constexpr int kFewestHeightSteps = 1000;

// Where the vertex goes, on this grid, for the curve's ink to meet the
// fewest visible cells, each cell it leaves out kFewestClearanceMm clear of
// it and the axis clear of the strips where columns meet (their crosses go
// there); of equal counts the place nearest the centred vertex. Counted per
// row from the stretch of the curve within the row's band, which a curve
// rising from its vertex gives from its two ends; so for every height tried
// the count is a step function of x, exact between its steps, and the search
// costs rows, not curve points. Nothing where the curve does not rise from
// its vertex (a design's always does) or no place is clear of those strips.
std::optional<QPointF> fewestVertex(const TemplatePlan& plan, const Grid& grid)
{
    const std::vector<QPointF>& half = plan.curveMm;
    for (std::size_t i = 1; i < half.size(); ++i)
        if (half[i].y() < half[i - 1].y())
            return std::nullopt;
    const double reachX = plan.halfWidthMm + kTemplateBorderMm;
    const double xMin = reachX, xMax = plan.templateMm.width() - reachX;
    const double yMin = kTemplateBorderMm + plan.curveHeightMm;
    const double yMax = plan.templateMm.height() - kTemplateBorderMm;
    if (!(xMax >= xMin) || !(yMax >= yMin))
        return std::nullopt;
    const double m = kInkReachMm + kFewestClearanceMm;
    const QPointF centre = plan.vertexMm;

    // Where the half curve, x >= 0, first reaches height h and last lies at
    // or below it; h within its heights.
    const auto along = [](QPointF a, QPointF b, double h) {
        return b.y() > a.y() ? a.x() + (h - a.y()) / (b.y() - a.y()) * (b.x() - a.x()) : a.x();
    };
    const auto firstAt = [&](double h) {
        const auto it = std::lower_bound(half.begin(), half.end(), h,
                                         [](const QPointF& p, double v) { return p.y() < v; });
        if (it == half.begin())
            return half.front().x();
        return it == half.end() ? half.back().x() : along(*(it - 1), *it, h);
    };
    const auto lastAt = [&](double h) {
        const auto it = std::upper_bound(half.begin(), half.end(), h,
                                         [](double v, const QPointF& p) { return v < p.y(); });
        if (it == half.end())
            return half.back().x();
        return it == half.begin() ? half.front().x() : along(*(it - 1), *it, h);
    };

    // The ink in one row's band, in x from the vertex: one stretch through
    // the vertex, or one on each side.
    struct RowInk {
        double lo0, hi0, lo1, hi1;
        bool split;
    };
    const auto cell = [&](double x) {
        return int(std::clamp(std::floor(x / grid.stepX), 0.0, double(grid.columns - 1)));
    };
    const auto columnsMet = [&](const RowInk& row, double vx) {
        const int a0 = cell(vx + row.lo0), a1 = cell(vx + row.hi0);
        if (!row.split)
            return a1 - a0 + 1;
        const int b0 = cell(vx + row.lo1), b1 = cell(vx + row.hi1);
        return (a1 - a0 + 1) + (b1 - b0 + 1) - std::max(0, a1 - b0 + 1);
    };
    const auto axisClear = [&](double vx) {
        const double k = std::round((vx - plan.overlapMm / 2) / grid.stepX);
        return k < 1 || k > grid.columns - 1 ||
               std::abs(vx - (k * grid.stepX + plan.overlapMm / 2)) >= kCrossAxisClearanceMm;
    };

    std::optional<QPointF> best;
    int bestCount = std::numeric_limits<int>::max();
    double bestDistance = 0;
    std::vector<RowInk> rows;
    std::vector<std::pair<double, int>> events; // vertex x where a row's count may change
    std::vector<int> rowCount;
    std::vector<double> cuts;
    const int steps = int(std::min(double(kFewestHeightSteps), std::ceil((yMax - yMin) / 0.5)));
    for (int step = -1; step <= steps; ++step) {
        // The centred height first, then the range's heights.
        const double vy = step < 0     ? std::clamp(centre.y(), yMin, yMax)
                          : steps == 0 ? yMin
                                       : yMin + (yMax - yMin) * step / steps;
        rows.clear();
        events.clear();
        for (int r = 0; r < grid.rows; ++r) {
            const double top = r * grid.stepY;
            const double bottom = grid.visibleEnd(r, grid.rows, grid.stepY, grid.windowH);
            const double h0 = vy - bottom - m, h1 = vy - top + m;
            if (h1 < 0 || h0 > plan.curveHeightMm)
                continue;
            const double xb = h1 >= plan.curveHeightMm ? plan.halfWidthMm : lastAt(h1);
            const double xa = h0 <= 0 ? 0.0 : firstAt(h0);
            if (xa - m <= 0)
                rows.push_back({-xb - m, xb + m, 0, 0, false});
            else
                rows.push_back({-xb - m, -xa + m, xa - m, xb + m, true});
        }
        const auto addEvents = [&](double offset, int row) {
            // The vertex x at which x = offset from it lies on a column's edge.
            const double k0 = std::max(1.0, std::ceil((xMin + offset) / grid.stepX));
            const double k1 =
                std::min(double(grid.columns - 1), std::floor((xMax + offset) / grid.stepX));
            for (double k = k0; k <= k1; ++k)
                events.emplace_back(k * grid.stepX - offset, row);
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const RowInk& row = rows[i];
            for (double e : {row.lo0, row.hi0})
                addEvents(e, int(i));
            if (row.split)
                for (double e : {row.lo1, row.hi1})
                    addEvents(e, int(i));
        }
        for (double side : {-kCrossAxisClearanceMm, kCrossAxisClearanceMm})
            addEvents(-(plan.overlapMm / 2 + side), -1);
        std::sort(events.begin(), events.end());

        cuts.assign(1, xMin);
        for (const auto& e : events)
            cuts.push_back(std::clamp(e.first, xMin, xMax));
        cuts.push_back(xMax);
        rowCount.assign(rows.size(), 0);
        int total = 0;
        bool counted = false;
        std::vector<int> changed;
        for (std::size_t j = 0; j + 1 < cuts.size(); ++j) {
            if (j > 0 && events[j - 1].second >= 0)
                changed.push_back(events[j - 1].second);
            const double lo = cuts[j], hi = cuts[j + 1];
            if (!(hi > lo) && cuts.size() > 2)
                continue;
            const double mid = (lo + hi) / 2;
            if (!counted) {
                for (std::size_t i = 0; i < rows.size(); ++i)
                    total += rowCount[i] = columnsMet(rows[i], mid);
                counted = true;
            } else {
                for (int i : changed) {
                    total -= rowCount[std::size_t(i)];
                    total += rowCount[std::size_t(i)] = columnsMet(rows[std::size_t(i)], mid);
                }
            }
            changed.clear();
            if (!axisClear(mid) || total > bestCount)
                continue;
            const QPointF at(std::clamp(centre.x(), lo, hi), vy);
            const QPointF d = at - centre;
            const double distance = QPointF::dotProduct(d, d);
            if (total < bestCount || distance < bestDistance) {
                best = at;
                bestCount = total;
                bestDistance = distance;
            }
        }
    }
    return best;
}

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
        const std::size_t printed = cellsWithInk(plan.curveMm, plan.vertexMm, grid, false).size();
        if (printed > std::size_t(kMaxTemplateSheets))
            return refuse(std::move(plan),
                          QStringLiteral("The template would print %1 of %2 (a grid of %3 "
                                         "%4 of %5); the most is %6. Export it as one "
                                         "piece instead: one page sized to the curve.")
                              .arg(plan.roll ? QStringLiteral("%1 panels").arg(printed)
                                             : SheetCountText(int(printed)),
                                   plan.paperName)
                              .arg(plan.rows)
                              .arg(plan.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                              .arg(plan.columns)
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
    return int(
        std::min<std::size_t>(cellsWithInk(layout.plan.curveMm, vertex, layout.grid, false).size(),
                              std::size_t(std::numeric_limits<int>::max())));
}

} // namespace

TemplatePlan PlanTemplate(const TemplateRequest& request)
{
    const bool placed = request.vertexMm && !request.onePiece &&
                        std::isfinite(request.vertexMm->x()) &&
                        std::isfinite(request.vertexMm->y());
    if (placed || request.onePiece) {
        GridLayout layout = layOutGrid(request, request.landscape);
        if (layout.refused() || request.onePiece)
            return layout.refused() ? std::move(layout.plan) : finishPlan(std::move(layout));
        TemplatePlan& plan = layout.plan;
        // lo wins where rounding leaves hi a hair below it.
        const auto keep = [](double v, double lo, double hi) {
            return std::max(lo, std::min(v, hi));
        };
        const double reachX = plan.halfWidthMm + kTemplateBorderMm;
        plan.vertexMm.setX(keep(request.vertexMm->x(), reachX, plan.templateMm.width() - reachX));
        plan.vertexMm.setY(keep(request.vertexMm->y(), kTemplateBorderMm + plan.curveHeightMm,
                                plan.templateMm.height() - kTemplateBorderMm));
        // A placement that puts the axis where two columns meet moves off it
        // by the least that keeps their crosses clear of it.
        plan.vertexMm.setX(clearOfColumnEdges(plan.vertexMm.x(), layout.grid, plan.overlapMm,
                                              reachX, plan.templateMm.width()));
        plan.placedByHand = true;
        return finishPlan(std::move(layout));
    }

    // Each orientation that may be used, with its centred and its
    // fewest-sheets vertex and what they print.
    struct Option {
        GridLayout layout;
        QPointF centred, fewest;
        int centredCount = 0, fewestCount = 0;
    };
    std::vector<Option> options;
    std::optional<TemplatePlan> firstRefusal;
    const bool turn =
        request.rollWidthMm == 0.0 && !request.customPaperMm && request.chooseOrientation;
    for (bool landscape :
         turn ? std::vector<bool>{false, true} : std::vector<bool>{request.landscape}) {
        GridLayout layout = layOutGrid(request, landscape);
        if (layout.refused()) {
            if (!firstRefusal)
                firstRefusal = std::move(layout.plan);
            continue;
        }
        Option option{std::move(layout), {}, {}, 0, 0};
        option.centred = option.fewest = option.layout.plan.vertexMm;
        option.centredCount = option.fewestCount = printedAt(option.layout, option.centred);
        if (const std::optional<QPointF> v = fewestVertex(option.layout.plan, option.layout.grid)) {
            const TemplatePlan& plan = option.layout.plan;
            const QPointF fewest(clearOfColumnEdges(v->x(), option.layout.grid, plan.overlapMm,
                                                    plan.halfWidthMm + kTemplateBorderMm,
                                                    plan.templateMm.width()),
                                 v->y());
            // As few as centred will do: the place found keeps the axis off
            // the strips where columns meet, which a grid too tight to
            // centre the curve clear of them may not.
            if (const int count = printedAt(option.layout, fewest); count <= option.centredCount) {
                option.fewest = fewest;
                option.fewestCount = count;
            }
        }
        options.push_back(std::move(option));
    }
    if (options.empty())
        return std::move(*firstRefusal);
    // The centred layout is the curve in the middle as it always was: in the
    // orientation asked for, else portrait (where the paper has room). The
    // fewest sheets may turn the paper; the first wins a tie.
    const std::size_t centred = 0;
    std::size_t fewest = centred;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].fewestCount < options[fewest].fewestCount)
            fewest = i;
    const int centredCount = options[centred].centredCount;
    const int fewestCount = options[fewest].fewestCount;
    const bool useFewest = request.layout == TemplateLayout::Fewest && fewestCount < centredCount;
    Option& chosen = options[useFewest ? fewest : centred];
    GridLayout layout = std::move(chosen.layout);
    layout.plan.vertexMm = useFewest ? chosen.fewest : chosen.centred;
    layout.plan.layout = useFewest ? TemplateLayout::Fewest : TemplateLayout::Centred;
    layout.plan.centredCount = centredCount;
    layout.plan.fewestCount = std::min(fewestCount, centredCount);
    return finishPlan(std::move(layout));
}

QString LayoutSavingText(const TemplatePlan& plan)
{
    if (!plan.ready || plan.onePiece || plan.placedByHand)
        return {};
    // A roll's pieces are panels.
    const QString pieces = plan.roll ? QStringLiteral("panels") : QStringLiteral("sheets");
    if (plan.layout == TemplateLayout::Fewest && plan.centredCount > plan.printedCount)
        return QStringLiteral("Fewest %1: %2 instead of %3 centred.")
            .arg(pieces)
            .arg(plan.printedCount)
            .arg(plan.centredCount);
    if (plan.layout == TemplateLayout::Centred && plan.fewestCount > 0 &&
        plan.fewestCount < plan.printedCount)
        return QStringLiteral("Fewest %1 would print %2.").arg(pieces).arg(plan.fewestCount);
    return {};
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
