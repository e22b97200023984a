// The chunked design calculation against the attempt-by-attempt loop, at
// designs that need 10, 100 and 1000 chunks; prints the time ratio per size.
#include "DesignCalc.h"
#include "DesignCalcAttemptByAttempt.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A nearly flat curve (f = 1000 km): the arc length is about x, so a sheet of
// 2k - 1 m opens to a half width of about k - 0.5 m and needs k chunks.
DesignInput designWithChunks(int chunks)
{
    return {2.0 * chunks - 1.0, QStringLiteral("1000000"), QStringLiteral("0"), Unit::Metres};
}

void runDesign(benchmark::State& state, CurveSearchFunction search)
{
    const int chunks = static_cast<int>(state.range(0));
    const DesignInput input = designWithChunks(chunks);
    const DesignResult check = CalculateDesign(input, search);
    if (check.status != DesignResult::Status::Done || check.chunkCount != chunks) {
        state.SkipWithError("the design does not need the intended chunk count");
        return;
    }
    for (auto _ : state) {
        DesignResult r = CalculateDesign(input, search);
        benchmark::DoNotOptimize(r.curve.data());
    }
    state.counters["samples"] = double(chunks) * kSamplesPerChunk;
}

// The search alone, without the table rows that both variants build alike.
void runSearch(benchmark::State& state, CurveSearchFunction search)
{
    const int chunks = static_cast<int>(state.range(0));
    const float width = static_cast<float>(designWithChunks(chunks).sheetWidth);
    if (search(width, 1e6f).chunkCount != chunks) {
        state.SkipWithError("the design does not need the intended chunk count");
        return;
    }
    for (auto _ : state) {
        CurveSearch found = search(width, 1e6f);
        benchmark::DoNotOptimize(found.points.data());
    }
}

void BM_DesignChunked(benchmark::State& state)
{
    runDesign(state, SearchCurve);
}
void BM_DesignAttemptByAttempt(benchmark::State& state)
{
    runDesign(state, SearchCurveAttemptByAttempt);
}
void BM_SearchChunked(benchmark::State& state)
{
    runSearch(state, SearchCurve);
}
void BM_SearchAttemptByAttempt(benchmark::State& state)
{
    runSearch(state, SearchCurveAttemptByAttempt);
}

BENCHMARK(BM_DesignChunked)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignAttemptByAttempt)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
// About half a billion samples and walk steps: one pass is enough.
BENCHMARK(BM_DesignAttemptByAttempt)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchChunked)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAttemptByAttempt)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAttemptByAttempt)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!RunBenchmarks(&argc, argv, &reporter))
        return 1;
    for (const char* what : {"Design", "Search"}) {
        for (const auto& [chunks, times] : reporter.cpuByArgs) {
            const auto chunked = times.find(std::string("BM_") + what + "Chunked");
            const auto byAttempt = times.find(std::string("BM_") + what + "AttemptByAttempt");
            if (chunked != times.end() && byAttempt != times.end())
                std::printf(
                    "%s, %s chunks: attempt by attempt / chunked = %.1f (CPU %.3f ms / %.3f ms)\n",
                    what, chunks.c_str(), byAttempt->second / chunked->second,
                    byAttempt->second * 1e3, chunked->second * 1e3);
        }
    }
    return 0;
}
