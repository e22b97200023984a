#include "SystemPath.h"
#include "ShownText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A dialog's choice as Qt decodes it (U+FFFD for each byte that is not
// UTF-8) is taken back to the name on disk, folder by folder.
TEST(SystemPath, DecodedNamesFindTheirFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path()) + "/";
    const auto touch = [&root](const QByteArray& name) {
        const int fd = ::open((root + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << name.toHex().toStdString();
        ::close(fd);
    };
    ASSERT_EQ(::mkdir((root + "caf\xe9").constData(), 0755), 0);
    touch("caf\xe9/\xff.ini");
    touch("a\xe8.ini"); // these two both decode to "a\ufffd.ini"
    touch("a\xe9.ini");
    touch("x\xe9.ini");
    touch("x\xef\xbf\xbd.ini"); // U+FFFD is the file's real name
    touch("plain.ini");

    const struct {
        QByteArray decodedFrom; // the name that Qt decodes
        QByteArray expected;    // the bytes the result names
    } cases[] = {
        {"caf\xe9/\xff.ini", "caf\xe9/\xff.ini"},
        // A new name in a folder that exists: the folder found, the name kept.
        {"caf\xe9/new\xe9.ini", "caf\xe9/new\xef\xbf\xbd.ini"},
        {"a\xe9.ini", "a\xef\xbf\xbd.ini"}, // which of two is unknowable
        {"x\xe9.ini", "x\xef\xbf\xbd.ini"}, // it exists as given
        {"plain.ini", "plain.ini"},
        {"gone\xe9/\xff.ini", "gone\xef\xbf\xbd/\xef\xbf\xbd.ini"},
    };
    for (const auto& c : cases) {
        const QString decoded = QFile::decodeName(root + c.decodedFrom);
        EXPECT_EQ(PathToSystem(PathFromDecoded(decoded)), root + c.expected)
            << c.decodedFrom.toHex().toStdString();
    }
    // Relative to the working folder as well.
    const QByteArray before = QFile::encodeName(QDir::currentPath());
    ASSERT_EQ(::chdir(root.constData()), 0);
    EXPECT_EQ(PathToSystem(PathFromDecoded(QFile::decodeName("caf\xe9/\xff.ini"))),
              QByteArray("caf\xe9/\xff.ini"));
    ASSERT_EQ(::chdir(before.constData()), 0);

    // QTemporaryDir cannot see these names to remove them.
    for (const char* name : {"caf\xe9/\xff.ini", "a\xe8.ini", "a\xe9.ini", "x\xe9.ini"})
        EXPECT_EQ(::unlink((root + name).constData()), 0) << name;
    EXPECT_EQ(::rmdir((root + "caf\xe9").constData()), 0);
}

} // namespace
