// The plot printout: the plot picture centred on one page, enlarged by the
// whole-number ratio of printer to screen resolution.
#pragma once

#include "PrintSurface.h"

#include <QImage>
#include <QRect>

// The pixels per inch of the screen the plot was drawn for.
inline constexpr int kScreenPixelsPerInch = 96;

// The target rectangle in dots for a picture of pictureSize pixels: the factor
// across is dpiX div screenPixelsPerInch (likewise down), and the rectangle is
// centred on the page by halving page and picture sizes separately. A factor
// of 0 or an empty picture gives an empty rectangle at the page centre.
QRect CurvePrintRect(QSize pictureSize, int dpiX, int dpiY, int pageWidth, int pageHeight,
                     int screenPixelsPerInch = kScreenPixelsPerInch);

// Prints picture as "Parabola Plot" with copies copies, one page. Returns
// false when the document could not be begun.
bool PrintCurve(PrintSurface& surface, const QImage& picture, int copies,
                int screenPixelsPerInch = kScreenPixelsPerInch);
