// The drill's generator with the real time-of-day reseed before every attempt.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/real_clock_host.h"
#include "console/console.h"
#include "mathdrill/drill_problem.h"

namespace {

using bench::RealClockHost;

void GenerateProblem(benchmark::State& state) {
    const auto& level = mathdrill::Levels[static_cast<std::size_t>(state.range(0) - 1)];
    RealClockHost host;
    console::Console console(host);
    for (auto _ : state) {
        // Every problem on the same row, so that the screen never scrolls.
        console.gotoXY(1, 1);
        benchmark::DoNotOptimize(mathdrill::generateProblem(console, level));
    }
}
BENCHMARK(GenerateProblem)->DenseRange(1, 4)->Repetitions(5)->ReportAggregatesOnly(true);

// The spread of single problems: a refused draw costs a whole new attempt, so the slow tail
// is what a child could notice. Reports the median and the 99th percentile of one call.
void GenerateProblemTail(benchmark::State& state) {
    const auto& level = mathdrill::Levels[static_cast<std::size_t>(state.range(0) - 1)];
    RealClockHost host;
    console::Console console(host);
    std::vector<double> nanoseconds;
    nanoseconds.reserve(100'000);
    for (auto _ : state) {
        console.gotoXY(1, 1);
        const auto before = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mathdrill::generateProblem(console, level));
        const auto after = std::chrono::steady_clock::now();
        nanoseconds.push_back(std::chrono::duration<double, std::nano>(after - before).count());
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const auto at = [&](double fraction) {
        return nanoseconds[static_cast<std::size_t>(fraction *
                                                    static_cast<double>(nanoseconds.size() - 1))];
    };
    state.counters["median_ns"] = at(0.5);
    state.counters["p99_ns"] = at(0.99);
}
BENCHMARK(GenerateProblemTail)->DenseRange(1, 4)->Iterations(100'000);

}  // namespace
