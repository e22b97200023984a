// The design values of the main window and their unit conversion.
#pragma once

#include "Unit.h"

#include <QString>

#include <array>

// The four lengths, held in the design's unit.
struct DesignValues {
    double sheetWidth = 1.0;
    double beamSpacing = 0.1;
    double focalHeight = 0.3;
    double apertureWidth = 0.0;
    Unit unit = Unit::Metres;
    QString designFileName;
};

// The 32-bit float nearest 0.001, the factor of a switch to metres.
inline constexpr float kMetresPerMillimetreF = 0.001f;

// What a unit switch shows: the texts of the sheet width, the beam spacing,
// the focal height and the aperture width, in that order.
struct UnitSwitch {
    bool changed = false;
    std::array<QString, 4> texts;
};

// Switches the design values to newUnit. Switching to the unit in force
// changes nothing and returns changed false.
UnitSwitch SwitchUnit(DesignValues& values, Unit newUnit);

// The four length texts as shown without conversion, in field order.
std::array<QString, 4> LengthTexts(const DesignValues& values);
