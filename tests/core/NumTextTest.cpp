/*
 * Tests the decimal-comma number texts and parsers. FormatFixed and FormatFixedNoMinusZero write
 * fixed decimals with a comma. LengthText, TableLengthText and AngleText pick the decimals for a
 * unit, and GeneralNumberText switches to an E exponent for very small or large values.
 * ParseNumber accepts comma numbers and refuses everything else, while ParseNumberRounded keeps
 * that syntax but maps out-of-range values to zero or infinity. WriteFixed must write into a
 * caller's buffer the same bytes FormatFixed gives for the value widened to long double, and
 * returns null when the buffer is too small.
 */
#include "NumText.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// name only labels a failure; value is long double so a case can also pass a float or double that
// is widened on the way in.
struct FormatCase {
    const char* name;
    long double value;
    int decimals;
    const char* expected;
};

TEST(NumText, FormatsFixedWithDecimalComma)
{
    // The expected texts follow from rounding the stored binary value: 0.1 and 0.001f are not
    // exact, but their errors vanish at two and three decimals, and 1234.567 rounds up to 1234,57
    // because the first dropped digit is 7.
    const FormatCase cases[] = {
        {"thousand", 1000.0L, 2, "1000,00"},
        {"tenth as double", 0.1, 2, "0,10"},
        {"rounds half of binary value", 1234.567, 2, "1234,57"},
        {"negative", -175.6L, 1, "-175,6"},
        {"zero one decimal", 0.0L, 1, "0,0"},
        {"three decimals", 0.459L, 3, "0,459"},
        {"no decimals", 12.0L, 0, "12"},
        {"float step widened", 0.001f, 3, "0,001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.expected)) << c.name;
}

TEST(NumText, MeasuresThatRoundToZeroHaveNoSign)
{
    // The sign is dropped only when every digit of the rounded text is zero: -0.0004 at three
    // decimals gives "0,000", while -0.0006 rounds to -0,001 and keeps its minus. Infinity keeps
    // "-inf".
    const FormatCase cases[] = {
        {"tiny negative", -0.0004L, 3, "0,000"},
        {"negative zero", -0.0L, 2, "0,00"},
        {"rounds to zero, no decimals", -0.4L, 0, "0"},
        {"rounds away from zero", -0.0006L, 3, "-0,001"},
        {"negative", -112.5L, 2, "-112,50"},
        {"positive", 0.0004L, 3, "0,000"},
        {"infinite", -std::numeric_limits<long double>::infinity(), 2, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixedNoMinusZero(c.value, c.decimals), QString::fromLatin1(c.expected))
            << c.name;
    // The table cells keep printf's text, sign and all.
    EXPECT_EQ(FormatFixed(-0.0004L, 3), QStringLiteral("-0,000"));
}

TEST(NumText, IgnoresTheSystemLocale)
{
    // The returned string may be overwritten by the next setlocale call, so it is copied before
    // the locale is changed and restored at the end.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // A decimal-comma locale, if the machine has one, must not change anything.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(LengthText(12.5, Unit::Millimetres), QStringLiteral("12,50"));
    EXPECT_EQ(ParseNumber(u"12,5"), 12.5);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(LengthText(12.5, Unit::Millimetres), QStringLiteral("12,50"));
    EXPECT_EQ(ParseNumber(u"12,5"), 12.5);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumText, LengthTextsKeepTheMillimetreInMetres)
{
    // Millimetres get two decimals and metres three: 0.0918 m is 91,8 mm and rounds to "0,092".
    EXPECT_EQ(LengthText(300.0, Unit::Millimetres), QStringLiteral("300,00"));
    EXPECT_EQ(LengthText(0.625, Unit::Metres), QStringLiteral("0,625"));
    EXPECT_EQ(LengthText(0.0918, Unit::Metres), QStringLiteral("0,092"));
    EXPECT_EQ(LengthText(1234.567, Unit::Millimetres), QStringLiteral("1234,57"));
}

TEST(NumText, TableCellTexts)
{
    // The value is a float in metres: millimetres are that times 1000 with one decimal, so 0.459f
    // gives "459,0"; metres keep three decimals.
    EXPECT_EQ(TableLengthText(0.459f, Unit::Millimetres), QStringLiteral("459,0"));
    EXPECT_EQ(TableLengthText(0.459f, Unit::Metres), QStringLiteral("0,459"));
    EXPECT_EQ(TableLengthText(0.1f, Unit::Millimetres), QStringLiteral("100,0"));
    EXPECT_EQ(TableLengthText(0.1f, Unit::Metres), QStringLiteral("0,100"));
    EXPECT_EQ(TableLengthText(0.25f, UnitOfNumber(-1)), QStringLiteral("250,0"))
        << "any index but 1 is mm";
    EXPECT_EQ(AngleText(5.0f), QStringLiteral("5,0")) << "no leading blank from the width";
    EXPECT_EQ(AngleText(-37.4f), QStringLiteral("-37,4"));
}

TEST(NumText, ParsesCommaNumbers)
{
    const struct {
        const char* text;
        double expected;
    } good[] = {
        {"12,5", 12.5},      {"  12,5\t", 12.5}, {"-3", -3.0}, {"+3,25", 3.25},
        {"1000,00", 1000.0}, {",5", 0.5},        {"5,", 5.0},  {"1,5E3", 1500.0},
        {"1e-3", 0.001},     {"2E+2", 200.0},    {"0", 0.0},   {"1234,567", 1234.567},
    };
    // Blanks around the number are trimmed, the sign is optional, either side of the comma may be
    // empty, and the exponent takes e or E with an optional sign.
    for (const auto& c : good) {
        const auto v = ParseNumber(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.expected) << c.text;
    }
}

TEST(NumText, RefusesEverythingElse)
{
    // A full stop, grouping blanks, hex, trailing text, a repeated separator or sign, the words
    // inf and nan, and exponents beyond a double's range in either direction are all refused.
    const char* bad[] = {"",    "   ", ",",   "1,2,3",  "12.5", "1 000", "abc",
                         "1e",  "e5",  "--1", "+",      "1,5x", "0x10",  "1e999",
                         "inf", "nan", "1;2", "1e-999", "1,,2"};
    for (const char* text : bad)
        EXPECT_FALSE(ParseNumber(QString::fromLatin1(text)).has_value()) << text;
    // Full-width digits are digits to Unicode but are refused here.
    EXPECT_FALSE(ParseNumber(u"１２").has_value()) << "only ASCII digits";
}

// The command line's reading: a number beyond a double's range is the
// nearest double (0 or infinity, with its sign), the syntax stays ParseNumber's.
TEST(NumText, ParseNumberRoundedGivesTheNearestDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0,0000001e-399", 0.0},
        {"2e-324", 0.0}, // below half the smallest subnormal
        {"3e-324", std::numeric_limits<double>::denorm_min()},
        {"1e400", inf},
        {"-1e400", -inf},
        {"100000000000e299", inf},
        {"0,001e309", 1e306},
        {"1e99999999999999999999", inf},
        {"1e-99999999999999999999", 0.0},
        {"12,5", 12.5},
        {"-5", -5.0},
    };
    for (const auto& c : cases) {
        const auto v = ParseNumberRounded(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.expected) << c.text;
        // EXPECT_EQ counts -0.0 and 0.0 as equal, so the sign of a result that underflows to zero
        // is checked on its own.
        EXPECT_EQ(std::signbit(*v), std::signbit(c.expected)) << c.text;
    }
    for (const char* text : {"", "1e", "12.5", "inf", "nan", "1,,2", "0x10"})
        EXPECT_FALSE(ParseNumberRounded(QString::fromLatin1(text)).has_value()) << text;
    // Design files keep refusing what a double cannot hold.
    EXPECT_FALSE(ParseNumber(u"1e-400").has_value());
}

TEST(NumText, GeneralNumberTextFormat)
{
    // 0.1f widened shows its float error at 15 significant digits. 0.00001 stays plain while 1e-6
    // takes the E form. 15 whole digits stay plain; 16 are rounded to 15 significant digits with
    // E15.
    const struct {
        long double value;
        const char* expected;
    } cases[] = {
        {0.0L, "0"},
        {static_cast<long double>(0.1f), "0,100000001490116"},
        {0.459L, "0,459"},
        {250.0L, "250"},
        {-1.5L, "-1,5"},
        {0.00001L, "0,00001"},
        {0.000001L, "1E-6"},
        {1.5e20L, "1,5E20"},
        {123456789012345.0L, "123456789012345"},
        {1234567890123456.0L, "1,23456789012346E15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralNumberText(c.value), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(NumText, ParserSurvivesHostileInput)
{
    std::mt19937 rng(12345);
    // Digits, both separators, exponent letters, signs, blanks, a control byte and a high Latin-1
    // byte. One character in eight is a random BMP code below the surrogates instead.
    const char alphabet[] = "0123456789,.eE+- \t\x01\xff";
    for (int round = 0; round < 20000; ++round) {
        const int length = int(rng() % 40);
        QString text;
        for (int i = 0; i < length; ++i) {
            if (rng() % 8 == 0)
                text.append(QChar(char16_t(rng() % 0xD7FF)));
            else
                text.append(QLatin1Char(alphabet[rng() % (sizeof alphabet - 1)]));
        }
        const auto v = ParseNumber(text);
        // Whatever the parser accepts must be finite and must not have taken the full stop as a
        // separator.
        if (v) {
            EXPECT_TRUE(std::isfinite(*v)) << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1Char('.'))) << text.toStdString();
        }
    }
    // 100000 nines is far beyond a double's range, so it must be refused.
    const QString huge(100000, QLatin1Char('9'));
    EXPECT_FALSE(ParseNumber(huge).has_value());
}

// WriteFixed's bytes for value against FormatFixed of the value widened to
// long double, the way the table cells are formatted.
::testing::AssertionResult writesAsFormatFixed(double value, int decimals)
{
    // The largest double has 309 whole digits; with a sign, a comma and three decimals it needs
    // under 400 bytes.
    char buffer[400];
    char* end = WriteFixed(buffer, buffer + sizeof buffer, value, decimals);
    const QString want = FormatFixed(static_cast<long double>(value), decimals);
    if (end == nullptr)
        return ::testing::AssertionFailure() << "nothing written for " << want.toStdString();
    const QLatin1StringView got(buffer, end - buffer);
    if (got != want)
        return ::testing::AssertionFailure()
               << std::hexfloat << value << ": " << std::string(buffer, end) << " instead of "
               << want.toStdString();
    return ::testing::AssertionSuccess();
}

TEST(NumText, WriteFixedGivesFormatFixedsDigitsForEveryTableCell)
{
    // Floats of every size as metres (three decimals), their millimetres
    // (one decimal) and as angles (one decimal).
    std::mt19937 random(1214);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 1000000; ++i) {
        // Any 32-bit pattern is used, subnormals included; only infinities and NaNs are skipped. f
        // * 1000.0 is computed in double, as for the millimetre cells.
        const float f = std::bit_cast<float>(bits(random));
        if (!std::isfinite(f))
            continue;
        ASSERT_TRUE(writesAsFormatFixed(f, 3));
        ASSERT_TRUE(writesAsFormatFixed(f * 1000.0, 1));
        ASSERT_TRUE(writesAsFormatFixed(f, 1));
    }
    // Exact ties in the first dropped digit, which round to even, and their
    // float neighbours on either side.
    for (int k = -40000; k <= 40000; ++k) {
        // float(k) is exact for these k. Dividing by 16 gives values such as 0.0625, halfway
        // between 0,062 and 0,063; dividing by 4 or 2 gives halves at one decimal, or halves of
        // 0,001 after the times-1000 scaling.
        for (const float tie : {float(k) / 16.0f, float(k) / 4.0f, float(k) / 2.0f}) {
            for (const float v : {tie, std::nextafter(tie, -1e30f), std::nextafter(tie, 1e30f)}) {
                ASSERT_TRUE(writesAsFormatFixed(v, 3));
                ASSERT_TRUE(writesAsFormatFixed(v, 1));
                ASSERT_TRUE(writesAsFormatFixed(v * 1000.0, 1));
            }
        }
    }
}

TEST(NumText, WriteFixedOfSpecialValues)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Signed zeros, negatives that round to zero (FormatFixed keeps their minus), infinities and
    // NaNs of either sign, the largest float and a value beyond float range, the smallest float
    // subnormal, and the largest double.
    const double values[] = {0.0,
                             -0.0,
                             -0.04,
                             -0.0004,
                             kInf,
                             -kInf,
                             kNaN,
                             -kNaN,
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max() * 1000.0,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<double>::max()};
    for (const double v : values)
        for (const int decimals : {0, 1, 3})
            EXPECT_TRUE(writesAsFormatFixed(v, decimals)) << decimals;

    char small[5];
    // The result must fit the buffer exactly: "12,500" is six bytes and is refused, while "2,50"
    // fits in five.
    EXPECT_EQ(WriteFixed(small, small + sizeof small, 12.5, 3), nullptr) << "12,500 needs 6 bytes";
    char exact[5];
    char* end = WriteFixed(exact, exact + sizeof exact, 2.5, 2);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(exact, end), "2,50");
}

} // namespace
