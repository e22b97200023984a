// Vardelo: designs parabolic troughs bent from a flat reflector sheet.
#include "Cli.h"
#include "MainWindow.h"
#include "ProgramIcon.h"
#include "SystemPath.h"

#include <QApplication>
#include <QHashSeed>
#include <QIcon>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <exception>

namespace {

void showError(const QString& message)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vardelo"), message, QMessageBox::Ok);
    box.exec();
}

template <typename Application> int runCommandLine(char* program, const QStringList& args)
{
    // Qt reads options such as -platform from the arguments it is given; the
    // command line's arguments are ours alone.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    Application app(qtArgc, qtArgv);
    Application::setApplicationName(QStringLiteral("Vardelo"));
    Application::setApplicationVersion(ProgramVersion());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCommandLine(args, out, err);
}

int runWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardelo"));
    QApplication::setApplicationVersion(ProgramVersion());
    // Lets docks and task bars match the window to the installed menu entry
    // and show its icon.
    QGuiApplication::setDesktopFileName(QLatin1String(kProgramIconName));
    QApplication::setWindowIcon(ProgramIcon());
    // The design's name as the system gave it: QApplication::arguments()
    // decodes it lossily. The constructor took its own options out of argv.
    const QString design = argc > 1 ? PathFromSystem(argv[1]) : QString();
    try {
        MainWindow window;
        window.show();
        // Once the event loop runs, so that the plot is drawn at the plot
        // area's size and any message about the file appears over the window.
        if (argc > 1)
            QTimer::singleShot(0, &window, [&window, design] { window.openDesignFile(design); });
        app.exec();
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QString());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The PDF writer lays out its objects in hash order: a fixed seed makes
    // the same export give the same bytes in every run. Our hashes hold
    // nothing an attacker could choose to collide in bulk.
    QHashSeed::setDeterministicGlobalSeed();
    // A file size limit (ulimit -f) is a failed write like a full disk: the
    // save says so and keeps the old file, instead of the process dying.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << PathFromSystem(argv[i]);
    switch (LaunchKindOf(args)) {
    case LaunchKind::Window:
        break;
    case LaunchKind::CommandLine:
        return runCommandLine<QCoreApplication>(argv[0], args);
    case LaunchKind::CommandLineDrawing:
        // Drawing needs fonts, not a screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return runCommandLine<QGuiApplication>(argv[0], args);
    }
    return runWindow(argc, argv);
}
