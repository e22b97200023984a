// The results of a calculated design as readable text or as JSON.
#pragma once

#include "DesignCalc.h"
#include "DesignFile.h"
#include "SheetAnalysis.h"
#include "WorkshopData.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include <functional>

// What a report states: the design file as read and its result (status Done).
struct DesignReportInput {
    QString path;
    const DesignFileRead* read = nullptr;
    const DesignResult* result = nullptr;
    // How many curve rows the result had where the caller has let them go
    // (the report only counts them); below zero: result->curveRows.size().
    qsizetype curveRowCount = -1;
    // The build numbers, or why there are none.
    const WorkshopData* workshop = nullptr;
    QString workshopRefusal;
    // The bent sheet and the light on the tube; null: left out.
    const SheetAnalysis* sheet = nullptr;
    const OpticsAnalysis* optics = nullptr;
    // In their place while they are still being worked out (on another
    // thread, as the report's first parts are written): each is called once,
    // when its part is due, and waits for it; it never gives null.
    std::function<const SheetAnalysis*()> awaitSheet;
    std::function<const OpticsAnalysis*()> awaitOptics;
    bool shape = false; // the JSON holds the bent sheet's sampled points
};

// Lines "Name: value unit" with the program's number texts (decimal comma),
// then the beam table; every line ends in "\n".
QString DesignReportText(const DesignReportInput& report);
// The same text, handed to out piece by piece as it is made: the report of
// a million beams never stands whole in memory.
void WriteDesignReportText(const DesignReportInput& report, QTextStream& out);

// One JSON object: lengths as plain numbers in the design's unit ("unit" is
// "mm" or "m") and, in the "...Metres" members, in metres; angles in degrees.
// Numbers are the shortest decimals of the values as stored: a computed
// length is a 32-bit float, so the half width 0,459 m is the float
// 0.45900002, given as 0.45900002 and 459.00002 mm (not 459.0000190734863).
QByteArray DesignReportJson(const DesignReportInput& report);
// The same JSON (UTF-8 as text), handed to out piece by piece; byte for
// byte what QJsonDocument::toJson(Indented) gives for the whole object.
void WriteDesignReportJson(const DesignReportInput& report, QTextStream& out);

// The bent sheet in the JSON: "status" ("solved", "noBeams", "refused",
// "cancelled") and "message" when it is not solved; else the largest
// distance from the parabola and where (in the unit and in metres), the
// largest and the RMS slope error (mrad), the edge x_e; with shape, "shape":
// every profile point from the centre line to the edge as xMetres, yMetres,
// parabolaYMetres, deviationMetres (along the normal, towards the focus
// positive) and slopeErrorMrad.
QJsonObject BentSheetJson(const SheetAnalysis& sheet, double focalHeight, Unit unit, bool shape);

// The optics in the JSON: the tube (metres, and whether it is the default),
// the smallest receiver diameter, the sun, the optical error, the target;
// per surface traced ("ideal", "bent") the rays, the intercept with its 95 %
// confidence half-width, the diameters for 90/95/99 % (null where no tube
// catches that share), the concentration, the shadow share and the
// intercept-versus-diameter curve; the advice with its line ("adviceText").
QJsonObject OpticsJson(const OpticsAnalysis& optics, double designSpacing, Unit unit);

// Rows "Label: value unit" as the report's build section prints them.
QString ReportRowsText(const std::vector<WorkshopTextRow>& rows);
