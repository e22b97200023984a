// The geometry of the full-scale print preview: sheet size, sheets needed,
// preview and overlay sizes, and where a dragged overlay may go.
//
// Units: paper millimetres (whole, truncated), printer dots, preview pixels.
#pragma once

#include "CurveTypes.h"

#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

// The preview panel and the button panel below it, as designed (pixels).
inline constexpr QSize kDesignPanelSize{506, 298};
inline constexpr int kButtonsPanelHeight = 41;
// Above this many sheets the tiles are not built: the arrangement could not
// be printed anyway, and its count would overflow.
inline constexpr long long kMaxSheets = 100000;

struct SheetMetrics {
    float mmPerDotX = 0.0f;
    float mmPerDotY = 0.0f;
    int paperWidthMm = 0; // whole sheet, margins included, truncated
    int paperHeightMm = 0;
};

// 25.4 / dpi as floats, and the sheet in whole millimetres. Nothing when a
// resolution is not positive or the sheet is under one millimetre either way.
std::optional<SheetMetrics> SheetFromPrinter(int dpiX, int dpiY, QSize sheetDots);

// The curve as printed: a curve that opens downwards (negative y) is turned
// upright, y -> |y|. A parabola mirrored about a horizontal line is the same
// curve turned half a turn, so the template keeps its true shape and the
// vertex stays at the bottom of the overlay.
std::vector<CurvePoint> UprightCurve(const CurvePoint* points, int count);

// Point i of the whole curve that a right half-curve (vertex first) and its
// mirror image make: i runs from -(count - 1), the left end, through 0, the
// vertex, to count - 1, the right end.
inline CurvePoint WholeCurvePoint(const CurvePoint* halfCurve, int i)
{
    const CurvePoint& p = halfCurve[i < 0 ? -i : i];
    return i < 0 ? CurvePoint{-p.x, p.y} : p;
}

struct CurveSizeMm {
    int widthMm = 0; // both halves
    int heightMm = 0;
};

// Size of the whole curve from its last point (the edge of the right half):
// width trunc(|x| * 2 * scale), height trunc(|y| * scale). count must be >= 1.
CurveSizeMm CurveSize(const CurvePoint* points, int count, float curveScale);

// Sheets needed to cover lengthMm: the ceiling of lengthMm / sheetMm, at
// least 1 (a flat or empty curve still lies on one sheet). sheetMm >= 1.
int PagesNeeded(int lengthMm, int sheetMm);

struct PreviewLayout {
    int pageColumns = 1;
    int pageRows = 1;
    QSize paperImage; // imgPaper, at (0, 0) of the panel
    QSize clientSize; // the form's new client area
    float pixelsPerMmX = 0.0f;
    float pixelsPerMmY = 0.0f;
    QSize overlay; // imgCurve
};

// The sheet preview for a curve. panel is the current preview panel, which
// fills the form's client area above the buttons panel. An arrangement wider
// than tall takes the panel's width and sets the client height to fit; else
// it takes the panel's height less 2 and the form only ever grows wider.
PreviewLayout LayoutPreview(const SheetMetrics& sheet, CurveSizeMm curve, QSize panel,
                            int buttonsHeight = kButtonsPanelHeight);

// Where a drag moves the overlay: its top-left corner follows the pointer's
// travel from the grab point (both in overlay pixels) and stops at every edge
// of the paper image.
QPoint ClampOverlayMove(QPoint overlayPos, QSize overlay, QSize paper, QPoint grab, QPoint pointer);
