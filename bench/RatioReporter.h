// Prints the runs as usual and keeps each run's time per iteration by its
// name, CPU and wall, so a benchmark can print its ratio against a floor
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const double cpuSeconds = run.cpu_accumulated_time / double(run.iterations);
                const double wallSeconds = run.real_accumulated_time / double(run.iterations);
                cpu[run.benchmark_name()] = cpuSeconds;
                wall[run.benchmark_name()] = wallSeconds;
                const std::string& function = run.run_name.function_name;
                keepBest(bestCpu, function, cpuSeconds);
                keepBest(bestWall, function, wallSeconds);
                cpuByArgs[run.run_name.args][function] = cpuSeconds;
            }
    }

    // Seconds per iteration by the run's full name.
    std::map<std::string, double> cpu;
    std::map<std::string, double> wall;
    // By the function's name alone, the best of repeated runs
    // (--benchmark_repetitions).
    std::map<std::string, double> bestCpu;
    std::map<std::string, double> bestWall;
    // CPU seconds by the run's arguments, then the function's name.
    std::map<std::string, std::map<std::string, double>> cpuByArgs;

private:
    static void keepBest(std::map<std::string, double>& times, const std::string& name,
                         double seconds)
    {
        const auto it = times.find(name);
        if (it == times.end() || seconds < it->second)
            times[name] = seconds;
    }
};

// Runs the benchmarks the command line names into reporter; false when an
// argument is not the library's.
template <class Reporter> bool RunBenchmarks(int* argc, char** argv, Reporter* reporter)
{
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return true;
}
