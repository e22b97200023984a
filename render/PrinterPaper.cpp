/*
 * Fits a template request to a printer's paper: a known paper kind with its orientation, or the
 * paper's own size and name, and a margin no smaller than the printer's least margin.
 */
#include "PrinterPaper.h"

#include "PrinterCorrection.h"
#include "TemplatePdf.h"

#include <algorithm>

double PrinterTemplateMarginMm(const QPageLayout& layout, double wantedMm)
{
    // Converted to millimetres so the least margins compare with wantedMm; wanted 5 with margins
    // 3, 6, 3, 4 gives 6.
    QPageLayout inMm = layout;
    inMm.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = inMm.minimumMargins();
    return std::max({wantedMm, least.left(), least.top(), least.right(), least.bottom()});
}

void ApplyPrinterPaper(TemplateRequest& request, const PrinterPaper& printer)
{
    const QPageLayout& layout = printer.layout;
    // Cleared first so a custom size from an earlier printer does not remain once a known kind is
    // chosen.
    request.customPaperMm.reset();
    request.customPaperName.clear();
    if (const std::optional<PaperKind> kind = PaperKindOf(layout.pageSize().id())) {
        request.paper = *kind;
        request.landscape = layout.orientation() == QPageLayout::Landscape;
    } else {
        request.customPaperMm = layout.fullRect(QPageLayout::Millimeter).size();
        request.customPaperName = layout.pageSize().name();
    }
    request.marginMm = PrinterTemplateMarginMm(layout, request.marginMm);
    request.onePiece = false;
    // A file printed to PDF is corrected as the PDF export is.
    request.correction =
        StoredPrinterCorrection(printer.pdfFile ? kPdfExportTarget : printer.printerName);
}
