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
    const int unit = c.unitIndex;
    const QString unitName = WorkshopUnitName(unit);
    sheet.heading(QStringLiteral("Design"));
    sheet.row(QStringLiteral("Sheet width"), WorkshopLengthText(c.data.input.sheetWidth, unit),
              unitName);
    sheet.row(QStringLiteral("Beam spacing"), WorkshopLengthText(c.beamSpacing, unit), unitName);
    sheet.row(QStringLiteral("Focal height"), WorkshopLengthText(c.data.input.focalHeight, unit),
              unitName);
    sheet.row(QStringLiteral("Unit"),
              unit == 1 ? QStringLiteral("metres") : QStringLiteral("millimetres"), QString());
}

void paintNumbers(SheetPainter& sheet, const BuildSheetContent& c)
{
    sheet.heading(QStringLiteral("Build numbers"));
    for (const WorkshopTextRow& r : WorkshopNumberTexts(c.data, c.unitIndex))
        sheet.row(r.label, r.value, r.unit);
    sheet.ensure(kLineMm);
    sheet.paper.setFont(9);
    const double used =
        sheet.paper.paragraph(QRectF(kMarginMm, sheet.y - 3.5, kPageWidthMm - 2 * kMarginMm, 20),
                              WorkshopEdgeText(c.data, c.unitIndex));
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

} // namespace

RibSketch LayoutRibSketch(const BuildSheetContent& c, PaperPainter& paper, double topMm)
{
    RibSketch sketch;
    const RibOutline& rib = c.rib;
    sketch.bottomMm = topMm;
    if (rib.outline.size() < 3)
        return sketch;

    const int unit = c.unitIndex;
    const auto length = [unit](double mm) {
        return WorkshopLengthText(mm / 1000.0L, unit) + QLatin1Char(' ') + WorkshopUnitName(unit);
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

    for (const QPointF& p : rib.outline)
        sketch.outline << toPage(p);
    for (const QLineF& l : RibMarkLines(rib, 5.0))
        sketch.marks.push_back(QLineF(toPage(l.p1()), toPage(l.p2())));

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

    // The centre's height beside the axis inside the rib when it fits there,
    // else under the base line at the axis.
    const QPointF axisBase = toPage(QPointF(0, rib.baseY));
    const QPointF axisTop = toPage(QPointF(0, -rib.thicknessMm));
    const double axisMiddle = (axisBase.y() + axisTop.y()) / 2 + middle;
    const double belowBase = axisBase.y() + kLabelClearanceMm + 0.5 + ascent;
    sketch.labels.push_back(
        placer.place(centreText, {{QPointF(axisBase.x() - 2, axisMiddle), Qt::AlignRight},
                                  {QPointF(axisBase.x() + 2, axisMiddle), Qt::AlignLeft},
                                  {QPointF(axisBase.x() - 1.5, belowBase), Qt::AlignRight},
                                  {QPointF(axisBase.x() + 1.5, belowBase), Qt::AlignLeft},
                                  {QPointF(axisBase.x(), belowBase), Qt::AlignHCenter}}));

    // The focal point's beside its cross, else in the strip above the drawing.
    const QPointF focus = toPage(rib.focus);
    const double arm = 5.0 * scale + 1.5;
    const double above = focus.y() - 1.5;
    const double below = focus.y() + 1.5 + ascent;
    sketch.labels.push_back(placer.place(
        focusText,
        {{QPointF(focus.x() + arm, above), Qt::AlignLeft},
         {QPointF(focus.x() - arm, above), Qt::AlignRight},
         {QPointF(focus.x() + arm, below), Qt::AlignLeft},
         {QPointF(focus.x() - arm, below), Qt::AlignRight},
         {QPointF(focus.x(), boundsTopLeft.y() - kLabelClearanceMm - 0.5 - (textHeight - ascent)),
          Qt::AlignHCenter}}));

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

void paintBeams(SheetPainter& sheet, const BuildSheetContent& c)
{
    const QStringList headers = WorkshopBeamHeaders(c.unitIndex);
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
    int number = 0;
    for (const WorkshopBeam& beam : c.data.beams) {
        if (sheet.ensure(kRowMm))
            header();
        const QStringList r = WorkshopBeamRowTexts(beam, ++number, c.unitIndex);
        sheet.paper.setFont(9);
        for (int i = 0; i < r.size() && i < kColumns; ++i)
            sheet.paper.text(QPointF(right[i], sheet.y), r[i], Qt::AlignRight);
        sheet.y += kRowMm;
    }
    sheet.paper.setFont(8);
    sheet.ensure(kRowMm + 1);
    sheet.y += 1;
    sheet.y += sheet.paper.paragraph(
        QRectF(kMarginMm, sheet.y - 3, kPageWidthMm - 2 * kMarginMm, 12),
        QStringLiteral("Each beam but the one at the centre stands twice, at -x and x. Rib heights "
                       "are square to the base line; the tick meets the cutting line at its x."));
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
            paintBeams(sheet, content);
            sheet.footer();
        },
        error);
}
