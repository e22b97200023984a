/*
 * Builds the full-scale print plan from one request, checking it in a fixed order and refusing
 * with a single reason at the first failed check. The order is points, printer sheet, a finite
 * curve end, then the sheet count. Only then is the preview laid out. The vertex position and the
 * tiles are made only when the request carries a placement.
 */
#include "FullScalePlan.h"

#include <cmath>

namespace {

FullScalePlan refused(const QString& reason)
{
    FullScalePlan plan;
    plan.refusal = reason;
    return plan;
}

} // namespace

FullScalePlan PlanFullScale(const FullScaleRequest& request)
{
    if (request.points == nullptr || request.pointCount < 1)
        return refused(QStringLiteral("There is no curve to print. Press OK first."));
    const auto sheet = SheetFromPrinter(request.dpiX, request.dpiY, request.sheetDots);
    if (!sheet)
        return refused(QStringLiteral("The printer reports no usable sheet of paper."));
    // Only the last point is tested, since CurveSize takes the curve's size from it alone.
    const CurvePoint& last = request.points[request.pointCount - 1];
    if (!std::isfinite(last.x) || !std::isfinite(last.y))
        return refused(QStringLiteral("The curve's end is not a number."));

    FullScalePlan plan;
    plan.sheet = *sheet;
    plan.curve = CurveSize(request.points, request.pointCount, request.curveScale);
    // The product is formed in long long because two int page counts could overflow int before the
    // kMaxSheets test.
    const long long sheets =
        static_cast<long long>(PagesNeeded(plan.curve.widthMm, sheet->paperWidthMm)) *
        PagesNeeded(plan.curve.heightMm, sheet->paperHeightMm);
    if (sheets > kMaxSheets)
        return refused(QStringLiteral("The template would need %1 sheets, more than %2.")
                           .arg(sheets)
                           .arg(kMaxSheets));

    plan.preview = LayoutPreview(plan.sheet, plan.curve, request.panel);
    plan.ready = true;
    if (request.placement) {
        plan.vertexMm = VertexMm(plan.curve, plan.preview, *request.placement);
        plan.tiles = TileCurve(request.points, request.pointCount, request.curveScale, plan.sheet,
                               plan.curve, plan.preview, *request.placement);
    }
    return plan;
}
