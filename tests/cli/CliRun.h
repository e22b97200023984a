// Running the command line in the test process, with its output captured.
#pragma once

#include "Cli.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <QString>
#include <QStringList>
#include <QTextStream>

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs RunCommandLine with "vardelo" as the program name before args.
inline CliRun RunCli(const QStringList& args)
{
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = RunCommandLine(QStringList{QStringLiteral("vardelo")} + args, out, err);
    return run;
}

// A folder of its own holding the start design as start.ini.
class StartDesignFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteBytes(start, kStartDesignFile);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    const QString start = path("start.ini");
};
