// The three print commands of the main window: dialog first, then the printout.
#pragma once

#include "BeamTablePrint.h"
#include "CurveTypes.h"
#include "TemplateSheets.h"

#include <QImage>
#include <QString>

#include <span>

class Prompts;
class QPrinter;
class QWidget;

// "Print Supporting Beam Table": the print dialog, its copy count starting at
// 1 every time, then the rows under the heading of design. Nothing is printed
// when the dialog is cancelled.
void PrintBeamTableCommand(Prompts& prompts, QPrinter& printer, std::span<const TableRow> rows,
                           Unit unit, const BeamTableDesign& design);

// "Print Curve": the print dialog, then plot centred and enlarged on one page.
void PrintCurveCommand(Prompts& prompts, QPrinter& printer, const QImage& plot);

// "Print 1:1": runs the full-scale dialog modally over owner for the template
// of request (no curve: the dialog says so); returns when it closes, with what
// the last Print printed and where ("5 sheets printed to ..."), empty when
// nothing.
QString PrintTemplateCommand(QWidget* owner, Prompts& prompts, QPrinter& printer,
                             TemplateRequest request);
