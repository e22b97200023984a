#include "TemplateShapes.h"

#include <algorithm>

SheetCell VisibleCell(const TemplatePlan& plan, const TemplateSheet& sheet)
{
    const QRectF& w = sheet.windowMm;
    const double right = sheet.column + 1 < plan.columns ? w.right() - plan.overlapMm : w.right();
    const double bottom = sheet.row + 1 < plan.rows ? w.bottom() - plan.overlapMm : w.bottom();
    return {w.topLeft(), QPointF(right, bottom)};
}

QString CellLabel(const TemplateSheet& sheet)
{
    if (sheet.printed)
        return QString::number(sheet.number);
    return sheet.covered ? QStringLiteral("covered") : QStringLiteral("empty");
}

WholeCurve::WholeCurve(const TemplatePlan& plan) : half_(plan.curveMm)
{
    // The plan keeps its half sorted by x, so the points on the axis (the
    // vertex) come first; they are not mirrored, so they stand once.
    const auto firstRight =
        std::partition_point(half_.begin(), half_.end(), [](QPointF p) { return p.x() <= 0; });
    mirrored_ = half_.end() - firstRight;
}
