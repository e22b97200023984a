/*
 * Tests the path helpers behind the file dialogs. They cover the proposed names for a design file
 * and an export, the default extension, and whether a path names a regular file. They also turn
 * "text|pattern" filter pairs into Qt name filters.
 */
#include "FileNames.h"
#include "SystemPath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The proposal is the folder, a slash, the folder's last component and ".ini", so "/tmp" gives
// "/tmp/tmp.ini".
TEST(FileNames, ProposedDesignFileNameRepeatsTheLastComponent)
{
    const struct {
        const char* dir;
        const char* proposal;
    } cases[] = {
        {"/home/u/Designs/Trough", "/home/u/Designs/Trough/Trough.ini"},
        {"/tmp", "/tmp/tmp.ini"},
        {"/home/u/my.designs", "/home/u/my.designs/my.designs.ini"},
        // At the root the last component is empty.
        {"/", "//.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedDesignFileName(QString::fromUtf8(c.dir)), QString::fromUtf8(c.proposal))
            << c.dir;
}

TEST(FileNames, ProposedExportFileNameIsTheNameInTheWorkingDirectory)
{
    EXPECT_EQ(ProposedExportFileName("/home/u", "SupportingBeams.csv"),
              "/home/u/SupportingBeams.csv");
    EXPECT_EQ(ProposedExportFileName("/home/u", "Curve.jpg"), "/home/u/Curve.jpg");
}

// A dot anywhere blocks the extension, even in a folder name such as "out.old" or ".config", or a
// dot with nothing after it. The case and kind of an existing extension do not matter.
TEST(FileNames, ExtensionIsAddedOnlyWhenThePathHasNoDotAnywhere)
{
    const struct {
        const char* chosen;
        const char* extension;
        const char* result;
    } cases[] = {
        {"/out/beams", ".csv", "/out/beams.csv"},
        {"/home/u/Designs/trough", ".ini", "/home/u/Designs/trough.ini"},
        {"/out/Curve", ".jpg", "/out/Curve.jpg"},
        {"/out.old/beams", ".csv", "/out.old/beams"},
        {"/out/beams.CSV", ".csv", "/out/beams.CSV"},
        {"/out/beams.txt", ".csv", "/out/beams.txt"},
        {"/out/beams.", ".csv", "/out/beams."},
        {"/home/u/.config/x", ".ini", "/home/u/.config/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithDefaultExtension(QString::fromUtf8(c.chosen), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.result))
            << c.chosen;
}

TEST(FileNames, OnlyARegularFileExists)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.ini");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.ini"));
    // A symbolic link to the regular file. The checks below show that links are followed.
    ASSERT_TRUE(QFile::link(file, dir.filePath("link.ini")));

    EXPECT_TRUE(RegularFileExists(file));
    EXPECT_TRUE(RegularFileExists(dir.filePath("link.ini")));
    // A folder named like a design file does not count.
    EXPECT_FALSE(RegularFileExists(dir.filePath("sub.ini")));
    EXPECT_FALSE(RegularFileExists(dir.filePath("missing.ini")));
    // The empty path is not a regular file.
    EXPECT_FALSE(RegularFileExists(QString()));

    // A name that is not UTF-8 is tested by its own bytes, never by the
    // name with U+FFFD that Qt would make of it.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9.ini";
    // The Latin-1 name does not exist yet, so the first check must be false.
    EXPECT_FALSE(RegularFileExists(PathFromSystem(latin1)));
    // Created from the raw bytes through open, so no Qt name decoding takes part.
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(RegularFileExists(PathFromSystem(latin1)));
    // The decoded name stands for other bytes on disk, so it finds nothing.
    EXPECT_FALSE(RegularFileExists(QFile::decodeName(latin1)));
    EXPECT_EQ(::unlink(latin1.constData()), 0) << "QTemporaryDir cannot see this name";
}

TEST(FileNames, DialogFiltersBecomeQtNameFilters)
{
    const struct {
        const char* pairs;
        QStringList filters;
    } cases[] = {
        {"ini files (*.ini)|*.ini|All files (*.*)|*.*", {"ini files (*.ini)", "All files (*)"}},
        {"csv files (*.csv)|*.csv|All files (*.*)|*.*", {"csv files (*.csv)", "All files (*)"}},
        {"jpg files (*.jpg)|*.jpg|All files (*.*)|*.*", {"jpg files (*.jpg)", "All files (*)"}},
        // Several patterns, and a text that lists none of its own.
        {"Pictures|*.jpg;*.jpeg", {"Pictures (*.jpg *.jpeg)"}},
        // A text whose pair lacks the pattern stays as it is.
        {"ini files (*.ini)|*.ini|Odd", {"ini files (*.ini)", "Odd"}},
        {"", {}},
    };
    // "*.*" becomes "*". A text without parentheses gets its patterns appended in them, with
    // semicolons turned into spaces. The empty text gives no filters.
    for (const auto& c : cases)
        EXPECT_EQ(NameFiltersFromPairs(QString::fromUtf8(c.pairs)), c.filters) << c.pairs;
}

} // namespace
