// Runs a program without a terminal, feeding its standard input and reading both outputs
// through one poll loop, so that neither side can block the other.
#include "tests/command_line/tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "harness/pty_session.h"

namespace command_line_test {
namespace {

// Reads errno while building the message, so call it straight after the failing call, before
// another library call can change errno.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

// Returns once both outputs have ended, or after 20 seconds, and the child has been waited for.
// exitCode is set only for a run that ended in time. 126 stands for a failed step before the
// program starts and 127 for a failed execv, so a test can tell these from the program's own
// codes.
ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                const ToolOptions& options) {
    const std::string path = harness::binaryDirectory() + "/" + program;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of argv, so argv must not change or go away before
    // execv. The null pointer marks the end of the list.
    std::vector<char*> argvPointers;
    for (std::string& argument : argv) argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);

    int input[2];
    int output[2];
    int error[2];
    // The copies made by dup2 lose the close-on-exec flag, so the program starts with descriptors
    // 0, 1 and 2 alone. If it also inherited input[1], it would hold its own standard input open
    // and never read its end.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        ::pipe2(error, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    const pid_t child = ::fork();
    if (child < 0) fail("fork");
    // The new session has no controlling terminal, so the program cannot reach one through
    // /dev/tty. An ignored SIGPIPE would be kept across execv, hence the reset.
    if (child == 0) {
        ::setsid();
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(error[1], STDERR_FILENO);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        // The order matters: after setuid has given up root, the process may no longer change its
        // groups. The group gets the same number as the user.
        if (options.userId) {
            const gid_t group = *options.userId;
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(*options.userId) != 0) {
                ::_exit(126);
            }
        }
        ::execv(argvPointers[0], argvPointers.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    ::close(error[1]);

    ToolRun run;
    std::size_t written = 0;
    int writeEnd = input[1];
    // With nothing to send, closing at once gives the program the end of its input, and poll
    // passes over the -1. Otherwise the pipe is made non-blocking, so that a long input cannot
    // hold up the reading of the outputs.
    if (options.input.empty()) {
        ::close(writeEnd);
        writeEnd = -1;
    } else {
        ::fcntl(writeEnd, F_SETFL, O_NONBLOCK);
    }
    // Places 0 and 1 match the sinks below and place 2 is the input. A closed descriptor becomes
    // -1, which poll ignores.
    std::array<pollfd, 3> fds = {pollfd{output[0], POLLIN, 0}, pollfd{error[0], POLLIN, 0},
                                 pollfd{writeEnd, POLLOUT, 0}};
    std::array<std::string*, 2> sinks = {&run.standardOutput, &run.standardError};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool timedOut = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (std::size_t index = 0; index < 2; ++index) {
            if (fds[index].fd < 0 || fds[index].revents == 0) continue;
            char buffer[4096];
            // A hang-up also leads here, so bytes still in the pipe are read before a read of 0
            // closes it.
            const ssize_t got = ::read(fds[index].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[index]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[index].fd);
                fds[index].fd = -1;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            const ssize_t put = (fds[2].revents & POLLOUT)
                                    ? ::write(fds[2].fd, options.input.data() + written,
                                              options.input.size() - written)
                                    : -1;
            if (put > 0) written += static_cast<std::size_t>(put);
            // A full pipe is no failure: the input stays open and the next poll waits for room.
            if (put < 0 && errno == EAGAIN) continue;
            if (put <= 0 || written == options.input.size()) {
                ::close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    // Something is still open after a timeout, or when the program closed its outputs before
    // taking its whole input.
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
    }
    // The kill must come before waitpid, which would otherwise wait as long as the program runs.
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!timedOut) {
        // A signal is reported as a shell does it: SIGSEGV, number 11, gives 139.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return run;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "command-line-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    path_ = pattern;
    // mkdtemp makes the folder for its owner alone; 0755 lets a program run as another user enter
    // and list it.
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // A test may have taken away the right to enter or change a folder inside.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        // The iterator hands out a folder before it goes inside, so the rights are back in time
        // for the descent.
        if (entry.is_directory(ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace command_line_test
