// Runs a program as a shell would for a data tool or --help: no terminal, typed input from a
// string, and what it wrote on standard output and error caught apart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace command_line_test {

struct ToolRun {
    std::optional<int> exitCode;  // nullopt: killed after the time allowed
    std::string standardOutput;
    std::string standardError;
};

struct ToolOptions {
    std::string input;             // standard input, then its end
    std::string workingDirectory;  // empty: the test's own
    std::optional<uid_t> userId;   // run as another user, with that user's group alone
};

// Runs the program of that name in $LEARNING_BIN_DIR with the arguments after its name, in a
// session of its own without a controlling terminal.
ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                const ToolOptions& options = {});

// A fresh folder under the temporary directory that anyone may enter and read; removed with
// everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace command_line_test
