// The full-scale print plan: from the printer's sheet, the curve and where the
// user placed it, everything the print dialog shows and prints.
#pragma once

#include "FullScaleLayout.h"
#include "PageTiling.h"

#include <QString>

#include <optional>
#include <vector>

struct FullScaleRequest {
    int dpiX = 0; // printer resolution, dots per inch
    int dpiY = 0;
    QSize sheetDots; // the whole sheet in dots, margins included
    // The right half of the curve as printed (upright), metres, vertex first.
    const CurvePoint* points = nullptr;
    int pointCount = 0;
    float curveScale = 1000.0f;     // paper millimetres per metre
    QSize panel = kDesignPanelSize; // the preview panel, pixels
    // Where the overlay lies in the preview; without it no tiles are built.
    std::optional<OverlayPlacement> placement;
};

struct FullScalePlan {
    bool ready = false;
    QString refusal; // why not, when not ready
    SheetMetrics sheet;
    CurveSizeMm curve;
    PreviewLayout preview;
    QPoint vertexMm;             // the vertex on the arrangement, with a placement
    std::vector<PageTile> tiles; // with a placement
};

// Pure: reads only its request. Refuses, with a one-line reason, a request
// without points, a printer without a usable page, a curve whose end is not a
// number, and an arrangement of more than kMaxSheets sheets.
FullScalePlan PlanFullScale(const FullScaleRequest& request);
