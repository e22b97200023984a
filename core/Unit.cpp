/*
 * Maps the two units to design-file numbers, printed names, decimals and metre factors. Each
 * function tests only for metres, so any other value gets the millimetre answer.
 */
#include "Unit.h"

// Only 1 gives metres; 0, 2 or −1 all give millimetres.
Unit UnitOfNumber(int number)
{
    return number == 1 ? Unit::Metres : Unit::Millimetres;
}

int NumberOfUnit(Unit unit)
{
    return unit == Unit::Metres ? 1 : 0;
}

QString UnitName(Unit unit)
{
    return unit == Unit::Metres ? QStringLiteral("m") : QStringLiteral("mm");
}

QString UnitWord(Unit unit)
{
    return unit == Unit::Metres ? QStringLiteral("metres") : QStringLiteral("millimetres");
}

int LengthDecimals(Unit unit)
{
    return unit == Unit::Metres ? 3 : 2;
}

int DecimalShiftFromMetres(Unit unit)
{
    return unit == Unit::Metres ? 0 : 3;
}

long double ToMetres(long double value, Unit unit)
{
    return unit == Unit::Metres ? value : value * 0.001L;
}

long double FromMetres(long double metres, Unit unit)
{
    return unit == Unit::Metres ? metres : metres * 1000.0L;
}

float LabelScale(Unit unit)
{
    return unit == Unit::Metres ? 1.0f : 1000.0f;
}
