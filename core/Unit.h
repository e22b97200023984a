// The unit in which a design shows and stores its lengths.
#pragma once

#include <QString>

enum class Unit { Millimetres, Metres };

// The number a design file's "Unit" key and the unit box hold: 0 for
// millimetres, 1 for metres. Any other number reads as millimetres; the
// design file refuses such numbers before they get here.
Unit UnitOfNumber(int number);
int NumberOfUnit(Unit unit);

// "mm" or "m", as every length's unit is printed.
QString UnitName(Unit unit);

// "millimetres" or "metres", for sentences.
QString UnitWord(Unit unit);

// Decimals of a design length's text: 2 in millimetres, 3 in metres, so that
// a field holds the length to the hundredth of a millimetre or to the
// millimetre.
int LengthDecimals(Unit unit);

// How far the decimal point moves from metres to the unit: 0 or 3.
int DecimalShiftFromMetres(Unit unit);

// A length of the unit in metres, and back, in extended precision. From
// metres the product is exact before any rounding to double, so a double
// converted and rounded back equals the double product.
long double ToMetres(long double value, Unit unit);
long double FromMetres(long double metres, Unit unit);

// The largest length a design holds: a million kilometres, far beyond any
// trough, yet every length up to it shows in millimetres as a number of a
// few digits.
inline constexpr long double kLargestLengthMetres = 1.0e9L;

// Factor from metres to the unit, as the plot's labels scale.
float LabelScale(Unit unit);
