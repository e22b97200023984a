// The design of about a million beams (metres, sheet 2046 m, a beam every
// 1,03 mm, focal height 1 000 000 m): `vardelo report` and `report --json`
// as fresh processes (time and peak memory against the goals of 3 s and
// 300 MB), and the rib's DXF and SVG against a floor measured in the same
// run: the same bytes written to a file of the same folder with a plain loop
// of write() and an fsync, as the exports end with one.
#include "Cli.h"
#include "DesignFile.h"
#include "DesignValues.h"
#include "RibDxf.h"
#include "RibOutline.h"
#include "RibSvg.h"
#include "WorkshopData.h"

#include "ChildRun.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString designPath()
{
    return scratch().filePath(QStringLiteral("million.ini"));
}

bool writeDesign()
{
    DesignFileData data;
    data.unit = Unit::Metres;
    data.sheetWidthText = QStringLiteral("2046");
    data.beamSpacingText = QStringLiteral("0,00103");
    data.focalHeightText = QStringLiteral("1000000");
    return WriteDesignFile(designPath(), data);
}

// The rib of the design, with every beam's tick, made once.
const RibOutline& rib()
{
    static const RibOutline outline = [] {
        RibOutline r;
        const DesignFileRead read = ReadDesignFile(designPath());
        const DesignResult result = CalculateDesign(DesignInputOf(read));
        const WorkshopInput input = WorkshopInputOf(result, read.build, read.data.unit);
        MakeRibOutline(input, &r);
        return r;
    }();
    return outline;
}

// The floor: bytes already made, written with a plain loop and synced.
bool writePlainly(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at,
                                  size_t(std::min<qsizetype>(bytes.size() - at, 1 << 16)));
        ok = n > 0;
        at += n;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

template <typename Write> void exportRun(benchmark::State& state, const char* name, Write write)
{
    if (rib().beamTicks.size() < 1900000) {
        state.SkipWithError("the design does not have about a million beams");
        return;
    }
    const QString path = scratch().filePath(QString::fromLatin1(name));
    for (auto _ : state)
        if (!write(path)) {
            state.SkipWithError("the export failed");
            return;
        }
    state.counters["MiB"] = double(QFileInfo(path).size()) / (1 << 20);
}

template <typename Write> void floorRun(benchmark::State& state, const char* name, Write write)
{
    const QString made = scratch().filePath(QString::fromLatin1(name) + QStringLiteral(".made"));
    if (!write(made)) {
        state.SkipWithError("the export failed");
        return;
    }
    QFile file(made);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const QString path = scratch().filePath(QString::fromLatin1(name) + QStringLiteral(".floor"));
    for (auto _ : state)
        if (!writePlainly(path, bytes)) {
            state.SkipWithError("the plain write failed");
            return;
        }
}

bool dxf(const QString& path)
{
    return WriteRibDxf(rib(), path);
}

bool svg(const QString& path)
{
    return WriteRibSvg(rib(), path);
}

void BM_RibDxf(benchmark::State& state)
{
    exportRun(state, "rib.dxf", dxf);
}
void BM_RibDxfFloor(benchmark::State& state)
{
    floorRun(state, "rib.dxf", dxf);
}
void BM_RibSvg(benchmark::State& state)
{
    exportRun(state, "rib.svg", svg);
}
void BM_RibSvgFloor(benchmark::State& state)
{
    floorRun(state, "rib.svg", svg);
}

BENCHMARK(BM_RibDxf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RibDxfFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RibSvg)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RibSvgFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

// Wall time: the floor and the export both wait for the disk.
void printRatio(const RatioReporter& reporter, const std::string& name, const std::string& floor)
{
    const auto measured = reporter.wall.find(name);
    const auto base = reporter.wall.find(floor);
    if (measured != reporter.wall.end() && base != reporter.wall.end())
        std::printf("%s / %s = %.2f (%.0f ms / %.0f ms; goal: at most 3)\n", name.c_str(),
                    floor.c_str(), measured->second / base->second, measured->second * 1e3,
                    base->second * 1e3);
}

// A child: the command line as the program runs it, its output thrown away.
int runChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args{QStringLiteral("vardelo")};
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunCommandLine(args, out, err);
}

void measureCommand(const char* what, const std::vector<std::string>& args)
{
    std::vector<std::string> child{"--child"};
    child.insert(child.end(), args.begin(), args.end());
    const ChildMeasure m = MedianOfRuns(child, 3);
    if (!m.ok) {
        std::printf("%s: failed\n", what);
        return;
    }
    std::printf("%s: %.2f s wall, %.2f s CPU, peak %.0f MiB (goal: at most 3 s and 300 MB)\n", what,
                m.wallSeconds, m.cpuSeconds, m.peakMiB);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    if (!writeDesign()) {
        std::fprintf(stderr, "cannot write the design file\n");
        return 1;
    }
    // --exports-only: the exports' ratios alone, without the commands' runs.
    bool commands = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--exports-only") == 0) {
            commands = false;
            std::copy(argv + i + 1, argv + argc, argv + i);
            argv[--argc] = nullptr;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string design = designPath().toStdString();
    if (commands) {
        measureCommand("report", {"report", design});
        measureCommand("report --json", {"report", design, "--json"});
        const std::string dxfPath = scratch().filePath(QStringLiteral("child.dxf")).toStdString();
        measureCommand("export --rib-dxf", {"export", design, "--rib-dxf", dxfPath});
        const std::string svgPath = scratch().filePath(QStringLiteral("child.svg")).toStdString();
        measureCommand("export --rib-svg", {"export", design, "--rib-svg", svgPath});
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatio(reporter, "BM_RibDxf/iterations:2", "BM_RibDxfFloor/iterations:2");
    printRatio(reporter, "BM_RibSvg/iterations:2", "BM_RibSvgFloor/iterations:2");
    return 0;
}
