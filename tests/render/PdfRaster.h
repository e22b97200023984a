// Rendered PDF pages measured in tests: pages rasterised by pdftoppm at
// 600 dpi in grey, and the ink in them found to a fraction of a pixel.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

inline constexpr double kDpi = 600;
inline constexpr double kPxPerMm = kDpi / 25.4;
// The curve is the only black ink; marks and texts are grey 80 or lighter.
inline constexpr int kCurveInk = 48;
inline constexpr int kMarkInk = 170;

// The page (from 1) of the PDF at kDpi in grey, or a null image; dir is
// where pdftoppm may put its file.
QImage RenderPage(const QString& pdf, int page, const QString& dir);

// The paper size on page 1 as pdfinfo reports it, points.
QSizeF PdfPageSizePoints(const QString& pdf);

// Millimetres to the nearest pixel.
int Px(double mm);

// The darkness-weighted mean column (alongX) or row of the ink darker than
// kMarkInk in the pixel box, or NaN without ink.
double InkCentre(const QImage& image, int x0, int y0, int x1, int y1, bool alongX);

// The last pixel boundary of the ink in the box, towards larger (towardsEnd)
// or smaller columns (alongX) or rows, or NaN without ink.
double InkEdge(const QImage& image, int x0, int y0, int x1, int y1, bool alongX, bool towardsEnd);

// The template's scale bar whose label block has its top left corner at
// labelMm on the page: its length between the middles of its end ticks, mm.
double MeasureScaleBar(const QImage& image, QPointF labelMm);

// The cross near the nominal page place (mm), found in the raster, pixels.
// Only parts of the arms away from the centre are read, so that lines along
// the sheet's edges next to the centre do not pull it, and the band read
// across an arm keeps inside the overlap strip.
QPointF FindCross(const QImage& image, QPointF nominalMm, double overlapMm);

// A word as pdftotext -bbox reads it: its box in points from the page's top
// left corner.
struct PdfWord {
    QRectF box;
    QString text;
};

// The words of each page up to lastPage (0: every page), as a reader sees
// them; nothing when pdftotext fails.
std::vector<std::vector<PdfWord>> PdfWordsOnPages(const QString& pdf, int lastPage = 0);
