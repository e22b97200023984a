// Cold start to first paint: the program's window against a bare QMainWindow
// of the same build, each a fresh process started several times in turn.
// Prints the medians and the ratio; also against a bare window that shows
// one label, which pays the font set-up every window with text pays.
#include "ChildRun.h"
#include "Cli.h"
#include "MainWindow.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace {

// Ends the process as soon as the window's first paint has been delivered:
// tearing down is not part of a start.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

enum class Start { Program, Bare, BareWithText };

int runChild(int argc, char** argv, Start start)
{
    QApplication app(argc, argv);
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    if (start == Start::Program) {
        // As app/main.cpp starts the window.
        QApplication::setApplicationName(QStringLiteral("Vardelo"));
        QApplication::setApplicationVersion(ProgramVersion());
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.orvenhal.Vardelo"));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.orvenhal.Vardelo")));
        MainWindow window;
        window.show();
        return app.exec();
    }
    QMainWindow bare;
    bare.resize(790, 420);
    // The same with one line of text: what loading any font costs.
    if (start == Start::BareWithText)
        bare.setCentralWidget(new QLabel(QStringLiteral("Vardelo")));
    bare.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--child-window") == 0)
        return runChild(argc, argv, Start::Program);
    if (argc > 1 && std::strcmp(argv[1], "--child-bare") == 0)
        return runChild(argc, argv, Start::Bare);
    if (argc > 1 && std::strcmp(argv[1], "--child-text") == 0)
        return runChild(argc, argv, Start::BareWithText);

    constexpr int kRuns = 9;
    // Alternate the two, so that a busy moment of the machine falls on both.
    std::vector<double> window[2], bare[2], text[2];
    for (int i = 0; i < kRuns; ++i) {
        const ChildMeasure w = RunChild({"--child-window"});
        const ChildMeasure b = RunChild({"--child-bare"});
        const ChildMeasure t = RunChild({"--child-text"});
        if (!w.ok || !b.ok || !t.ok) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        window[0].push_back(w.wallSeconds);
        window[1].push_back(w.cpuSeconds);
        bare[0].push_back(b.wallSeconds);
        bare[1].push_back(b.cpuSeconds);
        text[0].push_back(t.wallSeconds);
        text[1].push_back(t.cpuSeconds);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const char* what[2] = {"wall", "CPU"};
    for (int k = 0; k < 2; ++k) {
        const double w = median(window[k]), b = median(bare[k]), t = median(text[k]);
        std::printf(
            "start to first paint, %s: window / bare QMainWindow = %.2f (%.1f ms / %.1f ms, "
            "median of %d)\n",
            what[k], w / b, w * 1e3, b * 1e3, kRuns);
        std::printf("start to first paint, %s: window / bare QMainWindow with one label = %.2f "
                    "(%.1f ms / %.1f ms)\n",
                    what[k], w / t, w * 1e3, t * 1e3);
    }
    return 0;
}
