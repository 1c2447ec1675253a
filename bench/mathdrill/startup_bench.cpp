// The whole process of mathdrill, from start until the name prompt stands on the screen.
#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "harness/pty_session.h"
#include "tests/support/programs.h"

namespace {

void StartToNamePrompt(benchmark::State& state) {
    const std::string directory = std::filesystem::temp_directory_path().string();
    for (auto _ : state) {
        harness::Options options;
        options.workingDirectory = directory;
        harness::PtySession drill(test_support::programPath("mathdrill"), options);
        if (!drill.waitForText("anna NIMESI")) {
            state.SkipWithError("no name prompt");
            break;
        }
        state.PauseTiming();
        drill.signal(SIGTERM);
        drill.waitExit();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToNamePrompt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
