// Runs this benchmark program again as a fresh process and measures it: wall
// time, CPU time and peak resident memory of that process alone.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

struct ChildMeasure {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

// Starts /proc/self/exe with args and waits for it; ok only when it exits 0.
inline ChildMeasure RunChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ChildMeasure m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0)
        return m;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    m.peakMiB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// The median of several runs of the same child, each value on its own.
inline ChildMeasure MedianOfRuns(const std::vector<std::string>& args, int runs)
{
    std::vector<double> wall, cpu, peak;
    for (int i = 0; i < runs; ++i) {
        const ChildMeasure m = RunChild(args);
        if (!m.ok) {
            std::fprintf(stderr, "child run failed: %s\n", args.empty() ? "" : args[0].c_str());
            return {};
        }
        wall.push_back(m.wallSeconds);
        cpu.push_back(m.cpuSeconds);
        peak.push_back(m.peakMiB);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {true, median(wall), median(cpu), median(peak)};
}
