// Float-to-integer truncation that is defined for every input.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncates toward zero like a plain cast. NaN gives 0 and values beyond the
// int range saturate, because such a cast is undefined behaviour in C++.
inline int truncToInt(long double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0L)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0L)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
