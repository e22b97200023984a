/*
 * Checks that EscapeControls writes C0 controls, DEL and C1 controls as lowercase \xNN escapes,
 * while other text, the no-break space and empty strings pass through unchanged.
 */
#include "ShownText.h"

#include <gtest/gtest.h>

TEST(ShownText, ControlCharactersAreWrittenAsHexEscapes)
{
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("plain café ✓"), "plain café ✓"},
        {QStringLiteral("\x1b]0;title\x07"), "\\x1b]0;title\\x07"},
        {QStringLiteral("a\tb\nc\rd"), "a\\x09b\\x0ac\\x0dd"},
        {QString(QChar(0x7f)) + QChar(0x9b) + QChar(0xa0), "\\x7f\\x9b\u00a0"},
        {QString(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControls(c.in), QString::fromUtf8(c.out)) << c.out;
}
