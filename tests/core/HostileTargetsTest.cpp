// The writer behind Save and every export, aimed at targets that are no plain
// writable file: each must fail at once with a reason, leave the target as it
// was and leave no temporary file behind.
#include "AtomicFile.h"
#include "DesignFile.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

const QByteArray kOldDesign = "[General]\r\nUnit=1\r\n";

// Under 16 KiB, like a real design or table export.
QByteArray ExportBytes()
{
    QByteArray csv;
    for (int i = 0; i < 300; ++i)
        csv += QByteArray::number(i) + ";1000,00;123,45\r\n";
    return csv;
}

// What a Save does: read the file, set the seven keys, replace it once.
// Save goes through the design-file writer; its message names the file and
// ends in the reason.
bool SaveDesign(const QString& path, QString* reason)
{
    const DesignFileData start{0,
                               Unit::Millimetres,
                               QStringLiteral("1000,00"),
                               QStringLiteral("100,00"),
                               QStringLiteral("300,00"),
                               {},
                               {},
                               {},
                               {}};
    QString message;
    const bool ok = WriteDesignFile(path, start, &message);
    const QString prefix = QStringLiteral("The design could not be saved to %1: ").arg(path);
    *reason = message.startsWith(prefix) ? message.mid(prefix.size()) : message;
    return ok;
}

bool Export(const QString& path, QString* reason)
{
    return WriteFileAtomically(path, ExportBytes(), reason);
}

// What lies at path, without reading more than a small file's bytes (and
// never from a pipe or device): the same text before and after means the
// node was left alone.
std::string Snapshot(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return "missing";
    std::string text = "mode " + std::to_string(st.st_mode) + " owner " +
                       std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " size " +
                       std::to_string(st.st_size) + " inode " + std::to_string(st.st_ino);
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        text += " link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISREG(st.st_mode) && st.st_size <= (1 << 20)) {
        text += " bytes " + ReadBytes(path).toStdString();
    }
    return text;
}

// Every name in the folder, hidden ones included: temporary files show here.
std::string Listing(const QString& dir)
{
    return QDir(dir)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name)
        .join(' ')
        .toStdString();
}

struct Hostile {
    const char* name;
    // Builds the target inside dir and returns its path; the empty text
    // when this machine cannot build it (the row is then skipped).
    std::function<QString(const QString& dir)> prepare;
    bool asNobody = false;    // root passes every permission check
    rlim_t fileSizeLimit = 0; // 0: none
    const char* exportReason; // nullptr: the export replaces the target
    const char* saveReason;
};

QString MakeFile(const QString& dir, const QByteArray& bytes)
{
    const QString path = dir + "/trough.ini";
    WriteBytes(path, bytes);
    return path;
}

std::vector<Hostile> HostileTargets()
{
    return {
        {"disk full (file size limit)", [](const QString& d) { return MakeFile(d, kOldDesign); },
         false, 64, "the file size limit is exceeded", "the file size limit is exceeded"},
        {"pipe",
         [](const QString& d) {
             const QString path = d + "/trough.ini";
             return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0 ? path : QString();
         },
         false, 0, "not a regular file (a pipe)", "not a regular file (a pipe)"},
        {"character device",
         [](const QString& d) {
             // An endless device of our own: /dev itself is never touched.
             const QString path = d + "/trough.ini";
             return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0
                        ? path
                        : QString();
         },
         false, 0, "not a regular file (a device)", "not a regular file (a device)"},
        {"directory",
         [](const QString& d) {
             const QString path = d + "/trough.ini";
             return QDir().mkdir(path) ? path : QString();
         },
         false, 0, "not a regular file (a folder)", "not a regular file (a folder)"},
        {"dangling symlink",
         [](const QString& d) {
             const QString path = d + "/trough.ini";
             return ::symlink("gone.ini", QFile::encodeName(path).constData()) == 0 ? path
                                                                                    : QString();
         },
         false, 0, "a link to a missing file", "a link to a missing file"},
        {"read-only file",
         [](const QString& d) {
             const QString path = MakeFile(d, kOldDesign);
             ::chmod(QFile::encodeName(path).constData(), 0444);
             ::chmod(QFile::encodeName(d).constData(), 0777);
             return path;
         },
         true, 0, "the file is read-only", "the file is read-only"},
        {"read-only directory",
         [](const QString& d) {
             // The file itself may be written: only the folder refuses.
             const QString path = MakeFile(d, kOldDesign);
             ::chmod(QFile::encodeName(path).constData(), 0666);
             ::chmod(QFile::encodeName(d).constData(), 0555);
             return path;
         },
         true, 0, "permission denied", "permission denied"},
        {"missing directory", [](const QString& d) { return d + "/no/such/trough.ini"; }, false, 0,
         "the folder does not exist", "the folder does not exist"},
        {"huge existing file",
         [](const QString& d) {
             // Sparse: a terabyte that takes no room on the disk.
             const QString path = MakeFile(d, kOldDesign);
             return ::truncate(QFile::encodeName(path).constData(), off_t(1) << 40) == 0
                        ? path
                        : QString();
         },
         // An export never reads the old file, so it may replace it.
         false, 0, nullptr, "file too large (over 16 MiB)"},
    };
}

TEST(HostileTargets, FailAtOnceWithAReasonAndLeaveTheTargetAlone)
{
    for (const Hostile& row : HostileTargets()) {
        for (const bool save : {false, true}) {
            const std::string name = std::string(row.name) + (save ? ", save" : ", export");
            QTemporaryDir dir;
            const QString path = row.prepare(dir.path());
            if (path.isEmpty()) {
                std::printf("[  SKIPPED ] %s: cannot be built on this machine\n", name.c_str());
                continue;
            }
            const std::string before = Snapshot(path);
            const std::string listing = Listing(dir.path());

            const ChildOutcome outcome = RunInChild([&] {
                if (row.fileSizeLimit) {
                    // Past the limit a write fails with EFBIG instead of
                    // ending the process.
                    ::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{row.fileSizeLimit, row.fileSizeLimit};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                if (row.asNobody && ::geteuid() == 0 && ::setuid(kNobody) != 0)
                    return std::string("cannot become nobody");
                QString reason;
                const bool ok = save ? SaveDesign(path, &reason) : Export(path, &reason);
                return ok ? std::string("ok") : "failed: " + reason.toStdString();
            });

            if (!outcome.finished) {
                ADD_FAILURE() << name << ": hangs";
                continue;
            }
            EXPECT_TRUE(outcome.exitedNormally) << name << ": ended by signal " << outcome.signal;
            const char* expected = save ? row.saveReason : row.exportReason;
            if (expected) {
                EXPECT_EQ(outcome.output, std::string("failed: ") + expected) << name;
                EXPECT_EQ(Snapshot(path), before) << name << ": the target changed";
            } else {
                EXPECT_EQ(outcome.output, "ok") << name;
                EXPECT_EQ(ReadBytes(path), ExportBytes()) << name;
            }
            EXPECT_EQ(Listing(dir.path()), listing) << name << ": names came or went";
        }
    }
}

// A real full file system: a small tmpfs, filled up, mounted in a mount
// namespace of a child process so that it goes away with the child whatever
// happens.
TEST(HostileTargets, FullFileSystemKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath("fs");
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    const QString path = mountPoint + "/trough.ini";

    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const QByteArray point = QFile::encodeName(mountPoint);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
            return "skip";
        std::string report;
        for (const bool save : {false, true}) {
            WriteBytes(path, kOldDesign);
            const QString filler = mountPoint + "/filler";
            const int fd =
                ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const std::string block(4096, 'f');
            while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
            }
            ::close(fd);
            QString reason;
            const bool ok = save ? SaveDesign(path, &reason) : Export(path, &reason);
            report += (save ? "save: " : "export: ") +
                      (ok ? std::string("ok") : "failed: " + reason.toStdString()) +
                      (ReadBytes(path) == kOldDesign ? ", old file kept" : ", old file lost") +
                      ", names " + Listing(mountPoint) + "\n";
            QFile::remove(filler);
        }
        ::umount2(point.constData(), MNT_DETACH);
        return report;
    });

    ASSERT_TRUE(outcome.finished) << "hangs";
    if (outcome.output == "skip")
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    EXPECT_EQ(outcome.output,
              "export: failed: the disk is full, old file kept, names filler trough.ini\n"
              "save: failed: the disk is full, old file kept, names filler trough.ini\n");
}

} // namespace
