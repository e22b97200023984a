/*
 * Runs the main window's print commands. The beam table and curve commands first configure the
 * printer through askPrinter, then draw through a QtPrintSurface over it. The template command
 * gives the whole job to its own modal dialog and returns that dialog's summary.
 */
#include "PrintCommands.h"

#include "BeamTablePrint.h"
#include "CurvePrint.h"
#include "FileTargets.h"
#include "Prompts.h"
#include "QtPrintSurface.h"
#include "TemplatePrintDialog.h"

#include <QPrinter>

#include <vector>

namespace {
// Each command's dialog starts afresh, as a new dialog would.
bool askPrinter(Prompts& prompts, QPrinter& printer)
{
    // The reset keeps a copy count chosen for an earlier printout from carrying into this dialog.
    printer.setCopyCount(1);
    return prompts.printDialog(printer) && MayWriteOutputFile(prompts, printer);
}
} // namespace

void PrintBeamTableCommand(Prompts& prompts, QPrinter& printer, std::span<const TableRow> rows,
                           Unit unit, const BeamTableDesign& design)
{
    if (!askPrinter(prompts, printer))
        return;
    QtPrintSurface surface(printer);
    // The copy count that the dialog left on the printer is the one passed to the printout.
    PrintBeamTable(surface, rows, unit, printer.copyCount(), design);
}

void PrintCurveCommand(Prompts& prompts, QPrinter& printer, const QImage& plot)
{
    if (!askPrinter(prompts, printer))
        return;
    QtPrintSurface surface(printer);
    PrintCurve(surface, plot, printer.copyCount());
}

QString PrintTemplateCommand(QWidget* owner, Prompts& prompts, QPrinter& printer,
                             TemplateRequest request)
{
    TemplatePrintDialog dialog(owner, std::move(request), prompts, printer);
    dialog.exec();
    return dialog.printedSummary();
}
