// The ray trace's speed against a floor measured in the same run: a plain
// loop that reflects rays coming straight down off the ideal parabola and
// tests them against the tube, with no sun shape, no shadow, no optical error
// and nothing kept. Prints rays per second per core of each and the ratios
// (the traced designs on each instruction path the trace has: the widest the
// processor has, AVX2 and the baseline), and the time of the start design's
// intercept to the full precision on every core.
//
// The start design is W 1000 mm, f 300 mm, beams every 91,8 mm, the tube the
// default diameter. Its bent sheet (solved as the window solves it) is the
// traced design; a stand-in is traced beside it, as before the sheet was
// modelled: the parabola through the beams and the edge, whose outer span
// bows off it by up to 0,14 mm and meets it again at the edge 10 mrad
// steeper, and whose inner spans ripple by 2 mrad, all with a continuous
// tangent.
#include "Parabola.h"
#include "RatioReporter.h"
#include "RayTrace.h"
#include "SheetAnalysis.h"
#include "StartDesign.h"
#include "WorkshopData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kF = 0.3;
constexpr long long kRays = 1 << 20;

double edgeX()
{
    // Where the parabola's arc length is half the sheet width of 1 m.
    return static_cast<double>(Parabola(kF).xAtArcLength(0.5L));
}

double tubeDiameter()
{
    const double e = edgeX();
    const double rim = kF + e * e / (4.0 * kF);
    return DefaultTubeDiameter(2.0 * rim * std::sin(kSunHalfAngleMrad * 1e-3));
}

const SheetProfile& standIn()
{
    static const SheetProfile profile = [] {
        const double edge = edgeX();
        const std::vector<double> pins{0, 0.0917, 0.1834, 0.2752, 0.3669, edge};
        constexpr int kPoints = 2001;
        SheetProfile p;
        long double y = 0, s = 0;
        double previousAngle = 0;
        double previousX = 0;
        for (int i = 0; i < kPoints; ++i) {
            const double x = edge * i / (kPoints - 1);
            size_t span = 1;
            while (span + 1 < pins.size() && pins[span] < x)
                ++span;
            const double a = pins[span - 1], b = pins[span], t = (x - a) / (b - a);
            double angle = std::atan(x / (2 * kF));
            if (span + 1 == pins.size())
                // No net turn, so the span ends on the parabola; none at the
                // beam, where the sheet's tangent runs on.
                angle += 20e-3 * t * (t * t - 0.5);
            else
                angle += 2e-3 * std::sin(2 * std::numbers::pi * t);
            if (i > 0) {
                const double dx = x - previousX;
                y += 0.5L * dx * (std::tan(previousAngle) + std::tan(angle));
                s += 0.5L * dx * (1 / std::cos(previousAngle) + 1 / std::cos(angle));
            }
            p.half.push_back({s, x, y, angle});
            previousAngle = angle;
            previousX = x;
        }
        return p;
    }();
    return profile;
}

// The start design's bent sheet, as the window traces it.
const SheetProfile& bentSheet()
{
    static const SheetProfile profile = [] {
        const DesignResult start = StartDesign();
        SheetAnalysis sheet = AnalyseBentSheet(start);
        if (!sheet.solved()) {
            std::fprintf(stderr, "the start design's sheet: %s\n", qPrintable(sheet.sheet.message));
            std::exit(1);
        }
        return sheet.sheet.profile;
    }();
    return profile;
}

RayTraceOptions fixedOptions(int threads, RayTracePath path = RayTracePath::Automatic)
{
    RayTraceOptions o;
    o.tubeDiameter = tubeDiameter();
    o.fixedRays = kRays;
    o.threads = threads;
    o.path = path;
    return o;
}

inline std::uint64_t mix64(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void BM_Floor(benchmark::State& state)
{
    const double xe = edgeX(), inv4f = 0.25 / kF, radius = 0.5 * tubeDiameter();
    for (auto _ : state) {
        long long caught = 0;
        for (long long i = 0; i < kRays; ++i) {
            const std::uint64_t bits =
                mix64(0x1234567ULL + std::uint64_t(i + 1) * 0x9e3779b97f4a7c15ULL);
            const double x = xe * (2.0 * (static_cast<double>(bits >> 11) * 0x1p-53) - 1.0);
            const double y = x * x * inv4f;
            const double slope = 2.0 * x * inv4f;
            const double norm = 1.0 / std::sqrt(1.0 + slope * slope);
            const double nx = -slope * norm, ny = norm;
            // The ray (0, -1) reflected: (0, -1) + 2 ny n.
            const double rx = 2.0 * ny * nx, ry = -1.0 + 2.0 * ny * ny;
            const double wx = -x, wy = kF - y;
            caught += std::abs(rx * wy - ry * wx) <= radius;
        }
        benchmark::DoNotOptimize(caught);
    }
    state.counters["rays"] = double(kRays);
}

void BM_TraceIdeal(benchmark::State& state, RayTracePath path)
{
    const RayTraceOptions o = fixedOptions(1, path);
    for (auto _ : state) {
        RayTraceResult r = TraceIdealTrough(kF, edgeX(), o);
        benchmark::DoNotOptimize(r.intercept);
    }
    state.counters["rays"] = double(kRays);
}

void BM_TraceStandIn(benchmark::State& state)
{
    const RayTraceOptions o = fixedOptions(1);
    for (auto _ : state) {
        RayTraceResult r = TraceSheetProfile(kF, standIn(), o);
        benchmark::DoNotOptimize(r.intercept);
    }
    state.counters["rays"] = double(kRays);
}

void BM_TraceBentSheet(benchmark::State& state, RayTracePath path)
{
    const RayTraceOptions o = fixedOptions(1, path);
    const SheetProfile& sheet = bentSheet();
    for (auto _ : state) {
        RayTraceResult r = TraceSheetProfile(kF, sheet, o);
        benchmark::DoNotOptimize(r.intercept);
    }
    state.counters["rays"] = double(kRays);
}

// The start design's intercept to +-0.1 percentage point on every core, as
// the window would ask for it: wall time, and the CPU time of the whole
// process (every thread's).
double startIntercept = 0, startHalfWidth = 0;
long long startRays = 0;
void BM_StartDesignIntercept(benchmark::State& state)
{
    RayTraceOptions o;
    o.tubeDiameter = tubeDiameter();
    const SheetProfile& sheet = bentSheet();
    for (auto _ : state) {
        RayTraceResult r = TraceSheetProfile(kF, sheet, o);
        startIntercept = r.intercept;
        startHalfWidth = r.interceptHalfWidth;
        startRays = r.rays;
    }
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
// The traced designs on the widest instruction path the processor has, and
// on the narrower ones (the same numbers to the bit).
BENCHMARK_CAPTURE(BM_TraceIdeal, widest, RayTracePath::Automatic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceIdeal, avx2, RayTracePath::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceIdeal, baseline, RayTracePath::Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceStandIn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceBentSheet, widest, RayTracePath::Automatic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceBentSheet, avx2, RayTracePath::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceBentSheet, baseline, RayTracePath::Baseline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartDesignIntercept)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!RunBenchmarks(&argc, argv, &reporter))
        return 1;
    const auto floor = reporter.bestCpu.find("BM_Floor");
    if (floor != reporter.bestCpu.end()) {
        const double floorRate = kRays / floor->second;
        std::printf("floor: %.1f million rays/s on one core\n", floorRate * 1e-6);
        for (const char* name :
             {"BM_TraceIdeal/widest", "BM_TraceIdeal/avx2", "BM_TraceIdeal/baseline",
              "BM_TraceStandIn", "BM_TraceBentSheet/widest", "BM_TraceBentSheet/avx2",
              "BM_TraceBentSheet/baseline"}) {
            const auto it = reporter.bestCpu.find(name);
            if (it != reporter.bestCpu.end())
                std::printf("%s: %.1f million rays/s on one core, %.2f x the floor's time\n",
                            name + 3, kRays / it->second * 1e-6, it->second / floor->second);
        }
    }
    const auto start = reporter.bestWall.find("BM_StartDesignIntercept");
    if (start != reporter.bestWall.end())
        std::printf("start design (bent sheet): intercept %.2f %% +- %.2f in %lld rays, "
                    "%.3f s wall on %u cores (CPU %.3f s, all threads)\n",
                    startIntercept * 100, startHalfWidth * 100, startRays, start->second,
                    std::thread::hardware_concurrency(),
                    reporter.bestCpu["BM_StartDesignIntercept"]);
    return 0;
}
