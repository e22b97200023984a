// The full-scale print dialog's preview of a template plan: the assembled
// sheet grid scaled into the preview panel and the curve's box on it, which
// the user drags to place the curve.
#pragma once

#include "TemplateSheets.h"

#include <QPoint>
#include <QRect>
#include <QSize>

// The preview panel and the button panel below it, as designed (pixels).
inline constexpr QSize kDesignPanelSize{506, 298};
inline constexpr int kButtonsPanelHeight = 41;

struct TemplatePreview {
    double pixelsPerMm = 0.0; // template millimetres to preview pixels, both ways
    QSize paperImage;         // the grid's image, at (0, 0) of the panel
    QSize clientSize;         // the form's client area that shows it
    QRect overlay;            // the curve's box with its border, on the grid's image
};

// The preview panel never gets lower than this, so a long flat grid still
// leaves room to grab the curve.
inline constexpr int kMinPreviewHeight = 60;

// Fits the assembled template into the design panel (its width, its height
// less 2): a grid wider than the panel's shape takes the whole width, a
// taller one the height. The form keeps the design width and takes the
// preview's height. A plan that is not ready gives an empty preview.
TemplatePreview LayoutTemplatePreview(const TemplatePlan& plan, QSize panel = kDesignPanelSize,
                                      int buttonsHeight = kButtonsPanelHeight);

// The vertex, in whole template millimetres, that puts the curve's box where
// the user left the overlay (its top left corner at overlayTopLeft, preview
// pixels). The plan keeps it on the grid.
QPointF VertexForOverlay(const TemplatePlan& plan, const TemplatePreview& preview,
                         QPoint overlayTopLeft);

// Where a drag moves the overlay: its top-left corner follows the pointer's
// travel from the grab point (both in overlay pixels) and stops at every edge
// of the grid's image.
QPoint ClampOverlayMove(QPoint overlayPos, QSize overlay, QSize paper, QPoint grab, QPoint pointer);
