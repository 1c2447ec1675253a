// Runs a program as a shell runs a data tool or --help: no terminal, typed input from a
// string, and what it wrote on standard output and error caught apart.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "harness/pty_session.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"

namespace command_line_test {

struct ToolOptions {
    std::string input;             // standard input, then its end
    std::string workingDirectory;  // empty: the test's own
    std::optional<uid_t> userId;   // run as another user, with that user's group alone
};

// Runs the program of that name under test with the arguments after its name.
inline harness::DetachedRun runTool(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const ToolOptions& options = {}) {
    harness::DetachedOptions detached;
    detached.input = options.input;
    detached.workingDirectory = options.workingDirectory;
    detached.userId = options.userId;
    if (options.userId) detached.groupId = static_cast<gid_t>(*options.userId);
    detached.timeout = std::chrono::seconds(20);
    return harness::runWithoutTerminal(test_support::programPath(program), arguments, detached);
}

using ScratchFolder = test_support::ScratchDirectory;

inline std::string readBytes(const std::string& path) { return test_support::readFile(path); }
inline void writeBytes(const std::string& path, const std::string& bytes) {
    test_support::writeFile(path, bytes);
}

}  // namespace command_line_test
