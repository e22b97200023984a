// Lookups and writes on large and hostile profile files: each must stay
// linear in the size of the file.
#include "ProfileFile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string ManySections(size_t bytes)
{
    std::string s;
    for (int i = 0; s.size() < bytes; ++i)
        s += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    return s;
}

std::string Hostile(int kind, size_t bytes)
{
    switch (kind) {
    case 0:
        return ManySections(bytes);
    case 1:
        return std::string(bytes, '\n'); // a million empty lines
    case 2:
        return std::string(bytes, '['); // one huge line that is no header
    default:
        return "[A]\r\nk=" + std::string(bytes, 'x'); // one huge value
    }
}

void BM_LookupMissingKey(benchmark::State& state)
{
    const ProfileDocument doc(Hostile(static_cast<int>(state.range(0)), 1 << 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.GetString("A", "missing", "", 1024));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_LookupMissingKey)->DenseRange(0, 3);

void BM_WriteDesignKeys(benchmark::State& state)
{
    const std::string bytes = Hostile(static_cast<int>(state.range(0)), 1 << 20);
    for (auto _ : state) {
        ProfileDocument doc(bytes);
        doc.SetValue("General", "Unit", "0");
        doc.SetValue("Material", "Sampling", "100,00");
        benchmark::DoNotOptimize(doc.Bytes().data());
    }
}
BENCHMARK(BM_WriteDesignKeys)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();
