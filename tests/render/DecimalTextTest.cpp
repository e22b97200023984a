// The cut files' fast numbers against the formatters they replace: printf's
// and std::to_chars' "%.*f" (halves to even) and QString::number (halves
// away from zero), on the values where rounding is hard and on a million
// values of every size a rib has.
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <QString>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

std::string fast(double value, int decimals, Halves halves)
{
    char text[kFixedDecimalsRoom];
    return std::string(text, FixedDecimals(value, decimals, halves, text));
}

std::string toChars(double value, int decimals)
{
    char text[kFixedDecimalsRoom];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

// Qt writes no sign before a negative zero; everything else as to_chars.
std::string qtNumber(double value, int decimals)
{
    return QString::number(value, 'f', decimals).toStdString();
}

std::vector<double> hardValues()
{
    std::vector<double> values = {0.0,
                                  1.0,
                                  0.5,
                                  0.25,
                                  0.125,
                                  0.0625,
                                  0.03125,
                                  0.09375,
                                  1.03125,
                                  12.15625,
                                  1e-5,
                                  5e-5,
                                  4.99999e-5,
                                  0.99995,
                                  0.999999999999999,
                                  9.99999999999999999,
                                  123456.78905,
                                  0x1p-17,
                                  3 * 0x1p-17,
                                  0x1p-20,
                                  0x1p52 + 0.5,
                                  0x1p53 - 1,
                                  1e-300,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  1022999.5,
                                  1e15 + 0.3,
                                  0.1,
                                  0.2,
                                  0.3,
                                  2.675,
                                  1.005};
    // Every odd multiple of 2^-17 below 4: a half of the 16th decimal; and
    // of 2^-5 below 64: a half of the 4th.
    for (int k = 1; k < (1 << 19); k += 2 * 997)
        values.push_back(k * 0x1p-17);
    for (int k = 1; k < (1 << 11); k += 2)
        values.push_back(k * 0x1p-5);
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    return values;
}

// A million values from a micrometre to a thousand kilometres, a third of
// them on a grid of 2^-20 where the binary digits end early.
std::vector<double> manyValues()
{
    std::mt19937_64 random(20);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-20, 30);
    std::vector<double> values;
    for (int i = 0; i < 1000000; ++i) {
        double v = std::ldexp(unit(random), scale(random));
        if (i % 3 == 0)
            v = std::round(std::ldexp(v, 20)) * 0x1p-20;
        values.push_back(v);
    }
    return values;
}

TEST(DecimalText, HalvesToEvenAsToChars)
{
    for (const std::vector<double>& values : {hardValues(), manyValues()})
        for (double v : values)
            for (int decimals : {16, 6, 4}) {
                ASSERT_EQ(fast(v, decimals, Halves::ToEven), toChars(v, decimals))
                    << std::hexfloat << v << ", " << decimals << " decimals";
            }
}

TEST(DecimalText, HalvesAwayFromZeroAsQt)
{
    for (const std::vector<double>& values : {hardValues(), manyValues()})
        for (double v : values) {
            if (v == 0.0)
                continue; // Qt drops the sign of a negative zero
            ASSERT_EQ(fast(v, 4, Halves::AwayFromZero), qtNumber(v, 4)) << std::hexfloat << v;
        }
    EXPECT_EQ(fast(-0.0, 4, Halves::AwayFromZero), "-0.0000");
    EXPECT_EQ(fast(0.03125, 4, Halves::AwayFromZero), "0.0313");
    EXPECT_EQ(fast(0.03125, 4, Halves::ToEven), "0.0312");
}

TEST(DecimalText, BeyondTheFastPathAsToChars)
{
    for (double v : {0x1p53, -0x1p60, 1e300, HUGE_VAL, -HUGE_VAL, std::nan("")})
        EXPECT_EQ(fast(v, 16, Halves::ToEven), toChars(v, 16)) << v;
}

} // namespace
