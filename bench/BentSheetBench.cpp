// The bent sheet of the start design, and of the largest design the window
// allows with beams (a sheet of 2046 m on f = 1000 km with a beam every
// 1,03 mm: 993 205 beams on each half) against the design calculation of
// that same design, measured in the same run, with the ratio.
#include "BentSheet.h"
#include "DesignCalc.h"
#include "StartDesign.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

namespace {

const DesignInput kLargest{2046.0, QStringLiteral("1000000"), QStringLiteral("0,00103"),
                           Unit::Metres};

BentSheetInput sheetOf(const DesignResult& design)
{
    BentSheetInput in;
    in.focalHeight = design.focalHeight;
    in.sheetWidth = design.sheetWidth;
    in.beamX.reserve(design.beamRows.size());
    for (const TableRow& row : design.beamRows)
        in.beamX.push_back(row.x);
    return in;
}

const BentSheetInput& largestSheet()
{
    static const BentSheetInput in = sheetOf(CalculateDesign(kLargest));
    return in;
}

void BM_StartDesignSheet(benchmark::State& state)
{
    const BentSheetInput in = sheetOf(StartDesign());
    for (auto _ : state) {
        BentSheetResult r = SolveBentSheet(in);
        if (r.status != BentSheetResult::Status::Solved) {
            state.SkipWithError("the start design's sheet was not solved");
            return;
        }
        benchmark::DoNotOptimize(r.profile.half.data());
    }
}

// The floor: the design calculation of the largest design with its beams.
void BM_LargestDesign(benchmark::State& state)
{
    for (auto _ : state) {
        DesignResult r = CalculateDesign(kLargest);
        benchmark::DoNotOptimize(r.beamRows.data());
    }
}

void BM_LargestDesignSheet(benchmark::State& state)
{
    const BentSheetInput& in = largestSheet();
    if (in.beamX.size() < 900000) {
        state.SkipWithError("the largest design has fewer beams than meant");
        return;
    }
    size_t points = 0;
    for (auto _ : state) {
        BentSheetResult r = SolveBentSheet(in);
        if (r.status != BentSheetResult::Status::Solved) {
            state.SkipWithError("the largest design's sheet was not solved");
            return;
        }
        points = r.profile.half.size();
        benchmark::DoNotOptimize(r.profile.half.data());
    }
    state.counters["beams"] = double(in.beamX.size());
    state.counters["points"] = double(points);
}

BENCHMARK(BM_StartDesignSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestDesignSheet)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As in LargestDesignBench: fixed allocator thresholds, so that large
    // arrays are not mapped afresh (a page fault per 4 KiB) in one run and
    // reused in another.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    RatioReporter reporter;
    if (!RunBenchmarks(&argc, argv, &reporter))
        return 1;
    const auto sheet = reporter.cpu.find("BM_LargestDesignSheet/iterations:2");
    const auto design = reporter.cpu.find("BM_LargestDesign");
    if (sheet != reporter.cpu.end() && design != reporter.cpu.end())
        std::printf("BM_LargestDesignSheet / BM_LargestDesign = %.1f (CPU %.0f ms / %.0f ms)\n",
                    sheet->second / design->second, sheet->second * 1e3, design->second * 1e3);
    const auto start = reporter.cpu.find("BM_StartDesignSheet");
    if (start != reporter.cpu.end())
        std::printf("BM_StartDesignSheet: CPU %.2f ms\n", start->second * 1e3);
    return 0;
}
