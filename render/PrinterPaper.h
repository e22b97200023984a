// The full-scale template on a printer's paper: which paper it is, the
// margin the printer needs and the correction kept for it.
#pragma once

#include "TemplateSheets.h"

#include <QPageLayout>
#include <QString>

// What the template needs to know of a printer.
struct PrinterPaper {
    QPageLayout layout; // the paper, its orientation and the least margins
    QString printerName;
    bool pdfFile = false; // printing into a PDF file rather than on paper
};

// The margin to print with: the one wanted, or more where the printer cannot
// print so close to the paper's edge.
double PrinterTemplateMarginMm(const QPageLayout& layout, double wantedMm);

// Sets the request to the printer's paper: its kind when it is one of the
// known papers (so that it prints as the export of that paper does), its own
// size and name otherwise; the request's margin, raised to what the printer
// needs; sheets, not one piece; the correction stored for the printer ("PDF
// export" for a PDF file). Overlap and the rest of the request are kept.
void ApplyPrinterPaper(TemplateRequest& request, const PrinterPaper& printer);
