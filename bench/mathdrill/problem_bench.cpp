// The drill's generator with the real time-of-day reseed before every attempt.
#include <benchmark/benchmark.h>

#include <time.h>

#include "console/console.h"
#include "console/host.h"
#include "mathdrill/drill_problem.h"

namespace {

// A terminal that shows nothing, with the real clock as the random generator's seed.
class RealClockHost : public console::Host {
public:
    void writeTerminal(std::string_view) override {}
    console::InputEvent readTerminal(std::string&, int) override { return console::InputEvent::Stop; }
    console::TerminalSize terminalSize() override { return {}; }
    console::StopRequest pendingStop() override { return console::StopRequest::None; }
    void startTone(int) override {}
    void stopTone() override {}
    void sleepMs(int) override {}
    std::uint64_t timeOfDayNanoseconds() override {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ULL +
               static_cast<std::uint64_t>(now.tv_nsec);
    }
};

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

}  // namespace
