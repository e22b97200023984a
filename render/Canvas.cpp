/*
 * Default polyline: moveTo the first point, then lineTo each later one; an empty list draws
 * nothing.
 */
#include "Canvas.h"

void Canvas::polyline(const std::vector<QPoint>& points)
{
    if (points.empty())
        return;
    moveTo(points.front().x(), points.front().y());
    for (size_t i = 1; i < points.size(); ++i)
        lineTo(points[i].x(), points[i].y());
}
