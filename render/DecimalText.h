// Numbers for the cut files, written fast and exactly: a rib of a million
// beams is a few hundred million characters of numbers, and a general
// formatter spends most of the time of writing it.
#pragma once

#include <cstddef>

// How a value exactly halfway between two last decimals rounds: to the even
// one (printf, std::to_chars) or away from zero (QString::number).
enum class Halves { ToEven, AwayFromZero };

// The most characters FixedDecimals writes.
inline constexpr std::size_t kFixedDecimalsRoom = 400;

// value with exactly `decimals` digits (1 to 16) after a full stop, as
// "%.*f" writes it: the exact binary value rounded at the last decimal,
// halves as told; "-" before any negative value, zero included ("-0.00").
// Writes at out, which has room for kFixedDecimalsRoom characters, and
// returns the end.
char* FixedDecimals(double value, int decimals, Halves halves, char* out);
