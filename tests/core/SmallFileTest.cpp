/*
 * Tests that ReadSmallFile reads only regular files within a byte limit, and that
 * LoadProfileDocument refuses a pipe or a huge file in the same way. Each case builds its path in
 * a fresh temporary folder and runs the read through RunInChild. Describe turns the result, bytes
 * and error into one string, so a wrong status and changed output both show up as a single
 * mismatch, and an unfinished run is reported as a hang. A case whose path comes back empty is
 * skipped.
 */
#include "SmallFile.h"
#include "ProfileFile.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// maxBytes is passed as the limit, so small limits can test the boundary without writing 16 MiB.
struct ReadCase {
    const char* name;
    // Builds what lies at the returned path inside dir; empty: cannot here.
    std::function<QString(const QString& dir)> prepare;
    // Root reads files whatever their mode, so the permission case needs another user when the
    // test runs as root.
    bool asNobody;
    qint64 maxBytes;
    std::string expected; // "read <bytes>", "missing" or "failed: <reason>"
};

QString Make(const QString& dir, const QByteArray& bytes)
{
    const QString path = dir + "/d.ini";
    WriteBytes(path, bytes);
    return path;
}

// Because bytes start as "stale", a plain "missing" also proves that a Missing result empties
// them.
std::string Describe(SmallFileRead result, const QByteArray& bytes, const QString& error)
{
    switch (result) {
    case SmallFileRead::Read:
        return "read " + bytes.toStdString();
    case SmallFileRead::Missing:
        return bytes.isEmpty() ? "missing" : "missing, but bytes left";
    case SmallFileRead::Failed:
        return "failed: " + error.toStdString();
    }
    return "?";
}

TEST(SmallFile, ReadsRegularFilesOnlyAndRefusesLargeOnesUnread)
{
    const qint64 limit = kSmallFileLimitBytes;
    const ReadCase cases[] = {
        {"regular file", [](const QString& d) { return Make(d, "[A]\r\nk=1\r\n"); }, false, limit,
         "read [A]\r\nk=1\r\n"},
        {"empty file", [](const QString& d) { return Make(d, ""); }, false, limit, "read "},
        {"missing", [](const QString& d) { return d + "/d.ini"; }, false, limit, "missing"},
        {"in a missing folder", [](const QString& d) { return d + "/no/d.ini"; }, false, limit,
         "missing"},
        {"dangling link",
         [](const QString& d) {
             const QString path = d + "/d.ini";
             // The link targets a file that is never created; if the link cannot be made, the
             // empty path skips the case.
             return QFile::link(d + "/gone.ini", path) ? path : QString();
         },
         false, limit, "missing"},
        {"link to a file",
         [](const QString& d) {
             const QString path = d + "/link.ini";
             return QFile::link(Make(d, "x=1"), path) ? path : QString();
         },
         false, limit, "read x=1"},
        {"folder", [](const QString& d) { return d; }, false, limit,
         "failed: not a regular file (a folder)"},
        {"pipe",
         [](const QString& d) {
             const QString path = d + "/d.ini";
             return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0 ? path : QString();
         },
         false, limit, "failed: not a regular file (a pipe)"},
        // Endless: read at all, it would fill the memory.
        {"device", [](const QString&) { return QStringLiteral("/dev/zero"); }, false, limit,
         "failed: not a regular file (a device)"},
        {"at the limit", [](const QString& d) { return Make(d, "0123456789"); }, false, 10,
         "read 0123456789"},
        {"one byte over the limit", [](const QString& d) { return Make(d, "0123456789!"); }, false,
         10, "failed: file too large (over 10 bytes)"},
        {"sparse terabyte",
         [](const QString& d) {
             const QString path = Make(d, "");
             // Grows the empty file to 2^40 bytes, which a sparse file can hold cheaply, so only
             // the size check can refuse it.
             return ::truncate(QFile::encodeName(path).constData(), off_t(1) << 40) == 0
                        ? path
                        : QString();
         },
         false, limit, "failed: file too large (over 16 MiB)"},
        {"unreadable",
         [](const QString& d) {
             // Mode 0200 leaves only write for the owner, and 0755 lets another user reach the
             // file, so the read fails on the file's own mode.
             const QString path = Make(d, "[A]\r\n");
             ::chmod(QFile::encodeName(path).constData(), 0200);
             ::chmod(QFile::encodeName(d).constData(), 0755);
             return path;
         },
         true, limit, "failed: permission denied"},
    };
    for (const ReadCase& c : cases) {
        QTemporaryDir dir;
        const QString path = c.prepare(dir.path());
        if (path.isEmpty()) {
            std::printf("[  SKIPPED ] %s: cannot be built on this machine\n", c.name);
            continue;
        }
        const ChildOutcome outcome = RunInChild([&] {
            // Switches to uid 65534 only when running as root; for any other user, the file's mode
            // already denies the read.
            if (c.asNobody && ::geteuid() == 0 && ::setuid(65534) != 0)
                return std::string("cannot become nobody");
            // The sentinel checks that a failed read leaves the caller's buffer as it was.
            QByteArray bytes = "stale";
            QString error;
            const SmallFileRead result = ReadSmallFile(path, &bytes, &error, c.maxBytes);
            if (result == SmallFileRead::Failed && bytes != "stale")
                return std::string("failed, but the bytes changed");
            return Describe(result, bytes, error);
        });
        ASSERT_TRUE(outcome.finished) << c.name << ": hangs";
        EXPECT_EQ(outcome.output, c.expected) << c.name;
    }
}

TEST(SmallFile, SixteenMebibytesAreRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    // Exactly the limit is read, while one byte more fails with the 16 MiB message, so
    // kSmallFileLimitBytes is the default limit.
    WriteBytes(path, QByteArray(kSmallFileLimitBytes, 'x'));
    QByteArray bytes;
    ASSERT_EQ(ReadSmallFile(path, &bytes), SmallFileRead::Read);
    EXPECT_EQ(bytes.size(), kSmallFileLimitBytes);
    WriteBytes(path, QByteArray(kSmallFileLimitBytes + 1, 'x'));
    QString error;
    EXPECT_EQ(ReadSmallFile(path, &bytes, &error), SmallFileRead::Failed);
    EXPECT_EQ(error, "file too large (over 16 MiB)");
}

// The Open command reads a design file through this; a pipe once hung it, a
// huge file ran it out of memory.
TEST(SmallFile, ProfileReadsOfAPipeOrAHugeFileReturnAtOnce)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString huge = dir.filePath("huge.ini");
    // A readable section comes before the growth to 2^40 bytes, so a refusal comes from the size,
    // not the content.
    WriteBytes(huge, "[General]\r\nUnit=1\r\n");
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(1) << 40), 0);

    const ChildOutcome outcome = RunInChild([&] {
        std::string report;
        for (const QString& path : {pipe, huge}) {
            // Seeded with "untouched"; its bytes and GetInt's default 7 in the report show that a
            // refused load changes nothing.
            ProfileDocument document("untouched");
            QString error;
            const ProfileLoad load = LoadProfileDocument(path, &document, &error);
            report += std::to_string(static_cast<int>(load)) + " " + error.toStdString() + " " +
                      document.Bytes() + ", " +
                      std::to_string(document.GetInt("General", "Unit", 7)) + "\n";
        }
        return report;
    });
    ASSERT_TRUE(outcome.finished) << "hangs";
    // Both loads must report Unreadable with ReadSmallFile's own error text.
    const int unreadable = static_cast<int>(ProfileLoad::Unreadable);
    EXPECT_EQ(outcome.output,
              std::to_string(unreadable) + " not a regular file (a pipe) untouched, 7\n" +
                  std::to_string(unreadable) + " file too large (over 16 MiB) untouched, 7\n");
}

} // namespace
