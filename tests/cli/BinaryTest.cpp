// The built program run as a process without any display.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ProcessRun {
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ProcessRun RunWithoutDisplay(const QStringList& args, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    if (fileSizeLimit != RLIM_INFINITY)
        process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    process.start(QStringLiteral(VARDELO_BINARY), args);
    ProcessRun run;
    // No time limit of our own: ctest's timeout ends a run that hangs.
    run.finished = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// ulimit -f: a write past the limit fails like a full disk instead of
// killing the program with SIGXFSZ; the old file and no temporary stay.
TEST(BinaryTest, AFileSizeLimitIsAFailedWriteNamingTheFile)
{
    QTemporaryDir dir;
    const QString design = dir.filePath("start.ini");
    WriteBytes(design, kStartDesignFile);
    const QString csv = dir.filePath("curve.csv");
    WriteBytes(csv, "old");
    const ProcessRun run = RunWithoutDisplay({"export", design, "--curve-csv", csv}, 4096);
    ASSERT_TRUE(run.finished) << "killed by a signal";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QFile::encodeName(csv))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("the file size limit is exceeded")) << run.err.toStdString();
    EXPECT_EQ(ReadBytes(csv), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"curve.csv", "start.ini"}));
}

TEST(BinaryTest, CommandLineRunsWithoutADisplay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString design = dir.filePath("start.ini");
    WriteBytes(design, kStartDesignFile);
    const QString plot = dir.filePath("plot.jpg");

    const struct {
        QStringList args;
        int status;
        QByteArray out; // a line of stdout
        QByteArray err; // a part of stderr
    } cases[] = {
        {{"--version"}, 0, "vardelo 1.0\n", ""},
        {{"report", design}, 0, "Aperture:           918,00 mm\n", ""},
        {{"report", design, "--json"}, 0, "\"aperture\": 918.00004,", ""},
        {{"export", design, "--plot-jpeg", plot}, 0, "", ""},
        // The fewest sheets: turned, on a grid of one more row.
        {{"export", design, "--template-pdf", dir.filePath("template.pdf"), "--margin", "12,5"},
         0,
         "template.pdf: 4 sheets of A4 landscape. Fewest sheets: 4 instead of 6 centred.\n",
         ""},
        {{"report", dir.filePath("none.ini")}, 1, "", "none.ini: no such design file\n"},
        {{"report"}, 2, "", "Usage: vardelo"},
    };
    for (const auto& c : cases) {
        const std::string name = c.args.join(' ').toStdString();
        const ProcessRun run = RunWithoutDisplay(c.args);
        ASSERT_TRUE(run.finished) << name << ": " << run.err.toStdString();
        EXPECT_EQ(run.status, c.status) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.out)) << name << ": " << run.out.toStdString();
        EXPECT_EQ(run.out.isEmpty(), c.out.isEmpty()) << name;
        // Qt may warn about the environment (XDG_RUNTIME_DIR) on stderr; our
        // own messages start with the program's name.
        EXPECT_TRUE(run.err.contains(c.err)) << name << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.contains("vardelo"), !c.err.isEmpty())
            << name << ": " << run.err.toStdString();
    }
    EXPECT_TRUE(ReadBytes(plot).startsWith("\xff\xd8\xff"));
    EXPECT_EQ(PdfPageCount(dir.filePath("template.pdf")), 5);
}

// Two runs of one export give the same bytes: the PDF writer's objects in a
// fixed order and, with SOURCE_DATE_EPOCH set, its date from there.
TEST(BinaryTest, TwoExportsOfOneDesignGiveTheSameBytes)
{
    QTemporaryDir dir;
    const QString design = dir.filePath("start.ini");
    WriteBytes(design, kStartDesignFile);
    QByteArray first[3];
    // Four runs: the unordered writer alternated between two orders.
    for (int run = 0; run < 4; ++run) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VARDELO_BINARY),
                      {"export", design, "--template-pdf", dir.filePath("t.pdf"),
                       "--build-sheet-pdf", dir.filePath("b.pdf"), "--rib-svg",
                       dir.filePath("r.svg")});
        ASSERT_TRUE(process.waitForFinished(-1));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QByteArray files[3] = {ReadBytes(dir.filePath("t.pdf")),
                                     ReadBytes(dir.filePath("b.pdf")),
                                     ReadBytes(dir.filePath("r.svg"))};
        for (int i = 0; i < 3; ++i) {
            if (run == 0)
                first[i] = files[i];
            else
                EXPECT_EQ(files[i], first[i]) << "file " << i;
        }
    }
    EXPECT_TRUE(first[0].contains("/CreationDate (D:20231114221320Z)"));
    EXPECT_TRUE(first[1].contains("/CreationDate (D:20231114221320Z)"));
}

// Runs the program with arguments as raw bytes (QProcess would encode them
// as UTF-8 and lose what is not); the exit status, or -1, and stderr.
std::pair<int, std::string> RunWithBytes(const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(VARDELO_BINARY)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execv(VARDELO_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// A name that is not UTF-8 is the very bytes the system gave: read, written
// and shown escaped, never replaced by U+FFFD (which would name another file).
TEST(BinaryTest, FileNamesThatAreNotUtf8KeepTheirBytes)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    const std::string design = folder + "caf\xe9.ini"; // Latin-1
    const std::string csv = folder + "\xff.csv";
    const std::string replaced = folder + "\xef\xbf\xbd.csv"; // U+FFFD in UTF-8
    {
        const int fd = ::open(design.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, kStartDesignFile.constData(), size_t(kStartDesignFile.size())),
                  kStartDesignFile.size());
        ::close(fd);
        const int other = ::open(replaced.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::write(other, "unrelated", 9), 9);
        ::close(other);
    }
    const auto [status, err] = RunWithBytes({"export", design, "--beams-csv", csv});
    EXPECT_EQ(status, 0) << err;
    struct stat st {};
    EXPECT_EQ(::stat(csv.c_str(), &st), 0) << "the CSV under its own name";
    EXPECT_GT(st.st_size, 0);
    char kept[16] = {};
    const int other = ::open(replaced.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::read(other, kept, sizeof kept), 9);
    ::close(other);
    EXPECT_STREQ(kept, "unrelated");

    // Shown escaped in a message, the bytes never raw on the terminal.
    const auto [missingStatus, missingErr] = RunWithBytes({"report", folder + "n\xe4me.ini"});
    EXPECT_EQ(missingStatus, 1);
    EXPECT_NE(missingErr.find("n\\xe4me.ini: no such design file"), std::string::npos)
        << missingErr;
    EXPECT_EQ(missingErr.find('\xe4'), std::string::npos) << missingErr;

    // QTemporaryDir cannot see these names to remove them.
    for (const std::string& name : {design, csv, replaced})
        ::unlink(name.c_str());
}

// An option's number is read to double precision and then held against its
// range: "1e-400" is a number next to 0 (in the range of a margin or a
// scale, below that of a tube or a roll), "1e400" is beyond every range. The
// message names the option and the value as typed.
TEST(BinaryTest, OptionNumbersBeyondADoubleMeetTheirRange)
{
    QTemporaryDir dir;
    const QString design = dir.filePath("start.ini");
    WriteBytes(design, kStartDesignFile);
    const QString pdf = dir.filePath("t.pdf");
    const QStringList exportPdf{"export", design, "--template-pdf", pdf};
    const QStringList optics{"optics", design, "--rays", "1000"};
    const struct {
        QStringList args;
        int status;
        const char* err; // a part of stderr; empty for a run without a message
    } cases[] = {
        {exportPdf + QStringList{"--scale-x", "1e-400", "--scale-y", "-1e-400"}, 0, ""},
        {exportPdf + QStringList{"--margin", "1e-400", "--overlap", "-1e-400"}, 0, ""},
        {exportPdf + QStringList{"--scale-x", "0", "--scale-y", "2,5", "--margin", "0"}, 0, ""},
        {exportPdf + QStringList{"--scale-x", "1e400"}, 2,
         "export: --scale-x '1e400' is not a percentage from -5 to 5\n"},
        {exportPdf + QStringList{"--scale-y", "-1e400"}, 2,
         "export: --scale-y '-1e400' is not a percentage from -5 to 5\n"},
        {exportPdf + QStringList{"--margin", "1e400"}, 2,
         "export: --margin '1e400' is not a length from 0 to 50 mm\n"},
        {exportPdf + QStringList{"--overlap", "-0,001"}, 2,
         "export: --overlap '-0,001' is not a length from 0 to 50 mm\n"},
        {exportPdf + QStringList{"--paper", "roll", "--roll-width", "1e-400"}, 2,
         "export: --roll-width '1e-400' is not a width from 150 to 5000 mm\n"},
        {exportPdf + QStringList{"--paper", "roll", "--roll-width", "1e400"}, 2,
         "export: --roll-width '1e400' is not a width from 150 to 5000 mm\n"},
        {optics + QStringList{"--tube", "1e-400"}, 2,
         "optics: --tube '1e-400' is not a diameter above 0 mm\n"},
        {optics + QStringList{"--tube", "-1e-400"}, 2,
         "optics: --tube '-1e-400' is not a diameter above 0 mm\n"},
        {optics + QStringList{"--tube", "1e400"}, 2,
         "optics: --tube '1e400' is not a diameter above 0 mm\n"},
        {optics + QStringList{"--tube", "0"}, 2,
         "optics: --tube '0' is not a diameter above 0 mm\n"},
        {optics + QStringList{"--target", "1e-400"}, 2,
         "optics: --target '1e-400' is not a percentage above 0 and below 100\n"},
        {optics + QStringList{"--target", "1e400"}, 2,
         "optics: --target '1e400' is not a percentage above 0 and below 100\n"},
        {QStringList{"optics", design, "--rays", "1e400"}, 2,
         "optics: --rays '1e400' is not a whole number from 1 to 2147483648\n"},
        {optics + QStringList{"--tube", "7,5e0", "--target", "9e1"}, 0, ""},
    };
    for (const auto& c : cases) {
        const std::string name = c.args.mid(2).join(' ').toStdString();
        QFile::remove(pdf);
        const ProcessRun run = RunWithoutDisplay(c.args);
        ASSERT_TRUE(run.finished) << name;
        EXPECT_EQ(run.status, c.status) << name << ": " << run.err.toStdString();
        const QByteArray err(c.err);
        EXPECT_EQ(run.err.contains("vardelo"), !err.isEmpty())
            << name << ": " << run.err.toStdString();
        if (err.isEmpty())
            continue;
        EXPECT_TRUE(run.err.contains(err)) << name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Usage: vardelo")) << name;
        EXPECT_FALSE(QFile::exists(pdf)) << name << ": refused before anything is written";
    }
}

// The ray trace runs on every core, yet separate runs of the program give
// the same bytes.
TEST(BinaryTest, OpticsGiveTheSameNumbersOnEveryRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString design = dir.filePath("start.ini");
    WriteBytes(design, kStartDesignFile);
    const ProcessRun first = RunWithoutDisplay({"optics", design, "--json"});
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("\"adviceText\": \"Beams every 91,8 mm: "))
        << first.out.toStdString();
    const ProcessRun second = RunWithoutDisplay({"optics", design, "--json"});
    EXPECT_EQ(second.out, first.out);
}

} // namespace
