// The main window's print commands and File ▸ Printer Calibration….
#include "MainWindow.h"

#include "CalibrationDialog.h"
#include "FileTargets.h"
#include "NumText.h"
#include "PlotImageWidget.h"
#include "PrintCommands.h"
#include "QtPrintSurface.h"
#include "TemplateOptionsStore.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>

#include <limits>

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
    // A page with a heading and no rows would only puzzle; the export says the same.
    if (beamRows().empty()) {
        showCommandError(QStringLiteral("There is no beam table yet: press OK first."));
        return;
    }
    const Unit unit = state_.values.unit;
    BeamTableDesign design;
    design.name = QFileInfo(state_.values.designFileName).fileName();
    // The design of the beams, in the unit the table prints in.
    for (size_t i = 0; i < design.lengths.size(); ++i)
        design.lengths[i] = ParseNumber(ExactLengthText(shownBeamsDesign_[i], unit))
                                .value_or(std::numeric_limits<double>::quiet_NaN());
    ProposeOutputFile(printer(), state_.values.designFileName,
                      QStringLiteral("SupportingBeams.pdf"));
    PrintBeamTableCommand(*prompts_, printer(), beamRows(), unit, design);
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
