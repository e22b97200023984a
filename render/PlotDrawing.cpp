#include "PlotDrawing.h"

#include <algorithm>
#include <limits>

int PlotStep(QSize image, int xMin, int xMax, int yMin, int yMax, int step)
{
    const qint64 xSpan = qint64(xMax) - xMin;
    const qint64 ySpan = qint64(yMax) - yMin;
    const qint64 across = image.width();
    const qint64 up = qint64(image.height()) - 100;
    if (xSpan <= 0 || ySpan <= 0 || across <= 0 || up <= 0)
        return step;
    const auto pixels = [&](qint64 s) { return std::min(across * s / xSpan, up * s / ySpan); };
    if (pixels(1) > 0)
        return step;
    // 2, 5, 10, 20, 50 ... until a step is at least 8 pixels.
    for (qint64 decade = 1; decade <= std::numeric_limits<int>::max() / 10; decade *= 10)
        for (qint64 s : {2 * decade, 5 * decade, 10 * decade})
            if (pixels(s) >= 8)
                return int(s);
    return step;
}

void DrawDesignPlot(PlotPainter& plot, const DesignResult& result)
{
    plot.Clear();
    // A focal point far above a small curve makes the range taller than the
    // image has pixels per unit: a coarser step keeps it where it is.
    plot.DrawCoordinateSystem(
        result.xMin, result.xMax, result.yMin, result.yMax,
        PlotStep(plot.imageSize(), result.xMin, result.xMax, result.yMin, result.yMax, result.step),
        result.labelScale);
    plot.DrawParabola(result.curve.data(), int(result.curve.size()), result.focalHeight,
                      result.halfWidth);
}
