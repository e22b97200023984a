/*
 * Draws a bent sheet over a parabola plot, with its departure from the parabola enlarged so that
 * it can be seen. BentSheetExaggeration picks the enlargement, and the legend text and the drawing
 * both use it. For a solved sheet, the drawing mirrors the deviation curve and the beam pins to
 * both sides of the axis. A legend stroke and text are always drawn.
 */
#include "BentSheetPlot.h"

#include "FontFamilies.h"
#include "Parabola.h"
#include "PlotPainter.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

const QColor kSheetColour(0, 140, 0);

} // namespace

// Any sheet that is unsolved, or has a deviation or edge that is not positive (NaN included), gets
// 1. Otherwise the enlargement is the largest 5, 2 or 1 times a power of ten not above the wanted
// factor. Example: edgeX 1 and a deviation of 0.0001 want 0.08 / 0.0001 = 800; the decade is 100,
// and 500 ≤ 800 gives 500.
double BentSheetExaggeration(const BentSheetResult& sheet)
{
    if (sheet.status != BentSheetResult::Status::Solved || !(sheet.maxDeviation > 0.0) ||
        !(sheet.edgeX > 0))
        return 1.0;
    const double wanted = 0.04 * 2.0 * double(sheet.edgeX) / sheet.maxDeviation;
    if (!(wanted > 1.0))
        return 1.0;
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * decade <= wanted)
            return step * decade;
    return decade;
}

QString BentSheetLegend(const BentSheetResult& sheet)
{
    if (sheet.status != BentSheetResult::Status::Solved)
        return QStringLiteral("Bent sheet: %1").arg(sheet.message);
    const double k = BentSheetExaggeration(sheet);
    // An enlargement of 1 means nothing is scaled, so the legend names no factor.
    if (k <= 1.0)
        return QStringLiteral("Bent sheet");
    return QStringLiteral("Bent sheet, deviation \u00d7 %1").arg(QString::number(k, 'f', 0));
}

void DrawBentSheetOverlay(PlotPainter& plot, const BentSheetResult& sheet, double focalHeight,
                          const std::vector<BentSheetDeviationPoint>* curve)
{
    ImageCanvas& canvas = plot.canvas();
    if (sheet.status == BentSheetResult::Status::Solved && plot.pixelsPerStep() > 0 &&
        focalHeight > 0.0) {
        const Parabola parabola(focalHeight);
        const long double k = BentSheetExaggeration(sheet);
        // A few thousand points keep every peak and cost nothing to draw.
        std::vector<BentSheetDeviationPoint> made;
        // Without a curve from the caller, one is made here and lives in made until the drawing
        // ends.
        if (!curve) {
            made = BentSheetDeviationCurve(sheet, kBentSheetCurvePoints);
            curve = &made;
        }
        canvas.setPenColor(kSheetColour);
        for (const int side : {1, -1}) {
            std::vector<QPoint> pixels;
            pixels.reserve(curve->size());
            for (const BentSheetDeviationPoint& p : *curve) {
                // offsetPoint moves away from the focus; deviation is towards it.
                const ParabolaPoint q = parabola.offsetPoint(p.x, -k * p.deviation);
                const QPoint pixel = plot.MapPoint(side * q.x, q.y);
                // Points that land on the same pixel as the one before are dropped, so the
                // polyline gets one vertex per pixel.
                if (pixels.empty() || pixel != pixels.back())
                    pixels.push_back(pixel);
            }
            // The end pixel is left out by every line; draw it as well.
            if (!pixels.empty())
                pixels.push_back(pixels.back() + QPoint(side, 0));
            canvas.polyline(pixels);
        }
        // Pins closer than the mark is wide share one mark: a million beams
        // are a few hundred marks.
        canvas.setBrushColor(kSheetColour);
        for (const int side : {1, -1}) {
            std::optional<QPoint> last;
            for (const BentSheetPin& pin : sheet.pins) {
                const QPoint p = plot.MapPoint(side * static_cast<long double>(pin.x), pin.y);
                // A pin within a pixel distance of 3 (across plus down) of the last mark drawn
                // adds no mark of its own. Each mark is the rectangle from 2 pixels before to 3
                // pixels past the pin's pixel.
                if (last &&
                    std::abs(qint64(p.x()) - last->x()) + std::abs(qint64(p.y()) - last->y()) < 3)
                    continue;
                last = p;
                canvas.rectangle(qint64(p.x()) - 2, qint64(p.y()) - 2, qint64(p.x()) + 3,
                                 qint64(p.y()) + 3);
            }
        }
    }
    // The legend: a stroke of the sheet's colour and the text beside it.
    canvas.setFontFamily(PlotFontFamily());
    const QString legend = BentSheetLegend(sheet);
    // Two stroke rows end at middle, near the vertical centre of the legend text, whose top stands
    // at 6.
    const int middle = 6 + canvas.textExtent(legend).height() / 2;
    canvas.setPenColor(kSheetColour);
    for (int row : {middle - 1, middle}) {
        canvas.moveTo(6, row);
        canvas.lineTo(26, row);
    }
    canvas.setBrushColor(Qt::white);
    canvas.textOut(qint64(30), qint64(6), legend);
}
