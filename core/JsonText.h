// JSON texts written piece by piece, with the bytes QJsonDocument gives for
// the same values in its indented form, for documents too large to build.
#pragma once

#include <QStringView>

#include <string>

// Room enough for any number WriteJsonNumber writes.
inline constexpr int kJsonNumberChars = 32;

// Writes the number as QJsonDocument writes a QJsonValue(double): a whole
// number of at most 2^53 as an integer ("1000000", "0" for -0), any other
// finite number in the shorter of the fixed and the exponent form of its
// shortest round-trip digits ("0.45900002", "1e-05", "1e+21"; fixed where
// both are as long), "null" for infinity and NaN. Returns the end; first
// must have room for kJsonNumberChars.
char* WriteJsonNumber(char* first, double value);

// Appends the text as a JSON string with its quotes, escaped as
// QJsonDocument escapes it: quote and backslash, \b \f \n \r \t, other
// control characters as \u00XX; everything else as UTF-8.
void AppendJsonString(std::string& out, QStringView text);
