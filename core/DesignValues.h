// The design values of the main window and their unit conversion.
#pragma once

#include <QString>

#include <array>

// The four lengths are held in the unit that UnitIndex names: millimetres
// for 0, metres for 1. Only UnitIndex == 1 means metres; any other value is
// treated as millimetres.
struct DesignValues {
    double ReflectorWidth = 1.0;
    double Sampling = 0.1;
    double FocalPointHeight = 0.3;
    double ParabolaWidth = 0.0;
    int UnitIndex = 1;
    QString DesignFileName;
};

// The 32-bit float nearest 0.001, the factor of a switch to metres.
inline constexpr float kMetresPerMillimetreF = 0.001f;

// What a unit switch shows: the texts of ReflectorWidth, Sampling,
// FocalPointHeight and ParabolaWidth, in that order.
struct UnitSwitch {
    bool changed = false;
    std::array<QString, 4> texts;
};

// Switches the design values to newIndex (0 = mm, 1 = m; -1 = no item).
// Switching to the unit in force changes nothing and returns changed false.
UnitSwitch SwitchUnit(DesignValues& values, int newIndex);

// The four length texts as shown without conversion, in field order.
std::array<QString, 4> LengthTexts(const DesignValues& values);

// A length of the display unit in metres, in extended precision.
long double ToMetres(long double value, int unitIndex);

// A length in metres in the display unit, in extended precision.
long double FromMetres(long double metres, int unitIndex);

// Factor from metres to the unit shown in plot labels.
float LabelScale(int unitIndex);
