/*
 * Draws a template outline as two polylines from the vertex: the right half, then its mirror in x.
 */
#include "TemplateOutline.h"

void DrawTemplateOutline(Canvas& canvas, const CurvePoint* halfCurve, int count,
                         const OutlineMapping& rightHalf)
{
    if (count < 2)
        return;
    DrawOutline(canvas, halfCurve, size_t(count), rightHalf);
    DrawOutline(canvas, halfCurve, size_t(count), rightHalf.mirroredX());
}
