// The results of a calculated design as readable text or as JSON.
#pragma once

#include "DesignCalc.h"
#include "DesignFile.h"
#include "WorkshopData.h"

#include <QByteArray>
#include <QString>

// What a report states: the design file as read and its result (status Done).
struct DesignReportInput {
    QString path;
    const DesignFileRead* read = nullptr;
    const DesignResult* result = nullptr;
    // The build numbers, or why there are none.
    const WorkshopData* workshop = nullptr;
    QString workshopRefusal;
};

// Lines "Name: value unit" with the program's number texts (decimal comma),
// then the beam table; every line ends in "\n".
QString DesignReportText(const DesignReportInput& report);

// One JSON object: lengths as plain numbers in the design's unit ("unit" is
// "mm" or "m") and, in the "...Metres" members, in metres; angles in degrees.
// Numbers are the shortest decimals of the values as stored: a computed
// length is a 32-bit float, so the half width 0,459 m is the float
// 0.45900002, given as 0.45900002 and 459.00002 mm (not 459.0000190734863).
QByteArray DesignReportJson(const DesignReportInput& report);
