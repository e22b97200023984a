// The pictures of the full-scale print dialog's preview: the sheet grid as
// it will print and the curve in its box, both at the preview's scale.
#pragma once

#include "TemplatePreview.h"

#include <QImage>

// The grid at preview.paperImage's size: every sheet's visible part once the
// sheets overlap, a printed sheet outlined with its number, a sheet that is
// not printed grey and marked empty.
QImage TemplateGridImage(const TemplatePlan& plan, const TemplatePreview& preview);

// The curve's box at preview.overlay's size, white, with the whole curve,
// its vertex and its focal point where the plan has them.
QImage TemplateCurveImage(const TemplatePlan& plan, const TemplatePreview& preview);
