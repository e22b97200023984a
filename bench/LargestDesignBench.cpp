// OK and the CSV export on the largest design (1,024 chunks, 1,024,000 curve
// rows), each against a floor measured in the same run, with the ratios; and
// the first OK of a fresh window (a fresh process) against its repeated OKs.
#include "DesignCalc.h"
#include "DesignFile.h"
#include "MainWindow.h"
#include "ResultTableModel.h"
#include "TableCsv.h"

#include "ChildRun.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const DesignInput kLargest{2046.0, QStringLiteral("1000000"), QStringLiteral("0"), Unit::Metres};

const DesignResult& largest()
{
    static const DesignResult result = CalculateDesign(kLargest);
    return result;
}

bool largestIsDone(benchmark::State& state)
{
    if (largest().status != DesignResult::Status::Done || largest().chunkCount != kMaxChunks) {
        state.SkipWithError("the largest design does not need 1024 chunks");
        return false;
    }
    return true;
}

void BM_Design(benchmark::State& state)
{
    if (!largestIsDone(state))
        return;
    for (auto _ : state) {
        DesignResult r = CalculateDesign(kLargest);
        benchmark::DoNotOptimize(r.curveRows.data());
    }
}

// OK in the window, end to end: the calculation, the rows into the table
// models, the build numbers and the plot drawn; opening the design file
// (a few hundred bytes) starts it as OK does. Argument 1: the same sheet
// with a beam every 2,1 mm, about a million beams.
void BM_OkInWindow(benchmark::State& state)
{
    if (!largestIsDone(state))
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largest.ini"));
    DesignFileData data;
    data.unit = kLargest.unit;
    data.sheetWidthText = QStringLiteral("2046");
    data.focalHeightText = kLargest.focalHeightText;
    data.beamSpacingText = state.range(0) ? QStringLiteral("0,0021") : kLargest.beamSpacingText;
    if (!WriteDesignFile(path, data)) {
        state.SkipWithError("cannot write the design file");
        return;
    }
    MainWindow window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        if (!window.openDesignFile(path) ||
            window.curveTableModel->rows().size() != largest().curveRows.size()) {
            state.SkipWithError("the window did not compute the largest design");
            return;
        }
    }
}

// The floor for OK: the same samples, each with its y and a float arctangent
// of its slope, in the plainest float loop.
void BM_DesignFloor(benchmark::State& state)
{
    if (!largestIsDone(state))
        return;
    const float a = largest().coefficient;
    const size_t n = largest().curveRows.size();
    std::vector<TableRow> rows(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            const float x = float(i) * kSampleStep;
            const float y = a * x * x;
            const float next = a * (x + kSampleStep) * (x + kSampleStep);
            rows[i] = {x, y, std::atan((next - y) / kSampleStep) * 57.29578f};
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}

// The angles of every curve row, the long-double way each time and the way
// OK takes them, to show what the double arctangent saves.
void runAngles(benchmark::State& state, float (*angle)(double, double))
{
    if (!largestIsDone(state))
        return;
    const float a = largest().coefficient;
    for (auto _ : state) {
        float sum = 0;
        for (const TableRow& row : largest().curveRows) {
            const float x = row.x;
            const float next = static_cast<float>(static_cast<long double>(x) + 0.001);
            const double dy = static_cast<double>((a * static_cast<long double>(next)) * next -
                                                  (a * static_cast<long double>(x)) * x);
            sum += angle(dy, static_cast<double>(static_cast<long double>(next) - x));
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_AnglesLongDouble(benchmark::State& state)
{
    runAngles(state, AngleOfSlopeReference);
}
void BM_Angles(benchmark::State& state)
{
    runAngles(state, AngleOfSlope);
}

void BM_Csv(benchmark::State& state)
{
    if (!largestIsDone(state))
        return;
    const Unit unit = UnitOfNumber(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes = TableCsv(largest().curveRows, unit);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The floor for the export: every cell formatted with std::to_chars into one
// buffer, with no comma and no line ends.
void BM_CsvFloor(benchmark::State& state)
{
    if (!largestIsDone(state))
        return;
    const Unit unit = UnitOfNumber(static_cast<int>(state.range(0)));
    const int decimals = unit == Unit::Metres ? 3 : 1;
    const double scale = unit == Unit::Metres ? 1.0 : 1000.0;
    const std::vector<TableRow>& rows = largest().curveRows;
    std::string out(rows.size() * 64, '\0');
    for (auto _ : state) {
        char* p = out.data();
        char* const end = p + out.size();
        for (const TableRow& row : rows) {
            p = std::to_chars(p, end, row.x * scale, std::chars_format::fixed, decimals).ptr;
            p = std::to_chars(p, end, row.y * scale, std::chars_format::fixed, decimals).ptr;
            p = std::to_chars(p, end, double(row.angle), std::chars_format::fixed, 1).ptr;
        }
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
}

// The export as the window and `vardelo export --curve-csv` write it: the
// rows formatted and streamed into the file, synced and renamed into place.
void BM_CsvFile(benchmark::State& state)
{
    if (!largestIsDone(state))
        return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.csv"));
    for (auto _ : state)
        if (!WriteTableCsv(path, largest().curveRows, UnitOfNumber(int(state.range(0))))) {
            state.SkipWithError("the export failed");
            return;
        }
}

// Its floor: the plain formatting loop of BM_CsvFloor with the comma and the
// line ends, written to a file with stdio, then synced.
void BM_CsvFileFloor(benchmark::State& state)
{
    if (!largestIsDone(state))
        return;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("floor.csv")).toStdString();
    const Unit unit = UnitOfNumber(static_cast<int>(state.range(0)));
    const int decimals = unit == Unit::Metres ? 3 : 1;
    const double scale = unit == Unit::Metres ? 1.0 : 1000.0;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot open the file");
            return;
        }
        char line[256];
        for (const TableRow& row : largest().curveRows) {
            char* p = line;
            char* const end = line + sizeof line;
            p = std::to_chars(p, end, row.x * scale, std::chars_format::fixed, decimals).ptr;
            *p++ = ';';
            p = std::to_chars(p, end, row.y * scale, std::chars_format::fixed, decimals).ptr;
            *p++ = ';';
            p = std::to_chars(p, end, double(row.angle), std::chars_format::fixed, 1).ptr;
            *p++ = '\r';
            *p++ = '\n';
            std::fwrite(line, 1, size_t(p - line), file);
        }
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
    }
}

// CPU time of this thread, the one the window computes on, seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

bool writeLargestDesign(const QString& path)
{
    DesignFileData data;
    data.unit = kLargest.unit;
    data.sheetWidthText = QStringLiteral("2046");
    data.focalHeightText = kLargest.focalHeightText;
    data.beamSpacingText = kLargest.beamSpacingText;
    return WriteDesignFile(path, data);
}

// A fresh process, as a user starts the program: the window shown, then OK
// on the design (opening it) once, then kRepeats times more. Writes the
// first OK's CPU time and the repeated ones' median, milliseconds, to out.
int runFirstOkChild(const QString& design, const char* out)
{
    constexpr int kRepeats = 5;
    MainWindow window;
    window.show();
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i <= kRepeats; ++i) {
        const double start = threadCpuSeconds();
        if (!window.openDesignFile(design))
            return 1;
        times.push_back((threadCpuSeconds() - start) * 1e3);
    }
    const double first = times.front();
    times.erase(times.begin());
    std::ofstream(out) << first << ' ' << medianOf(times) << '\n';
    return 0;
}

// The first OK of fresh windows against their repeated OKs, median of
// several fresh processes.
void printFirstOkRatio()
{
    constexpr int kRuns = 5;
    QTemporaryDir dir;
    const QString design = dir.filePath(QStringLiteral("largest.ini"));
    const std::string out = dir.filePath(QStringLiteral("times.txt")).toStdString();
    if (!writeLargestDesign(design))
        return;
    std::vector<double> first, repeated;
    for (int i = 0; i < kRuns; ++i) {
        if (!RunChild({"--child-first-ok", design.toStdString(), out}).ok) {
            std::fprintf(stderr, "a fresh window's OK failed\n");
            return;
        }
        double f = 0, r = 0;
        std::ifstream(out) >> f >> r;
        first.push_back(f);
        repeated.push_back(r);
    }
    const double f = medianOf(first), r = medianOf(repeated);
    std::printf("first OK / repeated OK = %.2f (CPU %.1f ms / %.1f ms, median of %d fresh "
                "windows)\n",
                f / r, f, r, kRuns);
}

BENCHMARK(BM_OkInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Design)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnglesLongDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Angles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvFloor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvFileFloor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// CPU time: the machine may be shared, so wall time says less.
void printRatio(const RatioReporter& reporter, const std::string& name, const std::string& floor)
{
    const auto measured = reporter.cpu.find(name);
    const auto base = reporter.cpu.find(floor);
    if (measured != reporter.cpu.end() && base != reporter.cpu.end())
        std::printf("%s / %s = %.2f (CPU %.1f ms / %.1f ms)\n", name.c_str(), floor.c_str(),
                    measured->second / base->second, measured->second * 1e3, base->second * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No allocator options: OK is measured with the allocator as the
    // program runs it. (Thresholds that keep glibc from mapping the large
    // arrays afresh made OK look twice as fast as it is.)
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--child-first-ok") == 0)
        return runFirstOkChild(QString::fromLocal8Bit(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Runs with an argument are named with it.
    printRatio(reporter, "BM_OkInWindow/0", "BM_DesignFloor");
    printRatio(reporter, "BM_OkInWindow/1", "BM_DesignFloor");
    // Each filter runs the fresh windows too, unless it names other runs only.
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "." || filter == "all" ||
        filter.find("Ok") != std::string::npos)
        printFirstOkRatio();
    printRatio(reporter, "BM_Design", "BM_DesignFloor");
    printRatio(reporter, "BM_AnglesLongDouble", "BM_Angles");
    printRatio(reporter, "BM_Csv/1", "BM_CsvFloor/1");
    printRatio(reporter, "BM_Csv/0", "BM_CsvFloor/0");
    printRatio(reporter, "BM_CsvFile/1", "BM_CsvFileFloor/1");
    printRatio(reporter, "BM_CsvFile/0", "BM_CsvFileFloor/0");
    return 0;
}
