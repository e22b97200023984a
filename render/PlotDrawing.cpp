#include "PlotDrawing.h"

void DrawDesignPlot(CDraw& plot, const DesignResult& result)
{
    plot.Clear();
    plot.DrawCoordinateSystem(result.xMin, result.xMax, result.yMin, result.yMax, result.step,
                              result.labelScale);
    plot.DrawParabola(result.curve.data(), int(result.curve.size()), result.focalHeight,
                      result.halfWidth);
}
