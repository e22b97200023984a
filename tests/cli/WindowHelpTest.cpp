// The window's help tells of the whole command line: every command and every
// option that `vardelo --help` lists, so that a new one is not forgotten.
#include "CliRun.h"
#include "HelpDialog.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextDocument>

namespace {

TEST(WindowHelp, NamesEveryCommandAndOptionOfTheCommandLine)
{
    QTextDocument document;
    document.setHtml(HelpDialog::helpHtml());
    const QString help = document.toPlainText();
    ASSERT_FALSE(help.isEmpty());

    const QString usage = RunCli({"--help"}).out;
    // The commands: the words at the start of the lines under "Commands:".
    const qsizetype from = usage.indexOf("Commands:\n");
    const qsizetype to = usage.indexOf("\n\n", from);
    ASSERT_GT(from, 0);
    QStringList commands;
    static const QRegularExpression command(QStringLiteral("^  ([a-z]+) "),
                                            QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(usage.mid(from, to - from)); it.hasNext();)
        commands << it.next().captured(1);
    EXPECT_EQ(commands, QStringList({"report", "optics", "export"}));
    for (const QString& name : commands)
        EXPECT_TRUE(help.contains("vardelo " + name)) << name.toStdString();

    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*[a-z]"));
    QStringList options;
    for (auto it = option.globalMatch(usage); it.hasNext();) {
        const QString name = it.next().captured(0);
        if (!options.contains(name))
            options << name;
    }
    EXPECT_GE(options.size(), 25);
    for (const QString& name : options)
        EXPECT_TRUE(help.contains(name)) << "the help does not name " << name.toStdString();
}

} // namespace
