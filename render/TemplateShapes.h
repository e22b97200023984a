// What the template's overview and sheets and the print dialog's preview
// draw alike: the part of each sheet that stays visible once the sheets are
// put together, the label of its cell, and the whole curve.
#pragma once

#include "TemplateSheets.h"

#include <QPointF>
#include <QString>

#include <cstddef>
#include <vector>

// A cell of the assembled grid, template mm. Kept as two corners: each far
// edge is then the very number the plan has, not a sum of a corner and a size.
struct SheetCell {
    QPointF topLeftMm;
    QPointF bottomRightMm;
};

// What stays visible of sheet once its right and lower neighbours lie over
// it: its printable window less the overlap on those sides.
SheetCell VisibleCell(const TemplatePlan& plan, const TemplateSheet& sheet);

// A sheet's cell where it lies on the assembled template: a piece's moved
// by its offset and cut at the axis, where the pieces are joined.
struct AssembledCell {
    const TemplateSheet* sheet;
    SheetCell cell;
};

// Every sheet's cell on the assembled template, a split plan's through both
// pieces (left, then right); none that lies wholly beyond its axis.
std::vector<AssembledCell> AssembledCells(const TemplatePlan& plan);

// A printed sheet's number; "covered" for a sheet left out because all of
// its curve lies under a neighbour that prints it; otherwise "empty".
QString CellLabel(const TemplateSheet& sheet);

// Both halves of the plan's curve as one line from its left end through the
// vertex to its right end, mm from the vertex, y upright: the right half
// mirrored from its far end (a point on the axis only once), then the right
// half. Its x never decreases. A view: the plan must outlive it.
class WholeCurve {
public:
    explicit WholeCurve(const TemplatePlan& plan);

    std::ptrdiff_t size() const { return mirrored_ + std::ptrdiff_t(half_.size()); }
    // The index of the right half's first point, the vertex.
    std::ptrdiff_t vertexIndex() const { return mirrored_; }
    QPointF operator[](std::ptrdiff_t k) const
    {
        if (k >= mirrored_)
            return half_[std::size_t(k - mirrored_)];
        const QPointF& p = half_[half_.size() - 1 - std::size_t(k)];
        return QPointF(-p.x(), p.y());
    }

private:
    const std::vector<QPointF>& half_;
    std::ptrdiff_t mirrored_;
};
