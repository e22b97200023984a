// The built program run as a process without any display.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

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
        {{"export", design, "--template-pdf", dir.filePath("template.pdf"), "--margin", "12,5"},
         0,
         "",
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
    EXPECT_EQ(PdfPageCount(dir.filePath("template.pdf")), 7);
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
