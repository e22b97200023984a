/*
 * Tests ExactLengthText, which moves a length text to another unit by shifting the decimal point
 * in the text itself. So "91,8" mm reads "0,0918" m with no binary rounding. Trailing zeros fall
 * away and an exponent is resolved. The text's own unit keeps the text as typed, and a non-number
 * passes through. ShortestFixedText must give the shortest fixed-point text with a decimal comma
 * that reads back as the same double.
 */
#include "ExactLength.h"

#include <gtest/gtest.h>

namespace {

TEST(ExactLength, AUnitSwitchMovesTheDecimalPointWithoutRounding)
{
    const struct {
        ExactLength exact;
        Unit unit;
        const char* text;
    } cases[] = {
        {{"91,8", Unit::Millimetres}, Unit::Metres, "0,0918"},
        {{"91,80", Unit::Millimetres}, Unit::Metres, "0,0918"},
        {{"0,0918", Unit::Metres}, Unit::Millimetres, "91,8"},
        {{"1000", Unit::Millimetres}, Unit::Metres, "1"},
        {{"1", Unit::Metres}, Unit::Millimetres, "1000"},
        {{"0,4", Unit::Millimetres}, Unit::Metres, "0,0004"},
        {{"-12,5", Unit::Millimetres}, Unit::Metres, "-0,0125"},
        {{"1e3", Unit::Millimetres}, Unit::Metres, "1"},
        {{"123456,789", Unit::Millimetres}, Unit::Metres, "123,456789"},
        {{"0,000001", Unit::Metres}, Unit::Millimetres, "0,001"},
        // Its own unit keeps the text as it was typed; a text that is no
        // number stays as it is.
        {{"91,80", Unit::Millimetres}, Unit::Millimetres, "91,80"},
        {{"abc", Unit::Millimetres}, Unit::Metres, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExactLengthText(c.exact, c.unit), QString::fromLatin1(c.text))
            << c.exact.text.toStdString() << " -> unit " << UnitName(c.unit).toStdString();
}

TEST(ExactLength, ShortestTextReadsBackAsTheSameDouble)
{
    EXPECT_EQ(ShortestFixedText(0.0918), "0,0918");
    // A value carrying float error keeps every digit needed to read back exactly, here sixteen.
    EXPECT_EQ(ShortestFixedText(91.80000424385071), "91,80000424385071");
    EXPECT_EQ(ShortestFixedText(1000.0), "1000");
    EXPECT_EQ(ShortestFixedText(-0.5), "-0,5");
}

} // namespace
