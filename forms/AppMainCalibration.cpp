// File ▸ Printer Calibration…
#include "AppMain.h"
#include "dlgCalibration.h"

#include <QPrinterInfo>

// Runs the calibration dialog modally, listing the available printers and sending its questions to
// the window's prompts.
void TMainForm::mmPrinterCalibrationClick()
{
    TCalibrationForm dialog(*prompts_, QPrinterInfo::availablePrinterNames(), this);
    dialog.exec();
}
