// A design of the window's three fields (mm), calculated, as a template request.
#pragma once

#include "DesignCalc.h"
#include "TemplateSheets.h"

#include <gtest/gtest.h>

inline TemplateRequest DesignRequest(double sheetMm, double spacingMm, double focalMm)
{
    DesignInput input;
    input.sheetWidth = sheetMm;
    input.focalHeightText = QString::number(focalMm, 'f', 2).replace('.', ',');
    input.beamSpacingText = QString::number(spacingMm, 'f', 2).replace('.', ',');
    const DesignResult result = CalculateDesign(input);
    EXPECT_EQ(result.status, DesignResult::Status::Done);
    return TemplateRequestOf(result, Unit::Millimetres);
}
