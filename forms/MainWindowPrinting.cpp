// The main window's print commands and File ▸ Printer Calibration….
#include "MainWindow.h"

#include "CalibrationDialog.h"
#include "FileTargets.h"
#include "PlotImageWidget.h"
#include "PrintCommands.h"
#include "QtPrintSurface.h"
#include "TemplateOptionsStore.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>

QPrinter& MainWindow::printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        UseProgramResolution(*printer_);
    }
    return *printer_;
}

void MainWindow::printBeamTable()
{
    ProposeOutputFile(printer(), state_.values.designFileName,
                      QStringLiteral("SupportingBeams.pdf"));
    PrintBeamTableCommand(*prompts_, printer(), beamRows(), state_.values.unit);
}

void MainWindow::printCurve()
{
    ProposeOutputFile(printer(), state_.values.designFileName, QStringLiteral("Curve.pdf"));
    PrintCurveCommand(*prompts_, printer(), plotWidget->image()->raster());
}

TemplateRequest MainWindow::templatePrintRequest() const
{
    // Margin and overlap as the last template export had them; the paper is
    // the printer's.
    TemplateRequest request = shownTemplateRequest();
    const TemplateOptions options = StoredTemplateOptions();
    request.marginMm = options.marginMm;
    request.overlapMm = options.overlapMm;
    return request;
}

void MainWindow::printTemplate()
{
    ProposeOutputFile(printer(), state_.values.designFileName, QStringLiteral("Template.pdf"));
    const QString printed =
        PrintTemplateCommand(this, *prompts_, printer(), templatePrintRequest());
    if (!printed.isEmpty())
        statusBar()->showMessage(printed);
}

void MainWindow::calibratePrinter()
{
    CalibrationDialog dialog(*prompts_, QPrinterInfo::availablePrinterNames(), this);
    dialog.exec();
}
