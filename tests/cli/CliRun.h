// Running the command line in the test process, with its output captured.
#pragma once

#include "Cli.h"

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
