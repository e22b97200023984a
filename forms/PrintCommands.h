// The three print commands of the main window: dialog first, then the printout.
#pragma once

#include "CurveTypes.h"

#include <QImage>

#include <span>

class Prompts;
class QPrinter;
class QWidget;

// "Print Supporting Beam Table": the print dialog, its copy count starting at
// 1 every time, then the rows. Nothing is printed when the dialog is cancelled.
void PrintBeamTableCommand(Prompts& prompts, QPrinter& printer, std::span<const TableRow> rows,
                           int unitIndex);

// "Print Curve": the print dialog, then plot centred and enlarged on one page.
void PrintCurveCommand(Prompts& prompts, QPrinter& printer, const QImage& plot);

// "Print 1:1": copies x and y of the curve-table rows and runs the full-scale
// dialog modally over owner; returns when it closes.
void PrintOneCommand(QWidget* owner, Prompts& prompts, QPrinter& printer,
                     std::span<const TableRow> curveRows);
