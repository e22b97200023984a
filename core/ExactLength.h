// The value behind a length field. A field shows a length rounded to its
// unit's digits (91,8 mm as "0,092" m); the commands, the design file and a
// return to the first unit use the value as it was typed or read.
#pragma once

#include "Unit.h"

#include <QString>

struct ExactLength {
    QString text;                  // as typed or read, decimal comma
    Unit unit = Unit::Millimetres; // the unit of text
};

// The shortest fixed decimal, with the comma, that reads back as value:
// 0.0918 gives "0,0918".
QString ShortestFixedText(double value);

// A decimal text with the comma ("91,8") times ten to the power places, as
// a decimal text: ShiftedDecimal("91,8", -3) is "0,0918". The sign is kept.
QString ShiftedDecimal(const QString& text, int places);

// A length held as a double, e.g. one a calculation gave.
ExactLength ExactLengthOf(double value, Unit unit);

// The exact length in unit as a text that ParseNumber reads back: its
// own text in its own unit, else the shortest fixed decimal of the converted
// double ("91,8" mm gives "0,0918" m). A text that is not a number is
// returned unchanged.
QString ExactLengthText(const ExactLength& exact, Unit unit);
