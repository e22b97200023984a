#include "TemplatePdf.h"

#include "PaperPainter.h"
#include "Parabola.h"
#include "PdfFile.h"
#include "TemplateShapes.h"

#include "FileErrorText.h"

#include "NumText.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kDotsPerInch = 1200;
// The curve is the only black ink; every mark and text is dark grey, so the
// line to cut along stands out and marks never hide it.
const QColor kCurveColor(0, 0, 0);
const QColor kMarkColor(80, 80, 80);
constexpr double kCurveLineMm = 0.25;
constexpr double kMarkLineMm = 0.2;
constexpr double kCutLineMm = 0.3;

// The whole curve, each point put where place says.
QPolygonF wholeCurve(const TemplatePlan& plan, const std::function<QPointF(QPointF)>& place)
{
    const WholeCurve curve(plan);
    QPolygonF line;
    line.reserve(qsizetype(curve.size()));
    for (std::ptrdiff_t k = 0; k < curve.size(); ++k)
        line << place(curve[k]);
    return line;
}

// The part of the whole curve whose segments can put ink within padMm of
// the template's x from left to right: the whole line runs from left to
// right, so that part is one run, taken with the point before and after it.
// A sheet strokes only its own stretch, so a template's time grows with its
// sheets and not with sheets times curve.
QPolygonF curveNear(const TemplatePlan& plan, double left, double right, double padMm,
                    const std::function<QPointF(QPointF)>& place)
{
    const WholeCurve curve(plan);
    const std::ptrdiff_t count = curve.size();
    const double from = left - padMm - plan.vertexMm.x();
    const double to = right + padMm - plan.vertexMm.x();
    // The index of the first point from start on whose x is beyond(x).
    const auto firstWhere = [&](std::ptrdiff_t start, auto beyond) {
        std::ptrdiff_t lo = start, hi = count;
        while (lo < hi) {
            const std::ptrdiff_t mid = lo + (hi - lo) / 2;
            if (beyond(curve[mid].x()))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const std::ptrdiff_t first = firstWhere(0, [from](double x) { return x >= from; });
    const std::ptrdiff_t after = firstWhere(first, [to](double x) { return x > to; });
    const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(first - 1, 0);
    const std::ptrdiff_t end = std::min(after + 1, count);
    QPolygonF line;
    line.reserve(qsizetype(std::max<std::ptrdiff_t>(end - begin, 0)));
    for (std::ptrdiff_t k = begin; k < end; ++k)
        line << place(curve[k]);
    return line;
}

// The box a text takes with its baseline through atMm, aligned as told: its
// advance across, from above the tallest letter to below the descenders.
QRectF textBoxMm(const PaperPainter& page, QPointF atMm, const QString& s, Qt::Alignment align,
                 double points)
{
    const double width = page.textWidthMm(s);
    const double left = align & Qt::AlignRight     ? atMm.x() - width
                        : align & Qt::AlignHCenter ? atMm.x() - width / 2
                                                   : atMm.x();
    const double em = points * 25.4 / 72;
    return QRectF(left, atMm.y() - 0.8 * em, width, 1.05 * em);
}

// On a piece of a split template the axis is the edge to cut along, where
// the other piece is butted; its name is the left piece's, and a line below
// the vertex tells the join where it prints whole.
void paintAxisLine(PaperPainter& page, const TemplatePlan& plan, double top)
{
    const QPointF vertex = plan.vertexMm;
    const double bottom = vertex.y() + 8.0;
    page.setFont(7);
    if (plan.half == CurveHalf::Both) {
        page.setPen(kMarkColor, kMarkLineMm, Qt::DashDotLine);
        page.line(QPointF(vertex.x(), bottom), QPointF(vertex.x(), top));
    } else {
        page.setPen(kMarkColor, kCutLineMm);
        page.line(QPointF(vertex.x(), vertex.y() + kTemplateBorderMm), QPointF(vertex.x(), top));
        const bool right = plan.half == CurveHalf::Right;
        const QString join = right
                                 ? QStringLiteral("cut along the axis, the left half joins here")
                                 : QStringLiteral("cut along the axis, the right half joins here");
        const QPointF at(vertex.x() + (right ? 2.0 : -2.0), vertex.y() + 12.0);
        const Qt::Alignment align = right ? Qt::AlignLeft : Qt::AlignRight;
        if (plan.wholeOnAPrintedSheet(textBoxMm(page, at, join, align, 7)))
            page.text(at, join, align);
    }
    if (plan.half != CurveHalf::Right)
        page.upwardText(AxisLabelPlace(plan), QStringLiteral("axis of symmetry"));
}

void paintAxisAndFocus(PaperPainter& page, const TemplatePlan& plan)
{
    const QPointF vertex = plan.vertexMm;
    const QPointF focus = plan.onTemplate(QPointF(0, plan.focalHeightMm));
    const double top = std::min(focus.y(), vertex.y() - plan.curveHeightMm) - 5.0;
    paintAxisLine(page, plan, top);

    page.setPen(kMarkColor, kMarkLineMm);
    page.line(vertex - QPointF(6, 0), vertex + QPointF(6, 0));
    // Each label to the right of its mark, or to the left where only there
    // it lies whole on a printed sheet; on a piece on its own side, where it
    // lies whole.
    const auto label = [&](QPointF mark, QPointF right, QPointF left, const QString& s) {
        const bool rightWhole =
            plan.wholeOnAPrintedSheet(textBoxMm(page, mark + right, s, Qt::AlignLeft, 7));
        const bool leftWhole =
            plan.wholeOnAPrintedSheet(textBoxMm(page, mark + left, s, Qt::AlignRight, 7));
        if (plan.half == CurveHalf::Right  ? !rightWhole
            : plan.half == CurveHalf::Left ? !leftWhole
                                           : false)
            return;
        if (!rightWhole && leftWhole)
            page.text(mark + left, s, Qt::AlignRight);
        else
            page.text(mark + right, s);
    };
    label(vertex, QPointF(2, 4), QPointF(-2, 4), QStringLiteral("vertex"));

    page.circle(focus, 2.5);
    page.line(focus - QPointF(4, 0), focus + QPointF(4, 0));
    page.line(focus - QPointF(0, 4), focus + QPointF(0, 4));
    label(focus, QPointF(4, -1.5), QPointF(-4, -1.5), QStringLiteral("focal point"));
}

// The beams whose tick or label can put ink on a sheet: those whose point
// on the curve lies within the window widened by the farthest a tick and
// its label reach from it. The beams run outwards from the axis, x and
// height growing, so each half's beams near the window are one run of
// indices, found by bisection: a sheet paints only its own beams, and a
// template's time grows with sheets plus beams, not sheets times beams.
struct BeamRuns {
    // [begin, end) of the right half's and of the left half's beams.
    std::ptrdiff_t rightBegin = 0, rightEnd = 0, leftBegin = 0, leftEnd = 0;
};

BeamRuns beamsNear(const TemplatePlan& plan, const QRectF& windowMm, double reachXMm,
                   double reachYMm)
{
    const std::vector<QPointF>& beams = plan.beamsMm;
    const auto count = std::ptrdiff_t(beams.size());
    const bool outwards = std::adjacent_find(beams.begin(), beams.end(), [](QPointF a, QPointF b) {
                              return b.x() < a.x() || b.y() < a.y();
                          }) == beams.end();
    if (!outwards) // not as the plan makes them: every beam, as the clip keeps what shows
        return {0, count, 0, count};
    // The first index from which on beyond holds.
    const auto firstWhere = [&](auto beyond) {
        return std::ptrdiff_t(std::partition_point(beams.begin(), beams.end(),
                                                   [&](QPointF b) { return !beyond(b); }) -
                              beams.begin());
    };
    // Height above the vertex that the window reaches, y upright.
    const double low = plan.vertexMm.y() - windowMm.bottom() - reachYMm;
    const double high = plan.vertexMm.y() - windowMm.top() + reachYMm;
    const std::ptrdiff_t fromY = firstWhere([&](QPointF b) { return b.y() >= low; });
    const std::ptrdiff_t toY = firstWhere([&](QPointF b) { return b.y() > high; });
    // Distance from the axis to the window's sides, each half on its own.
    const double left = windowMm.left() - reachXMm - plan.vertexMm.x();
    const double right = windowMm.right() + reachXMm - plan.vertexMm.x();
    BeamRuns runs;
    runs.rightBegin = std::max(fromY, firstWhere([&](QPointF b) { return b.x() >= left; }));
    runs.rightEnd = std::min(toY, firstWhere([&](QPointF b) { return b.x() > right; }));
    runs.leftBegin = std::max(fromY, firstWhere([&](QPointF b) { return b.x() >= -right; }));
    runs.leftEnd = std::min(toY, firstWhere([&](QPointF b) { return b.x() > -left; }));
    return runs;
}

// A tick across the curve at every beam, with its distance from the axis.
// The label stands outside the curve; where it would not lie whole on a
// printed sheet (at an end of the curve, at the edge of the template or of
// an empty neighbour) it stands inside, towards the axis, so that no sheet
// shows a cut number that reads as a smaller one. Only the beams that can
// show in windowMm are painted, in the order of all of them.
void paintBeams(PaperPainter& page, const TemplatePlan& plan, const QRectF& windowMm)
{
    const Parabola parabola(plan.focalHeightMm);
    constexpr double kPoints = 7;
    page.setPen(kMarkColor, kMarkLineMm);
    page.setFont(kPoints);
    if (plan.beamsMm.empty())
        return;
    const auto labelOf = [](const QPointF& beam) {
        return QStringLiteral("beam x %1").arg(TenthsText(beam.x()));
    };
    // A tick reaches 3 mm from the curve, a label's anchor 6 mm and 1 mm
    // down; the farthest beam's label has the most digits. Twice its ink
    // and 10 mm more leave room for any glyph and pen.
    const QRectF widest = page.textBoxMm(QPointF(), labelOf(plan.beamsMm.back()));
    const BeamRuns runs =
        beamsNear(plan, windowMm, 10.0 + 2 * widest.width(), 10.0 + 2 * widest.height());
    const auto paint = [&](const QPointF& beam, int side, const QString& label) {
        const double x = side * beam.x();
        // The normal that points away from the focus, y upright.
        const ParabolaPoint normal = parabola.normal(x);
        const QPointF n(double(normal.x), double(normal.y));
        const QPointF on(x, beam.y());
        page.line(plan.onTemplate(on - 3.0 * n), plan.onTemplate(on + 3.0 * n));
        QPointF at = plan.onTemplate(on + 6.0 * n) + QPointF(0, 1.0);
        Qt::Alignment align =
            beam.x() <= 0 ? Qt::AlignHCenter : (side > 0 ? Qt::AlignLeft : Qt::AlignRight);
        // A piece's beam on the axis is labelled beside it, on the piece's side.
        if (beam.x() <= 0 && plan.half != CurveHalf::Both) {
            const bool right = plan.half == CurveHalf::Right;
            page.text(at + QPointF(right ? 2.0 : -2.0, 1.0), label,
                      right ? Qt::AlignLeft : Qt::AlignRight);
            return;
        }
        if (!plan.wholeOnAPrintedSheet(textBoxMm(page, at, label, align, kPoints))) {
            const QPointF inside = plan.onTemplate(on - 6.0 * n) + QPointF(0, 1.0);
            const Qt::Alignment inward = beam.x() <= 0 ? Qt::AlignHCenter
                                         : side > 0    ? Qt::AlignRight
                                                       : Qt::AlignLeft;
            if (plan.wholeOnAPrintedSheet(textBoxMm(page, inside, label, inward, kPoints))) {
                at = inside;
                align = inward;
            }
        }
        page.text(at, label, align);
    };
    // Both runs in one pass, so that the order stays that of all beams.
    const std::pair<std::ptrdiff_t, std::ptrdiff_t> rightRun(runs.rightBegin, runs.rightEnd);
    const std::pair<std::ptrdiff_t, std::ptrdiff_t> leftRun(runs.leftBegin, runs.leftEnd);
    // The first index from i on in either run, or -1.
    const auto nextBeam = [&](std::ptrdiff_t i) {
        std::ptrdiff_t next = -1;
        for (const auto& [begin, end] : {rightRun, leftRun}) {
            const std::ptrdiff_t at = std::max(i, begin);
            if (at < end && (next < 0 || at < next))
                next = at;
        }
        return next;
    };
    // A piece ticks the beams of its own half.
    const bool right = plan.half != CurveHalf::Left, left = plan.half != CurveHalf::Right;
    for (std::ptrdiff_t i = nextBeam(0); i >= 0; i = nextBeam(i + 1)) {
        const QPointF& beam = plan.beamsMm[std::size_t(i)];
        const QString label = labelOf(beam);
        if (right && i >= runs.rightBegin && i < runs.rightEnd)
            paint(beam, 1, label);
        if (left && (beam.x() > 0 || !right) && i >= runs.leftBegin && i < runs.leftEnd)
            paint(beam, -1, label);
    }
}

void paintCutLines(PaperPainter& page, const TemplatePlan& plan, const TemplateSheet& sheet)
{
    const QRectF w = sheet.windowMm;
    page.setFont(7);
    const auto vertical = [&](double x, const QString& label, double textX) {
        page.line(QPointF(x, w.top()), QPointF(x, w.bottom()));
        page.upwardText(QPointF(textX, w.top() + 0.6 * w.height()), label);
    };
    const auto horizontal = [&](double y, const QString& label, double textY) {
        page.line(QPointF(w.left(), y), QPointF(w.right(), y));
        page.text(QPointF(w.left() + 0.4 * w.width(), textY), label);
    };
    // Labels keep clear of the strip the neighbour covers and of the crosses in it.
    const double clear = plan.overlapMm + 4.5;
    const QString cut = QStringLiteral("cut along this line");
    page.setPen(kMarkColor, kCutLineMm);
    if (sheet.cutLeft)
        vertical(w.left(), cut, w.left() + clear + 2.0);
    if (sheet.cutTop)
        horizontal(w.top(), cut, w.top() + clear + 2.5);
    if (sheet.cutRight)
        vertical(w.right(), cut, w.right() - clear);
    if (sheet.cutBottom)
        horizontal(w.bottom(), cut, w.bottom() - clear);
    const QString under = QStringLiteral("the next sheet's cut edge comes here");
    page.setPen(kMarkColor, kMarkLineMm, Qt::DashLine);
    if (sheet.underRight)
        vertical(w.right() - plan.overlapMm, under, w.right() - clear);
    if (sheet.underBottom)
        horizontal(w.bottom() - plan.overlapMm, under, w.bottom() - clear);
}

void paintCrosses(PaperPainter& page, const TemplatePlan& plan, int sheetIndex)
{
    page.setPen(kMarkColor, kMarkLineMm);
    for (const AlignmentCross& cross : plan.crosses) {
        if (cross.first != sheetIndex && cross.second != sheetIndex)
            continue;
        const QPointF c = cross.atMm;
        // Sheets put edge to edge meet at the edge itself; only the arm across
        // it is shared, an arm along it would be cut in half.
        const bool butt = plan.overlapMm <= 0.0;
        if (!butt || cross.acrossColumns)
            page.line(c - QPointF(kCrossArmMm, 0), c + QPointF(kCrossArmMm, 0));
        if (!butt || !cross.acrossColumns)
            page.line(c - QPointF(0, kCrossArmMm), c + QPointF(0, kCrossArmMm));
    }
}

void paintLabelBlock(PaperPainter& page, const TemplatePlan& plan, const TemplateSheet& sheet)
{
    const QPointF at = sheet.labelMm;
    page.setFont(10, true);
    // A piece's sheet says its half; its sheets are counted through both.
    const QString half =
        plan.half == CurveHalf::Both ? QString() : CurveHalfName(plan.half) + QStringLiteral(", ");
    const QString title =
        plan.onePiece
            ? QStringLiteral("Full-scale template, one piece")
            : QStringLiteral("Sheet %1 of %2 \u2014 %3row %4, column %5")
                  .arg(sheet.number)
                  .arg(plan.half == CurveHalf::Both ? plan.printedCount : plan.sheetsInTemplate)
                  .arg(half)
                  .arg(sheet.row + 1)
                  .arg(sheet.column + 1);
    page.text(at + QPointF(0, 4), title);
    page.setFont(8);
    page.text(at + QPointF(0, 9), plan.designLine);

    // The bar: ticks every 10 mm, the ends taller, its length to be checked.
    const double barY = at.y() + 17.0;
    page.setPen(kMarkColor, kMarkLineMm);
    page.line(QPointF(at.x(), barY), QPointF(at.x() + kScaleBarMm, barY));
    for (int i = 0; i <= 10; ++i) {
        const double x = at.x() + i * kScaleBarMm / 10;
        const double height = (i == 0 || i == 10) ? 4.0 : (i == 5 ? 2.5 : 1.5);
        page.line(QPointF(x, barY), QPointF(x, barY - height));
    }
    page.setFont(8);
    page.text(QPointF(at.x(), barY + 4.5), QStringLiteral("100 mm \u2014 check with a steel rule"));
    if (!plan.correction.isNone())
        page.text(QPointF(at.x(), barY + 4.5 + kCorrectionLineMm),
                  PrinterCorrectionText(plan.correction));
}

// A cell's label in the overview, as large as the cell holds, up to 12
// points; none where even a small one would not fit.
void paintCellLabel(PaperPainter& page, const QRectF& cell, const QString& label, bool bold)
{
    constexpr double kLargest = 12.0, kSmallest = 4.0;
    constexpr double kMmPerPoint = 25.4 / 72;
    page.setFont(kLargest, bold);
    const double fit = std::min({kLargest, kLargest * 0.85 * cell.width() / page.textWidthMm(label),
                                 0.75 * cell.height() / kMmPerPoint});
    if (fit < kSmallest)
        return;
    page.setFont(fit, bold);
    // Digits stand some 0.7 of the size above the baseline.
    page.text(cell.center() + QPointF(0, 0.35 * fit * kMmPerPoint), label, Qt::AlignHCenter);
}

QPageSize pageSizeOf(const TemplatePlan& plan)
{
    if (const std::optional<PaperKind> kind = PaperKindNamed(plan.paperName);
        kind && !plan.onePiece && !plan.roll)
        return QPageSize(PageSizeIdOf(*kind));
    if (plan.onePiece || plan.roll)
        return QPageSize(plan.paperMm, QPageSize::Millimeter, QStringLiteral("Template"),
                         QPageSize::ExactMatch);
    // A printer's own paper: its upright size, turned by the layout.
    const QSizeF upright = plan.landscape ? plan.paperMm.transposed() : plan.paperMm;
    return QPageSize(upright, QPageSize::Millimeter, plan.paperName, QPageSize::FuzzyMatch);
}

} // namespace

namespace {

constexpr std::pair<PaperKind, QPageSize::PageSizeId> kPageSizes[] = {
    {PaperKind::A4, QPageSize::A4},       {PaperKind::A3, QPageSize::A3},
    {PaperKind::A2, QPageSize::A2},       {PaperKind::Letter, QPageSize::Letter},
    {PaperKind::Legal, QPageSize::Legal}, {PaperKind::Tabloid, QPageSize::Tabloid},
};

} // namespace

QPageSize::PageSizeId PageSizeIdOf(PaperKind paper)
{
    for (const auto& [kind, id] : kPageSizes)
        if (kind == paper)
            return id;
    return QPageSize::A4;
}

std::optional<PaperKind> PaperKindOf(QPageSize::PageSizeId id)
{
    for (const auto& [kind, size] : kPageSizes)
        if (size == id)
            return kind;
    return std::nullopt;
}

QPageLayout TemplatePageLayout(const TemplatePlan& plan)
{
    const bool turned = !plan.onePiece && !plan.roll && plan.landscape;
    return QPageLayout(pageSizeOf(plan), turned ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QPageLayout TemplateOverviewLayout(const TemplatePlan& plan)
{
    if (!plan.roll)
        return TemplatePageLayout(plan);
    return QPageLayout(QPageSize(plan.overviewPaperMm, QPageSize::Millimeter,
                                 QStringLiteral("Overview"), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

// The title, the design, the grid and the assembly steps from the page's top;
// gives where the text ends.
double paintOverviewText(PaperPainter& page, const TemplatePlan& plan, double m)
{
    double y = m + 6;
    page.setFont(14, true);
    page.text(QPointF(m, y),
              QStringLiteral("Full-scale template: %1").arg(PrintedSheetsText(plan)));
    y += 7;
    page.setFont(9);
    page.text(QPointF(m, y), plan.designLine);
    y += 5;
    const auto grid = [](const TemplatePlan& p) { return GridText(p) + QStringLiteral(" sheets"); };
    const QString sheets = plan.split()
                               ? QStringLiteral("In two halves: the left on %1, the right on %2")
                                     .arg(grid(plan.pieces.front()), grid(plan.pieces.back()))
                               : grid(plan);
    page.text(QPointF(m, y),
              QStringLiteral("%1, margin %2 mm, overlap %3 mm.")
                  .arg(sheets, TenthsText(plan.marginMm), TenthsText(plan.overlapMm)));
    if (!plan.correction.isNone()) {
        y += 5;
        page.text(QPointF(m, y), QStringLiteral("Sheets drawn with %1, so that they print true.")
                                     .arg(PrinterCorrectionText(plan.correction)));
    }
    QStringList steps = {
        QStringLiteral("Print at 100 % (not \"fit to page\") and check each scale bar with a "
                       "steel rule."),
        QStringLiteral("Trim each sheet along its cut lines. Lay it over its left and upper "
                       "neighbours"),
        QStringLiteral("so that the crosses meet, and glue the strip underneath. Grey cells are "
                       "not printed:"),
        QStringLiteral("dark grey holds no curve, light grey (covered) only curve that the sheet "
                       "lying over it carries."),
    };
    if (plan.split())
        steps << QStringLiteral("Put each half together so. Then cut both along the axis and "
                                "butt them there, the curve's")
              << QStringLiteral("ends meeting at the vertex: the dark line below is the "
                                "join.");
    for (const QString& s : steps) {
        y += 5;
        page.text(QPointF(m, y), s);
    }
    y += 8;
    return y;
}

// The assembled template at small scale in the page's width from y down.
void paintOverviewGrid(PaperPainter& page, const TemplatePlan& plan, double m, double y)
{
    QPainter& painter = page.painter();
    const double width = plan.overviewPaperMm.width() - 2 * m;
    // The assembled template at small scale; each cell shows what stays
    // visible of its sheet once the sheets overlap. A grid that is far
    // longer one way than the page is turned a quarter, to read with the
    // page turned, so that its cells come out larger.
    const QSizeF area(width, plan.overviewPaperMm.height() - m - y);
    const QSizeF grid = plan.templateMm;
    const double upright = std::min(area.width() / grid.width(), area.height() / grid.height());
    const double across = std::min(area.width() / grid.height(), area.height() / grid.width());
    const bool turned = across > 1.15 * upright;
    const double scale = turned ? across : upright;
    painter.save();
    QPointF origin;
    if (turned) {
        // Local x runs up the page from the area's lower left corner.
        painter.translate(page.dots(
            QPointF(m + (area.width() - grid.height() * scale) / 2, y + grid.width() * scale)));
        painter.rotate(-90);
    } else {
        origin = QPointF(m + (width - grid.width() * scale) / 2, y);
    }
    const auto small = [&](QPointF t) { return origin + t * scale; };
    const QColor emptyFill(205, 205, 205), coveredFill(232, 232, 232);
    for (const auto& [sheetOf, visible] : AssembledCells(plan)) {
        const TemplateSheet& sheet = *sheetOf;
        const QRectF cell(small(visible.topLeftMm), small(visible.bottomRightMm));
        if (!sheet.printed)
            painter.fillRect(page.dots(cell), sheet.covered ? coveredFill : emptyFill);
        page.setPen(kMarkColor, std::min(kMarkLineMm, cell.width() / 8));
        page.rect(cell);
        if (sheet.printed || sheet.covered)
            paintCellLabel(page, cell, CellLabel(sheet), sheet.printed);
    }
    if (plan.split()) {
        page.setPen(kCurveColor, 2 * kCutLineMm);
        page.line(small(QPointF(plan.vertexMm.x(), 0)),
                  small(QPointF(plan.vertexMm.x(), grid.height())));
    }
    page.setPen(kCurveColor, kMarkLineMm);
    page.painter().drawPolyline(
        wholeCurve(plan, [&](QPointF p) { return page.dots(small(plan.onTemplate(p))); }));
    painter.restore();
}

} // namespace

void PaintTemplateOverview(QPainter& painter, const TemplatePlan& plan, double dotsPerMm)
{
    if (!plan.ready)
        return;
    painter.save();
    PaperPainter page(painter, dotsPerMm);
    page.setTextColor(kMarkColor);
    const double m = std::max(plan.marginMm, 5.0);
    const double y = paintOverviewText(page, plan, m);
    paintOverviewGrid(page, plan, m, y);
    painter.restore();
}

void PaintTemplateSheet(QPainter& painter, const TemplatePlan& plan, int sheetIndex,
                        double dotsPerMm)
{
    if (!plan.ready || sheetIndex < 0 || sheetIndex >= int(plan.sheets.size()))
        return;
    const TemplateSheet& sheet = plan.sheets[std::size_t(sheetIndex)];
    if (!sheet.printed)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The printer's stretch undone: every line, mark and text, the scale bar
    // included, is drawn this much larger or smaller.
    if (!plan.correction.isNone())
        painter.scale(plan.correction.xFactor(), plan.correction.yFactor());
    PaperPainter page(painter, dotsPerMm, sheet.paperOriginMm);
    page.setTextColor(kMarkColor);
    // Nothing lands in the margin, where a printer could not put it, nor on
    // a piece beyond the axis, where it is cut.
    QRectF clip = sheet.windowMm;
    if (plan.half == CurveHalf::Right)
        clip.setLeft(std::max(clip.left(), plan.vertexMm.x()));
    else if (plan.half == CurveHalf::Left)
        clip.setRight(std::min(clip.right(), plan.vertexMm.x()));
    painter.setClipRect(page.dots(clip));
    paintAxisAndFocus(page, plan);
    paintBeams(page, plan, sheet.windowMm);
    paintCutLines(page, plan, sheet);
    paintCrosses(page, plan, sheetIndex);
    paintLabelBlock(page, plan, sheet);
    // Last, so that no mark covers the line to cut along; flat ends, so
    // that its ink stops where the sheet's edge is.
    page.setPen(kCurveColor, kCurveLineMm, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    // Far more than half the line's width and its round joins: every
    // segment left out lies wholly outside the clipped window.
    constexpr double kCurvePadMm = 2.0;
    painter.drawPolyline(curveNear(plan, sheet.windowMm.left(), sheet.windowMm.right(), kCurvePadMm,
                                   [&](QPointF p) { return page.dots(plan.onTemplate(p)); }));
    painter.restore();
}

int PaintTemplatePages(QPainter& painter, QPagedPaintDevice& device, const TemplatePlan& plan,
                       double dotsPerMm)
{
    if (!plan.ready)
        return 0;
    int pages = 0;
    const auto nextPage = [&] {
        if (pages++ > 0)
            device.newPage();
    };
    if (!plan.onePiece) {
        nextPage();
        PaintTemplateOverview(painter, plan, dotsPerMm);
        // A roll's panels follow their overview on pages of their own size.
        if (plan.roll)
            device.setPageLayout(TemplatePageLayout(plan));
    }
    // A split template's pieces, the left one first.
    for (const TemplatePlan& piece : plan.pieces)
        for (int index : piece.printedSheets()) {
            nextPage();
            PaintTemplateSheet(painter, piece, index, dotsPerMm);
        }
    for (int index : plan.printedSheets()) {
        nextPage();
        PaintTemplateSheet(painter, plan, index, dotsPerMm);
    }
    return pages;
}

bool WriteTemplatePdf(const TemplateRequest& request, const QString& path, QString* error)
{
    return WriteTemplatePdf(PlanTemplate(request), path, error);
}

bool WriteTemplatePdf(const TemplatePlan& plan, const QString& path, QString* error)
{
    if (!plan.ready)
        return CannotWrite(path, plan.refusal, error);
    return WritePaintedPdf(
        path, plan.onePiece ? TemplatePageLayout(plan) : TemplateOverviewLayout(plan),
        QStringLiteral("Full-scale template"), kDotsPerInch,
        [&](QPdfWriter& writer, QPainter& painter) {
            PaintTemplatePages(painter, writer, plan, kDotsPerInch / 25.4);
        },
        error);
}
