// Number texts: formatting and parsing with the decimal comma on every machine.
//
// Design files and CSV exports must read the same everywhere, so these never
// consult the system locale: they format in the C locale and put a comma in
// place of the point, and they parse only texts whose separator is a comma.
#pragma once

#include "Unit.h"

#include <QString>
#include <QStringView>

#include <optional>

// printf "%.<decimals>f" of value with a decimal comma, no grouping, no blanks.
// NaN and infinity give "nan", "inf" and "-inf".
QString FormatFixed(long double value, int decimals);

// FormatFixed, but a value that rounds to zero prints without a sign: "0,000",
// never "-0,000", for a number a builder reads.
QString FormatFixedNoMinusZero(long double value, int decimals);

// The text of a design length as shown in its field, trimmed, with the
// unit's LengthDecimals.
QString LengthText(double value, Unit unit);

// One decimal with the comma, a whole number without it: "12", "12,5".
QString TenthsText(double value);

// The text of an x or y table cell, value in metres: "%.3f" of metres or
// "%.1f" of millimetres.
QString TableLengthText(float metres, Unit unit);

// The text of an angle cell: "%3.1f" of degrees, trimmed.
QString AngleText(float degrees);

// Writes the bytes of FormatFixed(value, decimals) (Latin-1) at first and
// returns their end, or nullptr when they do not fit before last. For long
// exports: no allocation, and every double prints exactly, so a float widened
// to double gives the same digits as widened to long double.
char* WriteFixed(char* first, char* last, double value, int decimals);

// Parses a decimal number whose only decimal separator is a comma: optional
// blanks, an optional sign, digits with at most one comma, an optional
// exponent ("e" or "E", optional sign, digits), optional blanks. Returns
// nothing for an empty text, a lone comma, a full stop, two separators, any
// other character, and for a value too large or too small for a double.
std::optional<double> ParseNumber(QStringView text);

// ParseNumber's syntax, read to double precision: a number too small for a
// double gives 0 with its sign ("1e-400" is 0), one too large gives infinity
// with its sign. For values checked against a range afterwards, where such a
// number is in or out of the range, not a text that is no number.
std::optional<double> ParseNumberRounded(QStringView text);

// The text in single quotes for a message, cut after 40 characters ("...").
QString ShortenedText(const QString& text);

// The message shown when a text does not convert to a number:
// "'abc' is not a valid floating point value".
QString NotANumberMessage(const QString& text);

// General format with up to 15 significant digits and trailing zeros dropped:
// fixed notation for values from 0,00001 up to 15 integer digits, otherwise
// scientific ("1,5E-6", "1E20"). Zero gives "0".
QString GeneralNumberText(long double value);
