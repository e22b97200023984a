// The full-scale template drawn on paper: an overview page and one page per
// printed sheet, on any QPainter (PDF writer, printer), and its PDF export.
#pragma once

#include "TemplateSheets.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <optional>

class QPagedPaintDevice;
class QPainter;

// Qt's page size of a paper, and the paper of one of Qt's page sizes
// (nothing for any other).
QPageSize::PageSizeId PageSizeIdOf(PaperKind paper);
std::optional<PaperKind> PaperKindOf(QPageSize::PageSizeId id);

// The page of every sheet of the plan: the paper in its orientation, no
// margins (the plan keeps its own), millimetres.
QPageLayout TemplatePageLayout(const TemplatePlan& plan);

// The overview's page: the sheets' page, or for a roll a piece of it.
QPageLayout TemplateOverviewLayout(const TemplatePlan& plan);

// Paints the overview on a page whose top left corner is the painter's
// origin, dotsPerMm device units to the millimetre: the sheet grid with the
// sheet numbers, empty cells marked "empty", the curve at small scale, how
// to put the sheets together and the printer correction the sheets carry;
// for a split plan both pieces as they are joined, the join drawn.
void PaintTemplateOverview(QPainter& painter, const TemplatePlan& plan, double dotsPerMm);

// Paints the sheet plan.sheets[sheetIndex] full size on a page whose top
// left corner is the painter's origin, dotsPerMm device units to the
// millimetre: the curve, beam ticks, axis, vertex and focal point inside the
// printable window, the cut lines, the alignment crosses, and the label block
// (sheet number, design line, 100 mm scale bar, the printer correction when
// there is one). With plan.correction everything is drawn scaled by its
// factors (plan.onPaper tells where a template place lands). A piece's sheet
// draws only its half, nothing beyond the axis, along which a cut line runs,
// and names its half. A sheet that is not printed or an index outside the
// plan paints nothing.
void PaintTemplateSheet(QPainter& painter, const TemplatePlan& plan, int sheetIndex,
                        double dotsPerMm);

// Paints the whole template on a paged device the painter is active on,
// from its current page on: the overview (not for one piece), then each
// printed sheet on a new page (a split plan's left piece's, then its right
// piece's). Returns the number of pages painted; a plan
// that is not ready paints none.
int PaintTemplatePages(QPainter& painter, QPagedPaintDevice& device, const TemplatePlan& plan,
                       double dotsPerMm);

// Writes the template as a vector PDF, every page the size of the paper:
// the overview, then each printed sheet in order; with request.onePiece a
// single page sized to the curve plus margins. The file is replaced in one
// step (WriteFileAtomically). Returns false, with a one-line message naming
// the file and the reason in *error when given (a refused plan gives its
// refusal); the file is then as it was.
bool WriteTemplatePdf(const TemplateRequest& request, const QString& path,
                      QString* error = nullptr);
// The same for a plan already made, so that its counts can be told too.
bool WriteTemplatePdf(const TemplatePlan& plan, const QString& path, QString* error = nullptr);
