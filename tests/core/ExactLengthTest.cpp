#include "ExactLength.h"

#include <gtest/gtest.h>

namespace {

TEST(ExactLength, AUnitSwitchMovesTheDecimalPointWithoutRounding)
{
    const struct {
        ExactLength exact;
        int unit;
        const char* text;
    } cases[] = {
        {{"91,8", 0}, 1, "0,0918"},
        {{"91,80", 0}, 1, "0,0918"},
        {{"0,0918", 1}, 0, "91,8"},
        {{"1000", 0}, 1, "1"},
        {{"1", 1}, 0, "1000"},
        {{"0,4", 0}, 1, "0,0004"},
        {{"-12,5", 0}, 1, "-0,0125"},
        {{"1e3", 0}, 1, "1"},
        {{"123456,789", 0}, 1, "123,456789"},
        {{"0,000001", 1}, 0, "0,001"},
        // Its own unit keeps the text as it was typed; a text that is no
        // number stays as it is.
        {{"91,80", 0}, 0, "91,80"},
        {{"abc", 0}, 1, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExactLengthText(c.exact, c.unit), QString::fromLatin1(c.text))
            << c.exact.text.toStdString() << " -> unit " << c.unit;
}

TEST(ExactLength, ShortestTextReadsBackAsTheSameDouble)
{
    EXPECT_EQ(ShortestFixedText(0.0918), "0,0918");
    EXPECT_EQ(ShortestFixedText(91.80000424385071), "91,80000424385071");
    EXPECT_EQ(ShortestFixedText(1000.0), "1000");
    EXPECT_EQ(ShortestFixedText(-0.5), "-0,5");
}

} // namespace
