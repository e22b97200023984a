#include "SystemPath.h"
#include "ShownText.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemPath, EveryByteStringSurvivesTheRoundTrip)
{
    const QByteArray names[] = {
        "plain.ini",
        "caf\xc3\xa9.ini",      // UTF-8
        "caf\xe9.ini",          // Latin-1
        "\xff.csv",             // never UTF-8
        "a\xc3",                // cut sequence at the end
        "\xc0\xaf",             // overlong slash
        "\xed\xa0\x80",         // an encoded surrogate
        "\xf4\x90\x80\x80",     // beyond U+10FFFF
        "\xf0\x9f\x98\x80.ini", // four bytes, valid
        "\xe2\x82",             // cut three-byte sequence
        "\xed\xb2\x80",         // the UTF-8 bytes of U+DC80 itself
    };
    for (const QByteArray& name : names) {
        const QString path = PathFromSystem(name);
        EXPECT_EQ(PathToSystem(path), name) << name.toHex().toStdString();
        if (QString::fromUtf8(name).toUtf8() == name)
            EXPECT_EQ(path, QString::fromUtf8(name)) << name.toHex().toStdString();
        else
            EXPECT_FALSE(path.contains(QChar(0xfffd))) << name.toHex().toStdString();
    }
}

TEST(SystemPath, EscapedBytesAreShownAsBytes)
{
    EXPECT_EQ(EscapeControls(PathFromSystem("caf\xe9.ini")), QStringLiteral("caf\\xe9.ini"));
    EXPECT_EQ(EscapeControls(PathFromSystem("caf\xc3\xa9.ini")), QStringLiteral("café.ini"));
}

} // namespace
