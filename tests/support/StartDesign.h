// The start design (sheet 1000 mm, beams every 100 mm, focal height 300 mm,
// millimetres), calculated: the design most tests measure against.
#pragma once

#include "DesignCalc.h"

inline DesignResult StartDesign()
{
    DesignInput input;
    input.sheetWidth = 1000.0;
    input.focalHeightText = QStringLiteral("300,00");
    input.beamSpacingText = QStringLiteral("100,00");
    input.unit = Unit::Millimetres;
    return CalculateDesign(input);
}
