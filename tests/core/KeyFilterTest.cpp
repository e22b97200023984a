#include "KeyFilter.h"

#include <gtest/gtest.h>

namespace {

// Types a sequence through the filter the way an edit with the cursor at the
// end would, backspace removing the last character.
QString typeInto(QString text, const QString& keys)
{
    for (QChar key : keys) {
        const QChar c = FilterLengthKey(text, key);
        if (c.isNull())
            continue;
        if (c == QChar(8))
            text.chop(1);
        else
            text.append(c);
    }
    return text;
}

TEST(KeyFilter, TypingSequences)
{
    const struct {
        const char* start;
        const char* keys;
        const char* expected;
    } cases[] = {
        {"", "12.5", "12,5"},     {"", "12.5.", "12,5"}, // a second full stop is ignored
        {"", "2,4", "2,4"},       {"", "2,4,.", "2,4"},  // a typed comma is the separator too
        {"", "-3 e+a", "3"},                             // signs, blanks, letters are discarded
        {"12,5", ".7", "12,57"},  // comma anywhere in the text blocks the separator
        {"125", "\b\b.5", "1,5"}, // backspace passes
        {"", "\r\t\x1b", ""},     // other control characters are discarded
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeInto(QString::fromLatin1(c.start), QString::fromLatin1(c.keys)),
                  QString::fromLatin1(c.expected))
            << c.keys;
}

} // namespace
