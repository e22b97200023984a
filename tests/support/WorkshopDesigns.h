// Workshop inputs the rib and build-sheet tests share.
#pragma once

#include "WorkshopData.h"

// The start design's rib: 1000 mm sheet, focus 300 mm, a beam every 91,8 mm.
inline WorkshopInput StartWorkshopInput(double sheetThickness = 0.002)
{
    WorkshopInput in;
    in.focalHeight = 0.3;
    in.halfWidth = 0.459;
    in.sheetWidth = 1.0;
    in.beamX = {0, 0.0918, 0.1836, 0.2754, 0.3672, 0.459};
    in.sheetThickness = sheetThickness;
    return in;
}

// A rib of metres: 4,2 m sheet, focus 1,5 m, a beam every half metre.
inline WorkshopInput MetreWorkshopInput()
{
    WorkshopInput in;
    in.focalHeight = 1.5;
    in.halfWidth = 2.0;
    in.sheetWidth = 4.2;
    in.beamX = {0, 0.5, 1.0, 1.5, 2.0};
    in.sheetThickness = 0.0015;
    in.ribDepth = 0.1;
    return in;
}
