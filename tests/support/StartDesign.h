// The start design (sheet 1000 mm, beams every 100 mm, focal height 300 mm,
// millimetres), calculated: the design most tests measure against.
#pragma once

#include "DesignCalc.h"

inline DesignResult StartDesign()
{
    DesignInput input;
    input.reflectorWidth = 1000.0;
    input.focalPointHeightText = QStringLiteral("300,00");
    input.samplingText = QStringLiteral("100,00");
    input.unitIndex = 0;
    return CalculateDesign(input);
}
