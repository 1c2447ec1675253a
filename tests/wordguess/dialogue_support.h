// Runs a wordguess dialogue on the in-memory host and gives back what it showed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "tests/support/memory_host.h"

namespace wordguess::testing {

// Enter as a terminal sends it.
inline constexpr std::string_view Enter = "\r";

struct DialogueRun {
    int exitCode = -1;
    std::string report;      // the run-time error report, if any
    std::string transcript;  // UTF-8; line ends '\n', clears '\f'
};

// Types `keys` (UTF-8) into program; running out of keys ends it as a hang-up would.
inline DialogueRun runDialogue(console::MemoryHost& host,
                               const std::function<void(console::Console&)>& program) {
    DialogueRun run;
    run.exitCode = console::runProgram(host, {&host}, program, run.report);
    run.transcript = host.transcriptText();
    return run;
}

// Each of lines followed by Enter.
inline std::string typed(std::initializer_list<std::string_view> lines) {
    std::string keys;
    for (const std::string_view line : lines) {
        keys += line;
        keys += Enter;
    }
    return keys;
}

}  // namespace wordguess::testing
