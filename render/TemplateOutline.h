// The one routine that draws the full-scale template's outline, on whatever
// canvas: the preview image, a printer page, a PDF or SVG.
#pragma once

#include "Canvas.h"
#include "CurveTypes.h"
#include "Truncate.h"

#include <cstddef>
#include <vector>

// From the outline's unit (metres, millimetres) to whole device units, per
// axis: trunc(origin + value * scale / divisor). A negative scale mirrors an
// axis; the divisor keeps "millimetres / millimetres per dot" exact as a
// division rather than a multiplication by its rounded inverse.
struct OutlineMapping {
    long double originX = 0;
    long double originY = 0;
    long double scaleX = 1;
    long double scaleY = 1;
    long double divisorX = 1;
    long double divisorY = 1;

    template <typename Point> QPoint operator()(const Point& p) const
    {
        return QPoint(truncToInt(originX + static_cast<long double>(p.x) * scaleX / divisorX),
                      truncToInt(originY + static_cast<long double>(p.y) * scaleY / divisorY));
    }
    // The same mapping with x mirrored about the origin.
    OutlineMapping mirroredX() const
    {
        OutlineMapping m = *this;
        m.scaleX = -scaleX;
        return m;
    }
};

// One line through the points (anything with float x and y), mapped.
template <typename Point>
void DrawOutline(Canvas& canvas, const Point* points, size_t count, const OutlineMapping& map)
{
    if (points == nullptr || count == 0)
        return;
    std::vector<QPoint> device;
    device.reserve(count);
    for (size_t i = 0; i < count; ++i)
        device.push_back(map(points[i]));
    canvas.polyline(device);
}

// The whole template of a right half-curve (vertex first): the right half
// and its mirror image, each drawn outwards from the vertex, so that both
// ends are left out alike by canvases that leave out a line's end.
void DrawTemplateOutline(Canvas& canvas, const CurvePoint* halfCurve, int count,
                         const OutlineMapping& rightHalf);
