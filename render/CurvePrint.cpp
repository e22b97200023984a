/*
 * Places the plot picture on a printed page: CurvePrintRect scales it by whole-number resolution
 * ratios and centres it. PrintCurve sets title and copies, begins the document, stretches the
 * picture into that rectangle and ends it.
 */
#include "CurvePrint.h"

#include <algorithm>

QRect CurvePrintRect(QSize pictureSize, int dpiX, int dpiY, int pageWidth, int pageHeight,
                     int screenPixelsPerInch)
{
    // This is integer division: 600 dpi over 96 gives 6, not 6.25, so a 500-pixel-wide picture
    // prints 3000 dots wide.
    const int fx = screenPixelsPerInch > 0 ? dpiX / screenPixelsPerInch : 0;
    const int fy = screenPixelsPerInch > 0 ? dpiY / screenPixelsPerInch : 0;
    const int w = std::max(pictureSize.width(), 0) * fx;
    const int h = std::max(pictureSize.height(), 0) * fy;
    // Halving separately means an odd width loses a dot: w = 301 on a 1000-dot page gives left
    // 350, right 650, width 300.
    const int left = pageWidth / 2 - w / 2;
    const int top = pageHeight / 2 - h / 2;
    const int right = pageWidth / 2 + w / 2;
    const int bottom = pageHeight / 2 + h / 2;
    return QRect(left, top, right - left, bottom - top);
}

bool PrintCurve(PrintSurface& surface, const QImage& picture, int copies, int screenPixelsPerInch)
{
    surface.setTitle(QStringLiteral("Parabola Plot"));
    surface.setCopies(copies);
    if (!surface.beginDoc())
        return false;
    const QRect target =
        CurvePrintRect(picture.size(), surface.dpiX(), surface.dpiY(), surface.pageWidth(),
                       surface.pageHeight(), screenPixelsPerInch);
    surface.stretchDraw(target, picture);
    surface.endDoc();
    return true;
}
