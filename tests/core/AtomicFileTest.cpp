#include "AtomicFile.h"

#include "ReadOnlyDir.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(AtomicFile, CreatesAndReplacesContentEntirely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray(5000, 'x')));
    ASSERT_TRUE(WriteFileAtomically(path, "short"));
    EXPECT_EQ(ReadBytes(path), QByteArray("short"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

TEST(AtomicFile, FailureLeavesTheOldFileAndReportsWhy)
{
    ReadOnlyDir dir;
    const QString path = dir.filePath("keep.txt");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_TRUE(dir.makeReadOnly());
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
}

TEST(AtomicFile, MissingDirectoryFails)
{
    QTemporaryDir dir;
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("no/such/dir/x.txt"), "x"));
}

} // namespace
