// The results of a calculated design as readable text or as JSON.
#pragma once

#include "DesignCalc.h"
#include "DesignFile.h"
#include "WorkshopData.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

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
