#include "DesignValues.h"

#include "NumText.h"

UnitSwitch SwitchUnit(DesignValues& values, int newIndex)
{
    UnitSwitch result;
    if (newIndex == values.UnitIndex)
        return result;
    result.changed = true;
    const long double factor =
        newIndex == 1 ? static_cast<long double>(kMetresPerMillimetreF) : 1000.0L;
    values.UnitIndex = newIndex;
    double* lengths[4] = {&values.ReflectorWidth, &values.Sampling, &values.FocalPointHeight,
                          &values.ParabolaWidth};
    for (int i = 0; i < 4; ++i)
        result.texts[size_t(i)] = FormatFixed(*lengths[i] * factor, LengthDecimals(newIndex));
    for (double* length : lengths)
        *length = static_cast<double>(*length * factor);
    return result;
}

std::array<QString, 4> LengthTexts(const DesignValues& values)
{
    const int unit = values.UnitIndex;
    return {LengthText(values.ReflectorWidth, unit), LengthText(values.Sampling, unit),
            LengthText(values.FocalPointHeight, unit), LengthText(values.ParabolaWidth, unit)};
}

long double ToMetres(long double value, int unitIndex)
{
    return unitIndex == 1 ? value : value * 0.001L;
}

long double FromMetres(long double metres, int unitIndex)
{
    return unitIndex == 1 ? metres : metres * 1000.0L;
}

float LabelScale(int unitIndex)
{
    return unitIndex == 1 ? 1.0f : 1000.0f;
}
