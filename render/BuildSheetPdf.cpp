#include "BuildSheetPdf.h"

#include "PaperPainter.h"
#include "PdfFile.h"

#include "FileErrorText.h"

#include "NumText.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kDotsPerInch = 600;
constexpr double kPageWidthMm = 210.0;
constexpr double kPageHeightMm = 297.0;
constexpr double kMarginMm = 15.0;
constexpr double kLineMm = 5.0;
// The rows of the number and beam lists, a little closer.
constexpr double kRowMm = 4.5;

// Paints in millimetres from the page's top left corner and keeps the
// writing position, starting a new page when a block does not fit.
class SheetPainter {
public:
    SheetPainter(QPdfWriter& writer, QPainter& painter)
        : paper(painter, kDotsPerInch / 25.4), writer_(writer)
    {
    }

    PaperPainter paper;
    double y = kMarginMm;
    int page = 1;

    // The sheet's lines keep Qt's usual square ends and bevelled corners.
    void pen(const QColor& color, double widthMm)
    {
        paper.setPen(color, widthMm, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    }

    // Starts a new page unless heightMm still fits above the bottom margin.
    bool ensure(double heightMm)
    {
        if (y + heightMm <= kPageHeightMm - kMarginMm)
            return false;
        newPage();
        return true;
    }

    void newPage()
    {
        footer();
        writer_.newPage();
        ++page;
        y = kMarginMm;
    }

    void footer()
    {
        paper.setFont(8);
        paper.text(QPointF(kPageWidthMm / 2, kPageHeightMm - kMarginMm / 2),
                   QStringLiteral("Page %1").arg(page), Qt::AlignHCenter);
    }

    void heading(const QString& s)
    {
        ensure(3 * kLineMm);
        y += kLineMm - 0.5;
        paper.setFont(12, true);
        paper.text(QPointF(kMarginMm, y), s);
        y += 2;
        pen(Qt::black, 0.2);
        paper.line(QPointF(kMarginMm, y), QPointF(kPageWidthMm - kMarginMm, y));
        y += kLineMm;
    }

    // Label, value right-aligned, unit.
    void row(const QString& label, const QString& value, const QString& unit)
    {
        ensure(kRowMm);
        paper.setFont(10);
        paper.text(QPointF(kMarginMm, y), label);
        paper.text(QPointF(kMarginMm + 110, y), value, Qt::AlignRight);
        paper.text(QPointF(kMarginMm + 112, y), unit);
        y += kRowMm;
    }

private:
    QPdfWriter& writer_;
};

void paintHeader(SheetPainter& sheet, const BuildSheetContent& c)
{
    sheet.paper.setFont(16, true);
    sheet.y += 6;
    sheet.paper.text(QPointF(kMarginMm, sheet.y), QStringLiteral("Build sheet"));
    sheet.paper.setFont(10);
    if (c.date.isValid())
        sheet.paper.text(QPointF(kPageWidthMm - kMarginMm, sheet.y),
                         QStringLiteral("Date: %1").arg(c.date.toString(Qt::ISODate)),
                         Qt::AlignRight);
    sheet.y += kLineMm + 1;
    if (!c.title.isEmpty()) {
        sheet.paper.text(QPointF(kMarginMm, sheet.y), c.title);
        sheet.y += kLineMm;
    }
}

void paintDesign(SheetPainter& sheet, const BuildSheetContent& c)
{
    const Unit unit = c.unit;
    const QString unitName = UnitName(unit);
    sheet.heading(QStringLiteral("Design"));
    sheet.row(QStringLiteral("Sheet width"), WorkshopLengthText(c.data.input.sheetWidth, unit),
              unitName);
    sheet.row(QStringLiteral("Beam spacing"), WorkshopLengthText(c.beamSpacing, unit), unitName);
    sheet.row(QStringLiteral("Focal height"), WorkshopLengthText(c.data.input.focalHeight, unit),
              unitName);
    sheet.row(QStringLiteral("Unit"), UnitWord(unit), QString());
}

void paintNumbers(SheetPainter& sheet, const BuildSheetContent& c)
{
    sheet.heading(QStringLiteral("Build numbers"));
    for (const WorkshopTextRow& r : WorkshopNumberTexts(c.data, c.unit))
        sheet.row(r.label, r.value, r.unit);
    sheet.ensure(kLineMm);
    sheet.paper.setFont(9);
    const double used =
        sheet.paper.paragraph(QRectF(kMarginMm, sheet.y - 3.5, kPageWidthMm - 2 * kMarginMm, 20),
                              WorkshopEdgeText(c.data, c.unit));
    sheet.y += std::max(used, kRowMm - 3.5) + 3.5 - 1;
}

constexpr double kSketchFontPt = 8;
// Room kept between a label's box and any line or other label, mm.
constexpr double kLabelClearanceMm = 0.6;

// A dimension line between a and b (mm on the page) with end ticks square to it.
void addDimension(std::vector<QLineF>& lines, QPointF a, QPointF b)
{
    lines.push_back(QLineF(a, b));
    const QLineF l(a, b);
    const QPointF n = QPointF(-l.dy(), l.dx()) / std::max(l.length(), 1e-9) * 1.5;
    lines.push_back(QLineF(a - n, a + n));
    lines.push_back(QLineF(b - n, b + n));
}

bool segmentMeetsRect(const QLineF& l, const QRectF& r)
{
    const QRectF span = QRectF(l.p1(), l.p2()).normalized();
    if (span.right() < r.left() || span.left() > r.right() || span.bottom() < r.top() ||
        span.top() > r.bottom())
        return false;
    if (r.contains(l.p1()) || r.contains(l.p2()))
        return true;
    const QLineF sides[] = {{r.topLeft(), r.topRight()},
                            {r.topRight(), r.bottomRight()},
                            {r.bottomRight(), r.bottomLeft()},
                            {r.bottomLeft(), r.topLeft()}};
    for (const QLineF& side : sides)
        if (l.intersects(side) == QLineF::BoundedIntersection)
            return true;
    return false;
}

// Closer than this on the page, two vertices of the outline or two ticks
// print as one: a rib of a million beams keeps a few thousand of each.
constexpr double kOutlineStepMm = 0.02;
constexpr double kTickStepMm = 0.1;

// The outline on the page, a curve vertex left out where it lies within
// kOutlineStepMm of the one kept before; the curve's ends and the corners
// are always kept.
template <typename ToPage>
void addThinnedOutline(RibSketch& sketch, const RibOutline& rib, const ToPage& toPage)
{
    const qsizetype count = qsizetype(rib.outline.size());
    const qsizetype curveEnd = std::clamp<qsizetype>(rib.curveVertexCount, 0, count) - 1;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF p = toPage(rib.outline[size_t(i)]);
        const bool corner = i == 0 || i >= curveEnd;
        if (corner || sketch.outline.isEmpty() ||
            QLineF(sketch.outline.back(), p).length() >= kOutlineStepMm)
            sketch.outline << p;
    }
}

// The marks on the page: the beam ticks (all but the last three lines, left
// to right), one left out where it starts within kTickStepMm of the tick
// kept before, then the axis and the focal cross.
template <typename ToPage>
void addThinnedMarks(RibSketch& sketch, const std::vector<QLineF>& marks, const ToPage& toPage)
{
    const size_t ticks = marks.size() >= 3 ? marks.size() - 3 : 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        const QLineF l(toPage(marks[i].p1()), toPage(marks[i].p2()));
        if (i < ticks && !sketch.marks.empty() &&
            QLineF(sketch.marks.back().p1(), l.p1()).length() < kTickStepMm)
            continue;
        sketch.marks.push_back(l);
    }
}

// Places labels at the first of their candidate anchors whose box keeps clear
// of every line and of the labels placed before, inside the page's margins.
class LabelPlacer {
public:
    LabelPlacer(PaperPainter& paper, const RibSketch& sketch) : paper_(paper), sketch_(sketch) {}

    struct Candidate {
        QPointF at;
        Qt::Alignment align;
    };

    // The last candidate is taken when none is clear: it must be a place
    // that the layout keeps free.
    RibSketchLabel place(const QString& text, const std::vector<Candidate>& candidates)
    {
        RibSketchLabel label;
        label.text = text;
        for (const Candidate& c : candidates) {
            label.at = c.at;
            label.align = c.align;
            label.box = paper_.textBoxMm(c.at, text, c.align);
            if (isClear(label.box))
                break;
        }
        placed_.push_back(label.box);
        return label;
    }

private:
    bool isClear(const QRectF& box) const
    {
        const QRectF room = box.adjusted(-kLabelClearanceMm, -kLabelClearanceMm, kLabelClearanceMm,
                                         kLabelClearanceMm);
        if (box.left() < kMarginMm || box.right() > kPageWidthMm - kMarginMm)
            return false;
        for (const QRectF& other : placed_)
            if (room.intersects(other))
                return false;
        const QPolygonF& outline = sketch_.outline;
        for (qsizetype i = 0; i < outline.size(); ++i)
            if (segmentMeetsRect(QLineF(outline[i], outline[(i + 1) % outline.size()]), room))
                return false;
        for (const auto* lines : {&sketch_.marks, &sketch_.dimensions})
            for (const QLineF& l : *lines)
                if (segmentMeetsRect(l, room))
                    return false;
        return true;
    }

    PaperPainter& paper_;
    const RibSketch& sketch_;
    std::vector<QRectF> placed_;
};

// The centre's height beside the axis (from its foot on the base line to
// the cutting line) inside the rib when it fits there, else under the base
// line at the axis.
RibSketchLabel placeCentreLabel(LabelPlacer& placer, const QString& text, QPointF axisBase,
                                QPointF axisTop, double ascent)
{
    // From a line's height to the baseline of a text centred on it.
    const double axisMiddle = (axisBase.y() + axisTop.y()) / 2 + ascent / 2;
    const double belowBase = axisBase.y() + kLabelClearanceMm + 0.5 + ascent;
    return placer.place(text, {{QPointF(axisBase.x() - 2, axisMiddle), Qt::AlignRight},
                               {QPointF(axisBase.x() + 2, axisMiddle), Qt::AlignLeft},
                               {QPointF(axisBase.x() - 1.5, belowBase), Qt::AlignRight},
                               {QPointF(axisBase.x() + 1.5, belowBase), Qt::AlignLeft},
                               {QPointF(axisBase.x(), belowBase), Qt::AlignHCenter}});
}

// The focal point's label beside its cross (arms armMm long), else in the
// strip the layout keeps above the drawing's top.
RibSketchLabel placeFocusLabel(LabelPlacer& placer, const QString& text, QPointF focus,
                               double armMm, double topMm, double ascent, double textHeight)
{
    const double arm = armMm + 1.5;
    const double above = focus.y() - 1.5;
    const double below = focus.y() + 1.5 + ascent;
    return placer.place(
        text, {{QPointF(focus.x() + arm, above), Qt::AlignLeft},
               {QPointF(focus.x() - arm, above), Qt::AlignRight},
               {QPointF(focus.x() + arm, below), Qt::AlignLeft},
               {QPointF(focus.x() - arm, below), Qt::AlignRight},
               {QPointF(focus.x(), topMm - kLabelClearanceMm - 0.5 - (textHeight - ascent)),
                Qt::AlignHCenter}});
}

} // namespace

RibSketch LayoutRibSketch(const BuildSheetContent& c, PaperPainter& paper, double topMm)
{
    RibSketch sketch;
    const RibOutline& rib = c.rib;
    sketch.bottomMm = topMm;
    if (rib.outline.size() < 3)
        return sketch;

    const Unit unit = c.unit;
    const auto length = [unit](double mm) {
        return WorkshopLengthText(mm / 1000.0L, unit) + QLatin1Char(' ') + UnitName(unit);
    };
    const QString widthText = QStringLiteral("width %1").arg(length(2 * rib.edgeX));
    const QString edgeText = QStringLiteral("edge %1").arg(length(rib.edgeHeightMm));
    const QString centreText = QStringLiteral("centre %1").arg(length(rib.centreHeightMm));
    const QString focusText =
        QStringLiteral("focal point, %1 above the vertex").arg(length(rib.focalHeightMm));

    paper.setFont(kSketchFontPt);
    const QRectF probe = paper.textBoxMm(QPointF(), QStringLiteral("0"));
    const double ascent = -probe.top();
    const double textHeight = probe.height();
    // Free places the layout keeps for the labels: a strip above the drawing
    // for the focal point's, room under the base line for the centre's, and
    // on the right for the edge's.
    const double topStrip = textHeight + 2 * kLabelClearanceMm + 0.5;
    const double underBase = textHeight + 2 * kLabelClearanceMm + 2.5;
    const double rightRoom = 4 + 2.5 + paper.textWidthMm(edgeText) + 1;
    const double leftRoom = 20;
    const double boxWidth = kPageWidthMm - 2 * kMarginMm - leftRoom - rightRoom;
    const double boxHeight = 65;

    const QRectF bounds = RibBounds(rib);
    const double scale = std::min(boxWidth / std::max(bounds.width(), 1e-9),
                                  boxHeight / std::max(bounds.height(), 1e-9));
    const double left = kMarginMm + leftRoom + (boxWidth - bounds.width() * scale) / 2;
    const double top = topMm + topStrip;
    const auto toPage = [&](QPointF p) {
        return QPointF(left + (p.x() - bounds.left()) * scale,
                       top + (bounds.bottom() - p.y()) * scale);
    };

    addThinnedOutline(sketch, rib, toPage);
    addThinnedMarks(sketch, RibMarkLines(rib, 5.0), toPage);

    // The drawing's extent on the page: the dimensions stand outside it.
    const QPointF boundsTopLeft = toPage(QPointF(bounds.left(), bounds.bottom()));
    const QPointF boundsBottomRight = toPage(QPointF(bounds.right(), bounds.top()));
    const QPointF baseLeft = toPage(QPointF(-rib.edgeX, rib.baseY));
    const QPointF baseRight = toPage(QPointF(rib.edgeX, rib.baseY));
    const double dimY = boundsBottomRight.y() + underBase + 1.5;
    addDimension(sketch.dimensions, QPointF(baseLeft.x(), dimY), QPointF(baseRight.x(), dimY));
    const QPointF edgeTop = toPage(QPointF(rib.edgeX, rib.baseY + rib.edgeHeightMm));
    const double dimX = boundsBottomRight.x() + 4;
    const double edgeLabelX = dimX + 2.5; // clear of the dimension's end ticks
    addDimension(sketch.dimensions, QPointF(dimX, baseRight.y()), QPointF(dimX, edgeTop.y()));

    LabelPlacer placer(paper, sketch);
    const double middle =
        ascent / 2; // from a line's height to the baseline of a text centred on it
    sketch.labels.push_back(
        placer.place(widthText, {{QPointF((baseLeft.x() + baseRight.x()) / 2,
                                          dimY + 1.5 + kLabelClearanceMm + 0.5 + ascent),
                                  Qt::AlignHCenter}}));
    sketch.labels.push_back(placer.place(
        edgeText,
        {{QPointF(edgeLabelX, (baseRight.y() + edgeTop.y()) / 2 + middle), Qt::AlignLeft}}));

    sketch.labels.push_back(placeCentreLabel(placer, centreText, toPage(QPointF(0, rib.baseY)),
                                             toPage(QPointF(0, -rib.thicknessMm)), ascent));

    sketch.labels.push_back(placeFocusLabel(placer, focusText, toPage(rib.focus), 5.0 * scale,
                                            boundsTopLeft.y(), ascent, textHeight));

    sketch.bottomMm = dimY + 1.5 + kLabelClearanceMm + 0.5 + textHeight + 1;
    return sketch;
}

void PaintRibSketch(PaperPainter& paper, const RibSketch& sketch, bool lines, bool labels)
{
    QPainter& painter = paper.painter();
    if (lines && !sketch.outline.isEmpty()) {
        QPolygonF outline;
        for (const QPointF& p : sketch.outline)
            outline << paper.dots(p);
        paper.setPen(Qt::red, 0.3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setBrush(QColor(245, 235, 215));
        painter.drawPolygon(outline);
        paper.setPen(Qt::blue, 0.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        for (const QLineF& l : sketch.marks)
            paper.line(l.p1(), l.p2());
        paper.setPen(Qt::black, 0.15, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        for (const QLineF& l : sketch.dimensions)
            paper.line(l.p1(), l.p2());
    }
    if (labels) {
        paper.setPen(Qt::black, 0.15);
        paper.setFont(kSketchFontPt);
        for (const RibSketchLabel& label : sketch.labels)
            paper.text(label.at, label.text, label.align);
    }
}

namespace {

void paintRib(SheetPainter& sheet, const BuildSheetContent& c)
{
    if (c.rib.outline.size() < 3)
        return;
    // The heading stays with its drawing (at most 90 mm with its labels).
    sheet.ensure(3 * kLineMm + 90);
    sheet.heading(QStringLiteral("Rib (cutting line red, marks blue; not to scale)"));
    const RibSketch sketch = LayoutRibSketch(c, sheet.paper, sheet.y - 2);
    PaintRibSketch(sheet.paper, sketch);
    sheet.y = sketch.bottomMm;

    // Ticks outside the rib are drawn there; whoever cuts it must know why.
    if (const QString note = RibTickNote(c.rib); !note.isEmpty()) {
        sheet.paper.setFont(8);
        sheet.paper.text(QPointF(kMarginMm, sheet.y), note);
        sheet.y += kLineMm;
    }
}

// The words of text in lines no wider than widthMm in the current font.
QStringList wrapped(const PaperPainter& paper, const QString& text, double widthMm)
{
    QStringList lines;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() &&
            paper.textWidthMm(lines.back() + QLatin1Char(' ') + word) <= widthMm)
            lines.back() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    return lines;
}

// A row whose value is a sentence: the label, then the text wrapped below it.
void sentenceRow(SheetPainter& sheet, const QString& label, const QString& text)
{
    const double width = kPageWidthMm - 2 * kMarginMm - 10;
    sheet.paper.setFont(10);
    // Measured first, so that a page break never splits it.
    const double lines = std::ceil(sheet.paper.textWidthMm(text) / width) + 1;
    sheet.ensure(kLineMm * (lines + 1));
    sheet.paper.text(QPointF(kMarginMm, sheet.y), label + QLatin1Char(':'));
    // The paragraph hangs from its top; rows stand on their baselines.
    const double top = sheet.y + 1.2;
    sheet.y = top + sheet.paper.paragraph(QRectF(kMarginMm + 10, top, width, 40), text) + 4;
}

// Rows of numbers; a value too long for its column is set as a sentence.
void textRows(SheetPainter& sheet, const std::vector<WorkshopTextRow>& rows)
{
    for (const WorkshopTextRow& r : rows) {
        sheet.paper.setFont(10);
        if (sheet.paper.textWidthMm(r.value) > 50)
            sentenceRow(sheet, r.label, (r.value + QLatin1Char(' ') + r.unit).trimmed());
        else
            sheet.row(r.label, r.value, r.unit);
    }
}

// A step of 1, 2 or 5 times a power of ten giving about `count` steps over range.
double niceStep(double range, int count)
{
    if (!(range > 0) || !std::isfinite(range))
        return 1.0;
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

// A plot frame of the given size below the writing position, its heading
// kept with it; returns the frame in page millimetres.
QRectF plotFrame(SheetPainter& sheet, const QString& title, double height)
{
    sheet.ensure(height + 22);
    sheet.paper.setFont(10, true);
    sheet.y += 3;
    sheet.paper.text(QPointF(kMarginMm, sheet.y), title);
    sheet.y += 3;
    const QRectF frame(kMarginMm + 22, sheet.y, kPageWidthMm - 2 * kMarginMm - 30, height);
    sheet.pen(Qt::black, 0.2);
    sheet.paper.rect(frame);
    sheet.y = frame.bottom() + 10;
    return frame;
}

void polyline(SheetPainter& sheet, const std::vector<QPointF>& pointsMm)
{
    QPolygonF dots;
    dots.reserve(qsizetype(pointsMm.size()));
    for (const QPointF& p : pointsMm)
        dots << sheet.paper.dots(p);
    sheet.paper.painter().drawPolyline(dots);
}

QString lengthInUnit(double metres, Unit unit)
{
    return FormatFixed(FromMetres(metres, unit), unit == Unit::Metres ? 3 : 0);
}

// The distance of the bent sheet from the parabola across the whole sheet,
// its scale stretched to fill the frame, the beams as grey lines.
void paintDeviationPlot(SheetPainter& sheet, const BentSheetResult& r, Unit unit)
{
    const std::vector<BentSheetDeviationPoint> half = BentSheetDeviationCurve(r, 600);
    if (half.size() < 2 || !(r.edgeX > 0))
        return;
    double largest = 0;
    for (const BentSheetDeviationPoint& p : half)
        largest = std::max(largest, std::fabs(p.deviation));
    const QString unitName = UnitName(unit);
    const double toUnit = unit == Unit::Metres ? 1.0 : 1000.0;
    // The deviation axis in the unit, in whole steps.
    const double step = niceStep(std::max(largest * toUnit, 1e-9), 2);
    const double reach = std::max(step, std::ceil(largest * toUnit / step) * step);
    const QRectF frame = plotFrame(
        sheet,
        QStringLiteral("Distance from the parabola across the sheet (towards the focus up; "
                       "scale stretched)"),
        38);
    const double edge = static_cast<double>(r.edgeX);
    const auto toPage = [&](double x, double deviation) {
        return QPointF(frame.left() + (x + edge) / (2 * edge) * frame.width(),
                       frame.center().y() - deviation * toUnit / reach * frame.height() / 2);
    };
    sheet.pen(QColor(160, 160, 160), 0.15);
    // A beam within a line's width of the one drawn before adds nothing.
    double lastX = -std::numeric_limits<double>::infinity();
    for (const BentSheetPin& pin : r.pins) {
        const double x = toPage(pin.x, 0).x();
        if (std::fabs(x - lastX) < 0.1)
            continue;
        lastX = x;
        for (double side : {-pin.x, pin.x})
            sheet.paper.line(toPage(side, 0) + QPointF(0, -frame.height() / 2),
                             toPage(side, 0) + QPointF(0, frame.height() / 2));
    }
    sheet.pen(Qt::black, 0.15);
    sheet.paper.line(toPage(-edge, 0), toPage(edge, 0));

    std::vector<QPointF> points;
    points.reserve(2 * half.size());
    for (auto it = half.rbegin(); it != half.rend(); ++it)
        points.push_back(toPage(-it->x, it->deviation));
    for (const BentSheetDeviationPoint& p : half)
        points.push_back(toPage(p.x, p.deviation));
    sheet.pen(Qt::red, 0.35);
    polyline(sheet, points);

    sheet.paper.setFont(7);
    sheet.paper.setTextColor(Qt::black);
    const auto deviationText = [&](double value) {
        return FormatFixed(value, unit == Unit::Metres ? 6 : 3) + QLatin1Char(' ') + unitName;
    };
    sheet.paper.text(QPointF(frame.left() - 1.5, frame.top() + 2.5), deviationText(reach),
                     Qt::AlignRight);
    sheet.paper.text(QPointF(frame.left() - 1.5, frame.center().y() + 1), QStringLiteral("0"),
                     Qt::AlignRight);
    sheet.paper.text(QPointF(frame.left() - 1.5, frame.bottom()), deviationText(-reach),
                     Qt::AlignRight);
    const double y = frame.bottom() + 3.5;
    sheet.paper.text(QPointF(frame.left(), y), lengthInUnit(-edge, unit), Qt::AlignHCenter);
    sheet.paper.text(QPointF(frame.center().x(), y), QStringLiteral("0"), Qt::AlignHCenter);
    sheet.paper.text(QPointF(frame.right(), y), lengthInUnit(edge, unit), Qt::AlignHCenter);
    sheet.paper.text(QPointF(frame.center().x(), y + 3.5),
                     QStringLiteral("x [%1], beams grey").arg(unitName), Qt::AlignHCenter);
    sheet.paper.setTextColor(QColor());
}

void paintBentSheet(SheetPainter& sheet, const BuildSheetContent& c)
{
    if (!c.sheet)
        return;
    sheet.heading(QStringLiteral("Bent sheet (as it bends between the beams)"));
    textRows(sheet, BentSheetNumberTexts(*c.sheet, c.unit));
    if (c.sheet->solved())
        paintDeviationPlot(sheet, c.sheet->sheet, c.unit);
    // Texts that follow are drawn with the pen: black again.
    sheet.pen(Qt::black, 0.2);
}

// The intercept against the tube diameter for the surfaces traced, with the
// chosen tube as a dashed line.
void paintInterceptPlot(SheetPainter& sheet, const OpticsAnalysis& a, Unit unit)
{
    double widest = 0;
    for (const RayTraceResult* r : {&a.ideal, &a.bent})
        if (!r->curve.empty())
            widest = std::max(widest, r->curve.back().diameter);
    if (!(widest > 0) || (!a.idealTraced && !a.bentTraced))
        return;
    const QString unitName = UnitName(unit);
    const double toUnit = unit == Unit::Metres ? 1.0 : 1000.0;
    const double step = niceStep(widest * toUnit, 6);
    const double right = std::ceil(widest * toUnit / step - 1e-9) * step; // in the unit
    const QRectF frame = plotFrame(sheet, QStringLiteral("Intercept against tube diameter"), 45);
    const auto toPage = [&](double diameter, double intercept) {
        return QPointF(frame.left() + diameter * toUnit / right * frame.width(),
                       frame.bottom() - intercept * frame.height());
    };
    sheet.paper.setFont(7);
    sheet.paper.setTextColor(Qt::black);
    sheet.pen(QColor(200, 200, 200), 0.1);
    for (int percent = 25; percent < 100; percent += 25)
        sheet.paper.line(toPage(0, percent / 100.0), toPage(right / toUnit, percent / 100.0));
    for (int percent = 0; percent <= 100; percent += 25)
        sheet.paper.text(toPage(0, percent / 100.0) + QPointF(-1.5, 1),
                         QStringLiteral("%1 %").arg(percent), Qt::AlignRight);
    const int ticks = int(std::lround(right / step));
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    for (int i = 0; i <= ticks; ++i) {
        const double d = i * step;
        sheet.pen(QColor(200, 200, 200), 0.1);
        if (i > 0 && i < ticks)
            sheet.paper.line(toPage(d / toUnit, 0), toPage(d / toUnit, 1));
        sheet.paper.text(toPage(d / toUnit, 0) + QPointF(0, 3.5), FormatFixed(d, decimals),
                         Qt::AlignHCenter);
    }
    sheet.paper.text(QPointF(frame.center().x(), frame.bottom() + 7),
                     QStringLiteral("tube diameter [%1]").arg(unitName), Qt::AlignHCenter);

    sheet.paper.painter().save();
    sheet.paper.painter().setClipRect(sheet.paper.dots(frame));
    sheet.paper.setPen(Qt::black, 0.2, Qt::DashLine);
    sheet.paper.line(toPage(a.tubeDiameter, 0), toPage(a.tubeDiameter, 1));
    const struct {
        bool traced;
        const RayTraceResult* trace;
        QColor color;
    } curves[] = {{a.idealTraced, &a.ideal, QColor(30, 90, 200)},
                  {a.bentTraced, &a.bent, QColor(210, 40, 40)}};
    for (const auto& curve : curves) {
        if (!curve.traced)
            continue;
        std::vector<QPointF> points;
        for (const InterceptPoint& p : curve.trace->curve)
            points.push_back(toPage(p.diameter, p.intercept));
        sheet.pen(curve.color, 0.35);
        polyline(sheet, points);
    }
    sheet.paper.painter().restore();

    // The legend, bottom right inside the frame.
    double y = frame.bottom() - 3 - 4 * ((a.idealTraced ? 1 : 0) + (a.bentTraced ? 1 : 0));
    const double x = frame.right() - 45;
    const auto legend = [&](const QColor& color, Qt::PenStyle style, const QString& text) {
        y += 4;
        sheet.paper.setPen(color, style == Qt::SolidLine ? 0.35 : 0.2, style);
        sheet.paper.line(QPointF(x, y - 1), QPointF(x + 6, y - 1));
        sheet.paper.setTextColor(Qt::black);
        sheet.paper.text(QPointF(x + 8, y), text);
    };
    sheet.paper.setFont(7);
    y -= 4;
    legend(Qt::black, Qt::DashLine,
           QStringLiteral("tube %1 %2").arg(WorkshopLengthText(a.tubeDiameter, unit), unitName));
    if (a.idealTraced)
        legend(QColor(30, 90, 200), Qt::SolidLine, QStringLiteral("ideal parabola"));
    if (a.bentTraced)
        legend(QColor(210, 40, 40), Qt::SolidLine, QStringLiteral("bent sheet"));
    sheet.paper.setTextColor(QColor());
}

void paintOptics(SheetPainter& sheet, const BuildSheetContent& c)
{
    if (!c.optics)
        return;
    const OpticsAnalysis& a = *c.optics;
    sheet.heading(QStringLiteral("Light on the tube (ray trace, tracking the sun)"));
    if (a.status != OpticsAnalysis::Status::Done) {
        sentenceRow(sheet, QStringLiteral("Not traced"), a.message);
        return;
    }
    textRows(sheet, OpticsNumberTexts(a, c.beamSpacing, c.unit));
    paintInterceptPlot(sheet, a, c.unit);
    sheet.pen(Qt::black, 0.2);
}

// The note under the beam list.
void paintBeamsNote(SheetPainter& sheet)
{
    sheet.paper.setFont(8);
    sheet.ensure(kRowMm + 1);
    sheet.y += 1;
    sheet.y += sheet.paper.paragraph(
        QRectF(kMarginMm, sheet.y - 3, kPageWidthMm - 2 * kMarginMm, 12),
        QStringLiteral("Each beam but the one at the centre stands twice, at -x and x. Rib heights "
                       "are square to the base line; the tick meets the cutting line at its x."));
}

// A list of up to this many beams is printed whole: at most three pages.
// A longer one prints the beams at its two ends and says where the rest is.
constexpr size_t kWholeBeamList = 150;
constexpr size_t kBeamsAtEachEnd = 50;

// The line between the two ends of a long beam list: which beams it leaves
// out and where the full list is.
void paintBeamsLeftOut(SheetPainter& sheet, size_t first, size_t last)
{
    const QString text =
        QStringLiteral("Beams %1 to %2 (%3 beams) are not listed here. The full list: File > "
                       "Export > Beam Marks (CSV) in the window, or vardelo export DESIGN.ini "
                       "--beam-marks-csv FILE.")
            .arg(first)
            .arg(last)
            .arg(last - first + 1);
    sheet.paper.setFont(9, true);
    const QStringList lines = wrapped(sheet.paper, text, kPageWidthMm - 2 * kMarginMm);
    // Kept whole on a page, with a little room above and below the rows.
    sheet.ensure(kRowMm * double(lines.size() + 1));
    sheet.y += 1;
    for (const QString& line : lines) {
        sheet.paper.text(QPointF(kMarginMm, sheet.y), line);
        sheet.y += kRowMm;
    }
    sheet.y += 1;
}

void paintBeams(SheetPainter& sheet, const BuildSheetContent& c)
{
    const QStringList headers = WorkshopBeamHeaders(c.unit);
    sheet.heading(QStringLiteral("Beams (marks on the flat sheet, rib heights)"));
    // Right edges of the columns; the number column is right-aligned too.
    const double widths[] = {10, 20, 20, 24, 24, 26, 24, 26};
    constexpr int kColumns = int(std::size(widths));
    double right[kColumns];
    double edge = kMarginMm;
    for (int i = 0; i < kColumns; ++i)
        right[i] = edge += widths[i];
    constexpr double kHeaderLineMm = 3.6;
    const auto header = [&] {
        sheet.paper.setFont(8, true);
        std::vector<QStringList> cells;
        qsizetype lines = 1;
        for (int i = 0; i < headers.size() && i < kColumns; ++i) {
            cells.push_back(wrapped(sheet.paper, headers[i], widths[i] - 2));
            lines = std::max(lines, cells.back().size());
        }
        sheet.ensure(kHeaderLineMm * double(lines) + kLineMm);
        // The titles' last lines share a baseline, just above the rows.
        for (size_t i = 0; i < cells.size(); ++i)
            for (qsizetype k = 0; k < cells[i].size(); ++k)
                sheet.paper.text(
                    QPointF(right[i],
                            sheet.y + kHeaderLineMm * double(lines - cells[i].size() + k)),
                    cells[i][k], Qt::AlignRight);
        sheet.y += kHeaderLineMm * double(lines - 1) + kLineMm;
    };
    header();
    if (c.data.beams.empty()) {
        sheet.paper.setFont(10);
        sheet.paper.text(QPointF(kMarginMm, sheet.y), QStringLiteral("The design has no beams."));
        sheet.y += kLineMm;
        return;
    }
    const auto row = [&](size_t index) {
        if (sheet.ensure(kRowMm))
            header();
        const QStringList r = WorkshopBeamRowTexts(c.data.beams[index], int(index + 1), c.unit);
        sheet.paper.setFont(9);
        for (int i = 0; i < r.size() && i < kColumns; ++i)
            sheet.paper.text(QPointF(right[i], sheet.y), r[i], Qt::AlignRight);
        sheet.y += kRowMm;
    };
    const size_t count = c.data.beams.size();
    const size_t ends = count > kWholeBeamList ? kBeamsAtEachEnd : count;
    for (size_t i = 0; i < ends; ++i)
        row(i);
    if (ends < count) {
        paintBeamsLeftOut(sheet, ends + 1, count - ends);
        for (size_t i = count - ends; i < count; ++i)
            row(i);
    }
    paintBeamsNote(sheet);
}

} // namespace

bool WriteBuildSheetPdf(const BuildSheetContent& content, const QString& path, QString* error)
{
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                         QPageLayout::Millimeter);
    return WritePaintedPdf(
        path, a4, QStringLiteral("Build sheet"), kDotsPerInch,
        [&](QPdfWriter& writer, QPainter& painter) {
            SheetPainter sheet(writer, painter);
            paintHeader(sheet, content);
            paintDesign(sheet, content);
            paintNumbers(sheet, content);
            paintRib(sheet, content);
            paintBentSheet(sheet, content);
            paintOptics(sheet, content);
            paintBeams(sheet, content);
            sheet.footer();
        },
        error);
}
