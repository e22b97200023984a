/*
 * Tests the functions that write a file atomically: whole buffers, streamed pieces, refused
 * writes, producers that throw, saves killed mid-way, two processes saving one file at once, names
 * at the system's length limit, modes and owners, and links. The harsh cases run in forked
 * children that get a small file size limit or are sent SIGKILL. After each case the target must
 * hold either its old bytes or one complete new version. Listing then shows that the folder holds
 * no temporary file left behind.
 */
#include "AtomicFile.h"
#include "ProfileFile.h"

#include "ChildProcess.h"
#include "ReadOnlyDir.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <utility>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every name in the folder, hidden ones included.
QString Listing(const QString& dir)
{
    // Sorted by name and joined with spaces, so comparing with a fixed string catches any extra
    // entry, dot-named temporaries included.
    return QDir(dir)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name)
        .join(' ');
}

// lstat describes a link itself rather than its target, which the link test relies on; a failed
// call is a non-fatal expectation and returns a zeroed struct.
struct stat StatOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

TEST(AtomicFile, CreatesAndReplacesContentEntirely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    // 5000 bytes followed by "short": the replacement must not keep the old file's tail.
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
    // Once the folder is read-only the second write must fail, give a reason and leave "old" in
    // place.
    ASSERT_TRUE(dir.makeReadOnly());
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
}

TEST(AtomicFile, MissingDirectoryFails)
{
    QTemporaryDir dir;
    // Folders on the way to the file are not created, so the write fails.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("no/such/dir/x.txt"), "x"));
}

TEST(AtomicFile, StreamedContentArrivesWholeInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.csv");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    QByteArray expected;
    ASSERT_TRUE(WriteStreamAtomically(path, [&](const AtomicWrite& write) {
        // Piece i is its number followed by i * 37 % 5000 copies of one letter; for example i = 1
        // gives "1" and 37 'b's, so sizes vary from a few bytes to almost 5000.
        for (int i = 0; i < 300; ++i) {
            const QByteArray piece =
                QByteArray::number(i) + QByteArray(i * 37 % 5000, 'a' + i % 26);
            expected += piece;
            EXPECT_TRUE(write(piece.constData(), piece.size()));
        }
        // A null pointer with length zero must count as a successful write.
        EXPECT_TRUE(write(nullptr, 0));
    }));
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(Listing(dir.path()), "a.csv") << "no temporary file left";
}

// A write that fails part-way (here the file size limit, as a full disk would)
// and a producer that throws both keep the old file and leave no temporary.
TEST(AtomicFile, StreamFailingPartWayKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.csv");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));

    const ChildOutcome limited = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit is 65536 bytes against 64 pieces of 4096 (262144 bytes), so a write fails
        // after about 16 pieces.
        const rlimit limit{1 << 16, 1 << 16};
        // Returning "setrlimit" as the output fails the "failed: " check below.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("setrlimit");
        int callsAfterFailure = 0;
        bool failed = false;
        QString error;
        const bool written = WriteStreamAtomically(
            path,
            [&](const AtomicWrite& write) {
                const QByteArray piece(4096, 'n');
                for (int i = 0; i < 64; ++i) {
                    // The producer keeps calling after the first false result; the count proves
                    // those later calls happened and the write still ended as failed.
                    if (failed)
                        ++callsAfterFailure;
                    if (!write(piece.constData(), piece.size()))
                        failed = true;
                }
            },
            &error);
        return std::string(written ? "written" : "failed: ") + error.toStdString() +
               (callsAfterFailure > 0 ? " (later writes refused)" : "");
    });
    ASSERT_TRUE(limited.finished);
    // The output must begin with "failed: ", so neither "written" nor "setrlimit" passes.
    EXPECT_EQ(limited.output.rfind("failed: ", 0), 0u) << limited.output;
    EXPECT_NE(limited.output.find("later writes refused"), std::string::npos) << limited.output;
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(Listing(dir.path()), "keep.csv");

    // The exception leaves WriteStreamAtomically unchanged, and the old bytes and the listing stay
    // as they were.
    EXPECT_THROW(WriteStreamAtomically(path,
                                       [](const AtomicWrite& write) {
                                           write("partial", 7);
                                           throw std::bad_alloc();
                                       }),
                 std::bad_alloc);
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(Listing(dir.path()), "keep.csv");
}

TEST(AtomicFile, KilledSavesLeaveAWholeFileAndAtMostOneTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trough.ini");
    // Two versions of a design, big enough that a kill often lands inside a save.
    const std::string padding(2 << 20, 'p');
    // The two versions differ in Unit and in length (one padding against two), so any mixture of
    // them matches neither.
    const ProfileDocument a("[General]\r\nUnit=0\r\nPad=" + padding + "\r\n");
    const ProfileDocument b("[General]\r\nUnit=1\r\nPad=" + padding + padding + "\r\n");
    ASSERT_TRUE(SaveProfileDocument(path, a));
    // Prefix of a temporary: a dot, the file name, the suffix and a dash; the check below allows
    // exactly six more characters.
    const QString temporary = "." + QFileInfo(path).fileName() + TemporaryFileSuffix() + "-";

    int roundsLeavingATemporary = 0;
    for (int round = 0; round < 40; ++round) {
        // The pipe tells the parent that the child is running before the pause starts, so the kill
        // cannot land before any save begins.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child writes b, a, b, ... until it is killed; _exit keeps it from running the test
        // process's exit handlers.
        if (pid == 0) {
            ::close(ready[0]);
            const char started = 1;
            if (::write(ready[1], &started, 1) != 1)
                ::_exit(1);
            ::close(ready[1]);
            for (int i = 0;; ++i)
                SaveProfileDocument(path, i % 2 ? a : b);
        }
        ::close(ready[1]);
        char started = 0;
        EXPECT_EQ(::read(ready[0], &started, 1), 1);
        ::close(ready[0]);
        // A different moment in the save cycle each round; nothing is timed.
        ::usleep(static_cast<useconds_t>((round * 1237) % 25000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const QByteArray now = ReadBytes(path);
        // Each round, whatever moment the kill hit, the file is one whole version.
        EXPECT_TRUE(now.toStdString() == a.Bytes() || now.toStdString() == b.Bytes())
            << "round " << round << ": a torn file of " << now.size() << " bytes";
        // The killed save's own temporary at most: each save removes the
        // left-overs of earlier ones.
        const QStringList names = Listing(dir.path()).split(' ');
        // A dot-named temporary sorts before "trough.ini", so a single leftover must come first
        // and have the killed save's pattern.
        if (names.size() == 2 && names[0].startsWith(temporary) &&
            names[0].size() == temporary.size() + 6 && names[1] == "trough.ini")
            ++roundsLeavingATemporary;
        else
            EXPECT_EQ(names.join(' '), "trough.ini") << "round " << round;
    }
    ASSERT_TRUE(SaveProfileDocument(path, a));
    EXPECT_EQ(Listing(dir.path()), "trough.ini") << "the next save removes a leftover";
    // Recorded rather than asserted, because how often a kill lands inside a save depends on
    // timing.
    RecordProperty("roundsLeavingATemporary", roundsLeavingATemporary);
}

// Two processes save one file at once, many times; one of them hits a file
// size limit part-way (as on a nearly full disk). The file is always one
// writer's complete bytes, a writer says it succeeded only when its own
// bytes were published, and no temporary is left.
TEST(AtomicFile, ConcurrentWritersNeverTearTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("beams.csv");
    const QByteArray small(200 * 1024, 's');
    const QByteArray large(3 << 20, 'L');
    // 1 MiB lies between the 200 KiB small content and the 3 MiB large content, so only the large
    // writer hits the limit.
    const rlim_t limit = 1 << 20; // between the two sizes
    ASSERT_TRUE(WriteFileAtomically(path, small));

    // Each child saves its content count times and reports per save: '+'
    // for success, '-' for a failure.
    const auto writer = [&](const QByteArray& content, bool limited, int count) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            if (limited) {
                const rlimit fsize{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &fsize);
            }
            for (int i = 0; i < count; ++i) {
                QString error;
                const bool ok = WriteFileAtomically(path, content, &error);
                const char mark = ok ? '+' : (error.contains("file size limit") ? '-' : '?');
                if (::write(out[1], &mark, 1) != 1)
                    ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(out[1]);
        // The parent closes its write end so that reading the marks reaches end of file when the
        // child exits.
        return std::pair<pid_t, int>(pid, out[0]);
    };
    const auto marks = [](int fd) {
        std::string text;
        char c;
        while (::read(fd, &c, 1) == 1)
            text += c;
        ::close(fd);
        return text;
    };
    // Both children run at the same time; each large save fails, so the file must still be the
    // small content with no temporary left.
    for (int round = 0; round < 15; ++round) {
        const auto first = writer(small, false, 8);
        const auto second = writer(large, true, 8);
        const std::string firstMarks = marks(first.second);
        const std::string secondMarks = marks(second.second);
        int status = 0;
        ::waitpid(first.first, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
        ::waitpid(second.first, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
        EXPECT_EQ(firstMarks, std::string(8, '+')) << "round " << round;
        EXPECT_EQ(secondMarks, std::string(8, '-')) << "round " << round;
        EXPECT_EQ(ReadBytes(path), small) << "round " << round;
        EXPECT_EQ(Listing(dir.path()), "beams.csv") << "round " << round;
    }

    // Two writers that both succeed: the last rename wins, never a mixture.
    const QByteArray other(2 << 20, 'o');
    // Both writers succeed here, so the file ends as either content in full.
    for (int round = 0; round < 10; ++round) {
        const auto first = writer(other, false, 5);
        const auto second = writer(small, false, 5);
        EXPECT_EQ(marks(first.second), std::string(5, '+'));
        EXPECT_EQ(marks(second.second), std::string(5, '+'));
        ::waitpid(first.first, nullptr, 0);
        ::waitpid(second.first, nullptr, 0);
        const QByteArray now = ReadBytes(path);
        EXPECT_TRUE(now == other || now == small) << "a mixture of " << now.size() << " bytes";
        EXPECT_EQ(Listing(dir.path()), "beams.csv");
    }
}

// The temporary's longer name must not make a long file name unwritable.
TEST(AtomicFile, NamesUpToTheSystemsLimitAreWritten)
{
    QTemporaryDir dir;
    // The longest name the folder's file system allows; a temporary built from it would be longer
    // still, yet both writes must succeed.
    const long limit = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    const QString name(int(limit), QLatin1Char('n'));
    const QString path = dir.filePath(name);
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "one", &error)) << error.toStdString();
    ASSERT_TRUE(WriteFileAtomically(path, "two", &error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("two"));
    // Only the long name remains: no temporary was left under another name.
    EXPECT_EQ(Listing(dir.path()), name);
}

TEST(AtomicFile, ReplacedFileKeepsItsModeOwnerAndGroup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trough.ini");
    WriteBytes(path, "old");
    const QByteArray name = QFile::encodeName(path);
    // 0640 differs from the mode a new file gets, so a mode that is kept shows up.
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    // Root saving a user's file must leave it the user's; others cannot
    // give a file away, so there it stays their own.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root can give the file to another owner; the replacement, made by root, must be
        // handed back to that owner.
        ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    }
    const struct stat before = StatOf(path);

    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    const struct stat after = StatOf(path);
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
    // A new inode shows the file was replaced by rename and not rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The mode checks above still ran; only the owner part is marked skipped when not running as
    // root.
    if (!root)
        GTEST_SKIP() << "owner and group of another user need root";
}

TEST(AtomicFile, NewFileGetsTheUsualMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.csv");
    // With umask 022 the expected mode is 0644; the old mask is restored before the ASSERT, which
    // could return early.
    const mode_t mask = ::umask(022);
    const bool ok = WriteFileAtomically(path, "x");
    ::umask(mask);
    ASSERT_TRUE(ok);
    // 07777 drops the file-type bits and keeps permission, setuid, setgid and sticky bits.
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0644u);
}

TEST(AtomicFile, LinkToAFileReplacesTheFileAndStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/trough.ini");
    WriteBytes(real, "old");
    const QString link = dir.filePath("trough.ini");
    // A relative target, resolved from the folder that holds the link.
    ASSERT_EQ(::symlink("real/trough.ini", QFile::encodeName(link).constData()), 0);

    QString error;
    ASSERT_TRUE(WriteFileAtomically(link, "new", &error)) << error.toStdString();
    // The link is still a link to the same file, the real file holds the new bytes, and neither
    // folder has a temporary.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
    EXPECT_EQ(ReadBytes(real), QByteArray("new"));
    EXPECT_EQ(Listing(dir.path()), "real trough.ini");
    EXPECT_EQ(Listing(dir.filePath("real")), "trough.ini");
}

} // namespace
