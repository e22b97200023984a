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
        y += kLineMm;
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
        ensure(kLineMm);
        paper.setFont(10);
        paper.text(QPointF(kMarginMm, y), label);
        paper.text(QPointF(kMarginMm + 110, y), value, Qt::AlignRight);
        paper.text(QPointF(kMarginMm + 112, y), unit);
        y += kLineMm;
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
}

// A dimension line between a and b (mm on the page) with end ticks square to it.
void dimension(SheetPainter& sheet, QPointF a, QPointF b)
{
    sheet.paper.line(a, b);
    const QLineF l(a, b);
    const QPointF n = QPointF(-l.dy(), l.dx()) / std::max(l.length(), 1e-9) * 1.5;
    sheet.paper.line(a - n, a + n);
    sheet.paper.line(b - n, b + n);
}

void paintRib(SheetPainter& sheet, const BuildSheetContent& c)
{
    const RibOutline& rib = c.rib;
    if (rib.outline.size() < 3)
        return;
    // Room on the right for the edge height's label.
    const double boxWidth = kPageWidthMm - 2 * kMarginMm - 50;
    const double boxHeight = 70;
    // The heading stays with its drawing.
    sheet.ensure(boxHeight + 30);
    sheet.heading(QStringLiteral("Rib (cutting line red, marks blue; not to scale)"));

    const QRectF bounds = RibBounds(rib);
    const double scale = std::min(boxWidth / std::max(bounds.width(), 1e-9),
                                  boxHeight / std::max(bounds.height(), 1e-9));
    const double left = kMarginMm + 20 + (boxWidth - bounds.width() * scale) / 2;
    const double top = sheet.y + 3;
    const auto toPage = [&](QPointF p) {
        return QPointF(left + (p.x() - bounds.left()) * scale,
                       top + (bounds.bottom() - p.y()) * scale);
    };

    QPainter& painter = sheet.paper.painter();
    QPolygonF outline;
    for (const QPointF& p : rib.outline)
        outline << sheet.paper.dots(toPage(p));
    sheet.pen(Qt::red, 0.3);
    painter.setBrush(QColor(245, 235, 215));
    painter.drawPolygon(outline);
    sheet.pen(Qt::blue, 0.2);
    for (const QLineF& l : RibMarkLines(rib, 5.0))
        sheet.paper.line(toPage(l.p1()), toPage(l.p2()));

    const int unit = c.unitIndex;
    const auto length = [unit](double mm) {
        return WorkshopLengthText(mm / 1000.0L, unit) + QLatin1Char(' ') + WorkshopUnitName(unit);
    };
    sheet.pen(Qt::black, 0.15);
    sheet.paper.setFont(8);

    // Overall width under the base line.
    const QPointF baseLeft = toPage(QPointF(-rib.edgeX, rib.baseY));
    const QPointF baseRight = toPage(QPointF(rib.edgeX, rib.baseY));
    const double dimY = baseLeft.y() + 4;
    dimension(sheet, QPointF(baseLeft.x(), dimY), QPointF(baseRight.x(), dimY));
    sheet.paper.text(QPointF((baseLeft.x() + baseRight.x()) / 2, dimY + 4),
                     QStringLiteral("width %1").arg(length(2 * rib.edgeX)), Qt::AlignHCenter);

    // Height at the end edge, right of the rib.
    const QPointF edgeTop = toPage(QPointF(rib.edgeX, rib.baseY + rib.edgeHeightMm));
    const double dimX = baseRight.x() + 4;
    dimension(sheet, QPointF(dimX, baseRight.y()), QPointF(dimX, edgeTop.y()));
    sheet.paper.text(QPointF(dimX + 2, (baseRight.y() + edgeTop.y()) / 2 + 1),
                     QStringLiteral("edge %1").arg(length(rib.edgeHeightMm)));

    // Height at the axis and the focal height above the vertex, left of the axis.
    const QPointF axisBase = toPage(QPointF(0, rib.baseY));
    const QPointF axisTop = toPage(QPointF(0, -rib.thicknessMm));
    sheet.paper.text(QPointF(axisBase.x() - 2, (axisBase.y() + axisTop.y()) / 2 + 1),
                     QStringLiteral("centre %1").arg(length(rib.centreHeightMm)), Qt::AlignRight);
    const QPointF focus = toPage(rib.focus);
    sheet.paper.text(
        QPointF(focus.x() + 2, focus.y() - 1.5),
        QStringLiteral("focal point, %1 above the vertex").arg(length(rib.focalHeightMm)));

    sheet.y = dimY + 8;

    // Ticks outside the rib are drawn there; whoever cuts it must know why.
    if (const QString note = RibTickNote(rib); !note.isEmpty()) {
        sheet.paper.setFont(8);
        sheet.paper.text(QPointF(kMarginMm, sheet.y), note);
        sheet.y += kLineMm;
    }
}

void paintBeams(SheetPainter& sheet, const BuildSheetContent& c)
{
    const QStringList headers = WorkshopBeamHeaders(c.unitIndex);
    const std::vector<QStringList> rows = WorkshopBeamTexts(c.data, c.unitIndex);
    sheet.heading(QStringLiteral("Beams (marks on the flat sheet, rib heights)"));
    // Right edges of the columns; the number column is right-aligned too.
    const double right[] = {kMarginMm + 10,  kMarginMm + 40,  kMarginMm + 70,
                            kMarginMm + 110, kMarginMm + 145, kMarginMm + 180};
    const auto header = [&] {
        sheet.paper.setFont(9, true);
        for (int i = 0; i < headers.size() && i < 6; ++i)
            sheet.paper.text(QPointF(right[i], sheet.y), headers[i], Qt::AlignRight);
        sheet.y += kLineMm;
    };
    header();
    if (rows.empty()) {
        sheet.paper.setFont(10);
        sheet.paper.text(QPointF(kMarginMm, sheet.y), QStringLiteral("The design has no beams."));
        sheet.y += kLineMm;
        return;
    }
    for (const QStringList& r : rows) {
        if (sheet.ensure(kLineMm))
            header();
        sheet.paper.setFont(10);
        for (int i = 0; i < r.size() && i < 6; ++i)
            sheet.paper.text(QPointF(right[i], sheet.y), r[i], Qt::AlignRight);
        sheet.y += kLineMm;
    }
    sheet.paper.setFont(8);
    sheet.y += 2;
    sheet.paper.text(
        QPointF(kMarginMm, sheet.y),
        QStringLiteral("Each beam but the one at the centre stands twice, at -x and x."));
    sheet.y += kLineMm;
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
