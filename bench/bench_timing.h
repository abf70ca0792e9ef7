// Timing for the benchmarks: wall-clock and processor time of repeated runs.
#pragma once
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

using BenchClock = std::chrono::steady_clock;

inline double BenchMsSince(BenchClock::time_point t) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - t).count();
}

// Processor time of this process (user and system), which a loaded machine
// does not stretch the way it stretches the wall clock.
inline double BenchCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Medians of wall-clock and processor time over the runs, and the worst
// wall-clock time, in ms.
struct BenchTiming {
    double wall, cpu, worst;
};

template <class Work>
BenchTiming BenchTime(int runs, Work work) {
    std::vector<double> wall, cpu;
    for (int r = 0; r < runs; ++r) {
        const auto t = BenchClock::now();
        const double c = BenchCpuMs();
        work();
        cpu.push_back(BenchCpuMs() - c);
        wall.push_back(BenchMsSince(t));
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2], wall.back()};
}
