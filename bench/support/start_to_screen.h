// Times a real program's whole start in a pty: from exec until its first screen stands.
#pragma once

#include <benchmark/benchmark.h>

#include <csignal>
#include <string>
#include <string_view>

#include "harness/pty_session.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"

namespace bench {

// Each iteration starts program (a name in the build's bin/) in a scratch directory of its
// own and waits until firstScreen stands on the screen; ending the program is not timed.
inline void timeStartToScreen(benchmark::State& state, const std::string& program,
                              std::string_view firstScreen, harness::Options options = {}) {
    const test_support::ScratchDirectory directory;
    options.workingDirectory = directory.path();
    const std::string path = test_support::programPath(program);
    for (auto _ : state) {
        harness::PtySession session(path, options);
        if (!session.waitForText(firstScreen)) {
            state.SkipWithError(("no first screen: " + std::string(firstScreen)).c_str());
            break;
        }
        state.PauseTiming();
        session.signal(SIGTERM);
        session.waitExit();
        state.ResumeTiming();
    }
}

}  // namespace bench
