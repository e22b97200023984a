// Peak memory, each a fresh process measured from outside (ru_maxrss):
// the window after OK on the largest design against the window at start,
// and the curve CSV export of `vardelo export` against the calculation alone.
// Prints the peaks, the differences and the ratios; the export's times too.
#include "ChildRun.h"
#include "Cli.h"
#include "DesignFile.h"
#include "MainWindow.h"
#include "ResultTableModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace {

// The largest design of bench/LargestDesignBench.cpp (1,024 chunks, no
// beams), and the same sheet with about a million beams.
DesignFileData largestDesign(const char* spacing)
{
    // Sheet width and focal height are read in metres because of the unit; only the beam spacing
    // text differs between the two files main writes.
    DesignFileData data;
    data.unit = Unit::Metres;
    data.sheetWidthText = QStringLiteral("2046");
    data.focalHeightText = QStringLiteral("1000000");
    data.beamSpacingText = QString::fromLatin1(spacing);
    return data;
}

// Runs the event loop until done() or the time is up.
template <typename Done> bool waitFor(Done done, int milliseconds = 5000)
{
    // Polls done() between rounds of event processing, each round at most 10 ms, so the time limit
    // is checked at least that often. It returns true as soon as done() holds and false once the
    // limit has passed. With a done() that is always false, it just runs the event loop for that
    // long.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

int childWindow(int argc, char** argv, const char* designFile)
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    // Waits until the platform window is exposed, so the measured peak includes the window as
    // shown. After 5 s it gives up with code 2, which the parent sees as a failed run.
    if (!waitFor([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
        return 2;
    if (designFile && !window.openDesignFile(QString::fromLocal8Bit(designFile)))
        return 3;
    // The largest design fills every chunk, so the curve table must hold kMaxChunks ×
    // kSamplesPerChunk rows. Any other count exits with 4.
    if (designFile && window.curveTableModel->rowCount() != kMaxChunks * kSamplesPerChunk)
        return 4;
    // Let the plot and the tables paint.
    waitFor([] { return false; }, 50);
    // std::_Exit runs no destructors or atexit handlers, so tearing down the window and its tables
    // adds nothing to the child's measured times.
    std::_Exit(0);
}

int childDesign(const char* designFile)
{
    // The calculation with no Qt application or window, the baseline the export is set against. It
    // exits with 5 unless the design is done with all its chunks.
    const DesignFileRead read = ReadDesignFile(QString::fromLocal8Bit(designFile));
    const DesignResult r = CalculateDesign(DesignInputOf(read));
    std::_Exit(r.status == DesignResult::Status::Done && r.chunkCount == kMaxChunks ? 0 : 5);
}

int childExport(char* program, const char* designFile, const char* csv)
{
    // Qt sees only the program name. The export's arguments go to RunCommandLine alone, program
    // name first, as the command line would receive them.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    QTextStream out(stdout), err(stderr);
    const int code = RunCommandLine({QString::fromLocal8Bit(program), QStringLiteral("export"),
                                     QString::fromLocal8Bit(designFile),
                                     QStringLiteral("--curve-csv"), QString::fromLocal8Bit(csv)},
                                    out, err);
    // std::_Exit flushes no streams, so without this any buffered error message would be lost.
    err.flush();
    std::_Exit(code);
}

void printPeak(const char* what, const ChildMeasure& m, const ChildMeasure& peer,
               const char* peerName)
{
    if (!m.ok || !peer.ok) {
        std::printf("%s: failed\n", what);
        return;
    }
    std::printf("%s: peak %.1f MiB, %s %.1f MiB, ratio %.2f, difference %.1f MiB\n", what,
                m.peakMiB, peerName, peer.peakMiB, m.peakMiB / peer.peakMiB,
                m.peakMiB - peer.peakMiB);
}

} // namespace

int main(int argc, char** argv)
{
    // posix_spawn passes environ on to the children, so every child window is offscreen too. A
    // platform already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each child mode builds its own application or none at all, so dispatch happens before the
    // parent creates its QCoreApplication.
    if (argc > 1 && std::strcmp(argv[1], "--child-window") == 0)
        return childWindow(argc, argv, argc > 2 ? argv[2] : nullptr);
    if (argc > 2 && std::strcmp(argv[1], "--child-design") == 0)
        return childDesign(argv[2]);
    if (argc > 3 && std::strcmp(argv[1], "--child-export") == 0)
        return childExport(argv[0], argv[2], argv[3]);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString noBeams = dir.filePath(QStringLiteral("largest.ini"));
    const QString beams = dir.filePath(QStringLiteral("largest-beams.ini"));
    const QString csv = dir.filePath(QStringLiteral("curve.csv"));
    if (!dir.isValid() || !WriteDesignFile(noBeams, largestDesign("0")) ||
        !WriteDesignFile(beams, largestDesign("0,0021"))) {
        std::fprintf(stderr, "cannot write the design files\n");
        return 1;
    }
    const std::string noBeamsPath = noBeams.toStdString(), beamsPath = beams.toStdString(),
                      csvPath = csv.toStdString();
    constexpr int kRuns = 3;

    // The window with no design is the baseline; its peak and CPU are subtracted from those of the
    // runs that open a design.
    const ChildMeasure window = MedianOfRuns({"--child-window"}, kRuns);
    const ChildMeasure largest = MedianOfRuns({"--child-window", noBeamsPath}, kRuns);
    const ChildMeasure withBeams = MedianOfRuns({"--child-window", beamsPath}, kRuns);
    printPeak("window after OK on the largest design", largest, window, "window at start");
    printPeak("window after OK on the largest design with ~1M beams", withBeams, window,
              "window at start");
    // The first OK of a fresh process, with every page it touches new.
    if (window.ok && largest.ok && withBeams.ok)
        std::printf("first OK in a fresh window, CPU beyond the window's start: largest design "
                    "%.0f ms, with ~1M beams %.0f ms\n",
                    (largest.cpuSeconds - window.cpuSeconds) * 1e3,
                    (withBeams.cpuSeconds - window.cpuSeconds) * 1e3);

    const ChildMeasure design = MedianOfRuns({"--child-design", noBeamsPath}, kRuns);
    const ChildMeasure exported = MedianOfRuns({"--child-export", noBeamsPath, csvPath}, kRuns);
    printPeak("vardelo export --curve-csv, largest design", exported, design, "calculation alone");
    // The export's share is the difference of two medians. If the export's median CPU is 900 ms
    // and the calculation's 600 ms, it prints 300 ms.
    if (exported.ok && design.ok)
        std::printf("vardelo export --curve-csv, largest design: CPU %.0f ms (calculation alone "
                    "%.0f ms), wall %.0f ms (%.0f ms); the export's own share CPU %.0f ms, "
                    "wall %.0f ms\n",
                    exported.cpuSeconds * 1e3, design.cpuSeconds * 1e3, exported.wallSeconds * 1e3,
                    design.wallSeconds * 1e3, (exported.cpuSeconds - design.cpuSeconds) * 1e3,
                    (exported.wallSeconds - design.wallSeconds) * 1e3);
    return 0;
}
