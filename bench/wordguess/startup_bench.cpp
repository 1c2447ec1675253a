// The whole process of wordguess, from start until the main menu stands on the screen.
#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>

#include "harness/pty_session.h"
#include "tests/support/programs.h"

namespace {

void StartToMainMenu(benchmark::State& state) {
    const std::string directory = std::filesystem::temp_directory_path().string();
    for (auto _ : state) {
        harness::Options options;
        options.workingDirectory = directory;
        harness::PtySession game(test_support::programPath("wordguess"), options);
        if (!game.waitForText("\"E\"-do you rather play in english ?")) {
            state.SkipWithError("no main menu");
            break;
        }
        state.PauseTiming();
        game.signal(SIGTERM);
        game.waitExit();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
