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
                cpu[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
                wall[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
            }
    }

    std::map<std::string, double> cpu;  // seconds
    std::map<std::string, double> wall; // seconds
};
