/*
 * Converts the four design lengths between millimetres and metres in place, and gives the texts
 * the fields show, either after a switch or with no conversion.
 */
#include "DesignValues.h"

#include "NumText.h"

UnitSwitch SwitchUnit(DesignValues& values, Unit newUnit)
{
    UnitSwitch result;
    if (newUnit == values.unit)
        return result;
    result.changed = true;
    // To metres the factor is the float 0.001f widened, not the exact 0.001, and to millimetres it
    // is 1000. The texts are formatted from the long double product, before the stored value is
    // rounded back to double.
    const long double factor =
        newUnit == Unit::Metres ? static_cast<long double>(kMetresPerMillimetreF) : 1000.0L;
    values.unit = newUnit;
    double* lengths[4] = {&values.sheetWidth, &values.beamSpacing, &values.focalHeight,
                          &values.apertureWidth};
    for (int i = 0; i < 4; ++i)
        result.texts[size_t(i)] = FormatFixed(*lengths[i] * factor, LengthDecimals(newUnit));
    for (double* length : lengths)
        *length = static_cast<double>(*length * factor);
    return result;
}

std::array<QString, 4> LengthTexts(const DesignValues& values)
{
    const Unit unit = values.unit;
    return {LengthText(values.sheetWidth, unit), LengthText(values.beamSpacing, unit),
            LengthText(values.focalHeight, unit), LengthText(values.apertureWidth, unit)};
}
