/*
 * Finds where each sheet's visible cell lies on the assembled template, how it is labelled, and
 * how many curve points are mirrored. AssembledCells takes VisibleCell of each sheet; for a split
 * plan it then moves each piece's cells by that piece's offset and cuts them at the vertex's x.
 */
#include "TemplateShapes.h"

#include <algorithm>

SheetCell VisibleCell(const TemplatePlan& plan, const TemplateSheet& sheet)
{
    const QRectF& w = sheet.windowMm;
    // A sheet in the last column keeps its whole width; any other loses the overlap its right
    // neighbour lies over.
    const double right = sheet.column + 1 < plan.columns ? w.right() - plan.overlapMm : w.right();
    const double bottom = sheet.row + 1 < plan.rows ? w.bottom() - plan.overlapMm : w.bottom();
    return {w.topLeft(), QPointF(right, bottom)};
}

std::vector<AssembledCell> AssembledCells(const TemplatePlan& plan)
{
    std::vector<AssembledCell> cells;
    if (!plan.split()) {
        for (const TemplateSheet& sheet : plan.sheets)
            cells.push_back({&sheet, VisibleCell(plan, sheet)});
        return cells;
    }
    const double axis = plan.vertexMm.x();
    for (const TemplatePlan& piece : plan.pieces)
        for (const TemplateSheet& sheet : piece.sheets) {
            const SheetCell visible = VisibleCell(piece, sheet);
            QPointF from = visible.topLeftMm + piece.pieceOffsetMm;
            QPointF to = visible.bottomRightMm + piece.pieceOffsetMm;
            // For example, a left piece's cell from 300 to 500 mm with the axis at 459 ends at
            // 459.
            if (piece.half == CurveHalf::Right)
                from.setX(std::max(from.x(), axis));
            else
                to.setX(std::min(to.x(), axis));
            // A cell lying wholly beyond the axis is left with no width and is dropped.
            if (to.x() > from.x())
                cells.push_back({&sheet, {from, to}});
        }
    return cells;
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
    // Only points with x > 0 are mirrored: half x values 0, 1, 2 give mirrored_ 2, size 5, vertex
    // index 2.
    mirrored_ = half_.end() - firstRight;
}
