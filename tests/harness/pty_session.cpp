// The pty session: fork and exec under a fresh pseudo-terminal, output fed into a
// TerminalView.
#include "harness/pty_session.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Sanitizer settings of the test run reach the program too.
constexpr std::array<const char*, 4> PassedThrough = {"ASAN_OPTIONS", "UBSAN_OPTIONS",
                                                      "LSAN_OPTIONS", "TSAN_OPTIONS"};

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Writes in the child between fork and exec, where only async-signal-safe calls are allowed.
void childSay(const char* text) {
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
}

[[noreturn]] void childFail(const char* text) {
    childSay(text);
    ::_exit(127);
}

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
    return Pipe{ends[0], ends[1]};
}

// The words of an exec, made before fork: after it, only async-signal-safe calls.
class ExecArguments {
public:
    ExecArguments(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnvironment)
        : arguments_{program}, environment_{"TERM=xterm-256color"} {
        arguments_.insert(arguments_.end(), args.begin(), args.end());
        for (const char* name : PassedThrough) {
            if (const char* value = std::getenv(name))
                environment_.push_back(std::string(name) + "=" + value);
        }
        for (const std::string& entry : extraEnvironment) {
            const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
            std::erase_if(environment_, [&](const std::string& present) {
                return present.size() > name.size() && present.starts_with(name) &&
                       present[name.size()] == '=';
            });
            environment_.push_back(entry);
        }
        for (auto& argument : arguments_) argumentPointers_.push_back(argument.data());
        argumentPointers_.push_back(nullptr);
        for (auto& entry : environment_) environmentPointers_.push_back(entry.data());
        environmentPointers_.push_back(nullptr);
    }

    // In the child, while it is still the test's user: the program, for exec(). Found now,
    // because the user it runs as may not pass through the folders on the way to it (the
    // build tree in root's home, say).
    int openProgram() const { return ::open(argumentPointers_[0], O_PATH | O_CLOEXEC); }

    [[noreturn]] void exec(int programFile) const {
        ::execve(argumentPointers_[0], argumentPointers_.data(), environmentPointers_.data());
        // Started from the file opened before: a binary runs so, a script would not (its
        // interpreter could not open the descriptor, which the exec closes).
        if (errno == EACCES && programFile >= 0) {
            ::fexecve(programFile, argumentPointers_.data(), environmentPointers_.data());
        }
        childFail("harness: cannot run the program\n");
    }

private:
    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    std::vector<char*> argumentPointers_;
    std::vector<char*> environmentPointers_;
};

// In the child: the test runner may have ignored or blocked signals; the program must not
// inherit that.
void resetSignals() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signo = 1; signo < NSIG; ++signo) ::signal(signo, SIG_DFL);
}

// In the child, with job control: forks the job and stays behind as its session leader,
// which puts it in the foreground and waits for it, as a shell does, keeping the job's
// process group from being orphaned. Returns in the job only.
void becomeJobOfSessionLeader(int terminal, int pidPipe) {
    int go[2];
    if (::pipe(go) != 0) ::_exit(127);
    const pid_t job = ::fork();
    if (job < 0) ::_exit(127);
    if (job > 0) {
        ::setpgid(job, job);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(terminal, job);
        ::signal(SIGHUP, SIG_IGN);
        [[maybe_unused]] auto wrote = ::write(go[1], "g", 1);
        wrote = ::write(pidPipe, &job, sizeof job);
        ::close_range(0, ~0U, 0);
        int status = 0;
        while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {}
        ::_exit(exitCodeOf(status) & 0xFF);
    }
    ::setpgid(0, 0);
    ::close(go[1]);
    char byte;
    while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {}
    ::close(go[0]);
}

// In the child, last before exec: the limits, then the groups and the user (the groups
// first: once the user is not root, they could not be changed any more), then the directory.
void applyRestrictions(const std::vector<ResourceLimit>& resourceLimits,
                       std::optional<gid_t> groupId, std::optional<uid_t> userId,
                       const std::string& workingDirectory) {
    for (const ResourceLimit& limit : resourceLimits) {
        const rlimit value{limit.value, limit.value};
        if (::setrlimit(limit.resource, &value) != 0)
            childFail("harness: cannot set the resource limit\n");
    }
    const bool otherIdentity = groupId || userId;
    if (otherIdentity && ::geteuid() == 0 && ::setgroups(0, nullptr) != 0) {
        childFail("harness: cannot drop the supplementary groups\n");
    }
    if (groupId && ::setgid(*groupId) != 0) childFail("harness: cannot change the group\n");
    if (userId && ::setuid(*userId) != 0) childFail("harness: cannot change the user\n");
    if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) {
        childFail("harness: cannot enter the working directory\n");
    }
}

// Ignores SIGPIPE while it lives: writing to a program that has stopped reading must end
// its input, not the test.
class SigpipeIgnored {
public:
    SigpipeIgnored() {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~SigpipeIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

private:
    struct sigaction previous_{};
};

}  // namespace

struct PtySession::State {
    int master = -1;
    int slave = -1;  // kept open so that the pty's modes can be read after the program ends
    int standardOutputPipe = -1;
    int standardErrorPipe = -1;
    int processFd = -1;  // pidfd of the direct child: readable once it has ended
    pid_t child = -1;    // the direct child: the program, or its session leader
    pid_t program = -1;
    std::optional<int> exitCode;

    std::string output;
    std::string errors;
    std::string raw;
    std::unique_ptr<test_support::TerminalView> view;

    void feed(const char* bytes, std::size_t length) {
        raw.append(bytes, length);
        view->feed(std::string_view(bytes, length));
        sendReplies(view->takeReplies());
    }

    // What the emulator answers (cursor reports and the like) goes back to the program.
    void sendReplies(std::string_view replies) const {
        while (!replies.empty() && master >= 0) {
            const auto written = ::write(master, replies.data(), replies.size());
            if (written <= 0) break;  // a full input queue or a gone program: drop the rest
            replies.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    // Reads whatever is ready, waiting up to timeout for the first of it; with forWriting,
    // the wait also ends once the pty takes more input.
    void pump(std::chrono::nanoseconds timeout, bool forWriting = false) {
        std::array<pollfd, 4> fds{};
        std::size_t count = 0;
        const auto add = [&](int fd) {
            if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
        };
        add(master);
        if (forWriting && count == 1) fds[0].events |= POLLOUT;
        add(standardOutputPipe);
        add(standardErrorPipe);
        if (!exitCode) add(processFd);
        const auto waitNs = std::max<std::int64_t>(0, timeout.count());
        const timespec limit{static_cast<time_t>(waitNs / 1'000'000'000),
                             static_cast<long>(waitNs % 1'000'000'000)};
        if (::ppoll(fds.data(), count, &limit, nullptr) <= 0) return;
        for (std::size_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            const int fd = fds[i].fd;
            if (fd == processFd) {
                reap();
            } else if ((fds[i].revents & ~POLLOUT) != 0) {
                drain(fd);
            }
        }
    }

    void drain(int fd) {
        char buffer[4096];
        for (;;) {
            const auto got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                const auto length = static_cast<std::size_t>(got);
                if (fd == master) {
                    feed(buffer, length);
                } else if (fd == standardOutputPipe) {
                    output.append(buffer, length);
                } else {
                    errors.append(buffer, length);
                }
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // End of file, or EIO from a master whose slaves are all closed: normal once
            // the program has ended.
            if (fd == master) {
                // The master stays open: hangUp() is the only one to close it.
                return;
            }
            if (fd == standardOutputPipe) closeIfOpen(standardOutputPipe);
            if (fd == standardErrorPipe) closeIfOpen(standardErrorPipe);
            return;
        }
    }

    void drainAll() {
        if (master >= 0) drain(master);
        if (standardOutputPipe >= 0) drain(standardOutputPipe);
        if (standardErrorPipe >= 0) drain(standardErrorPipe);
    }

    bool reap() {
        if (exitCode) return true;
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            exitCode = exitCodeOf(status);
            return true;
        }
        return false;
    }

    // The pty, sized as asked, with its slave held open. Returns the slave's name.
    std::string openPty(const Options& options) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0) fail("posix_openpt");
        if (::grantpt(master) != 0 || ::unlockpt(master) != 0) fail("grantpt/unlockpt");
        char slaveName[128];
        if (::ptsname_r(master, slaveName, sizeof slaveName) != 0) fail("ptsname_r");
        if (options.columns > 0 && options.rows > 0) {
            winsize size{};
            size.ws_col = static_cast<unsigned short>(options.columns);
            size.ws_row = static_cast<unsigned short>(options.rows);
            if (::ioctl(master, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
        }
        slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) fail("open pty slave");
        if (!options.echo) {
            termios modes{};
            if (::tcgetattr(slave, &modes) != 0) fail("tcgetattr");
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            if (::tcsetattr(slave, TCSANOW, &modes) != 0) fail("tcsetattr");
        }
        return slaveName;
    }

    // In the child: takes the pty as controlling terminal, tells the parent the program's
    // process id and becomes the program.
    [[noreturn]] void runChild(const ExecArguments& exec, const Options& options,
                               const char* slaveName, const Pipe& outputPipe, const Pipe& errorPipe,
                               const Pipe& pidPipe) const {
        resetSignals();
        // Tests end programs with SIGABRT and SIGQUIT on purpose: no core files.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);

        ::setsid();
        const int terminal = ::open(slaveName, O_RDWR);
        if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) {
            childFail("harness: cannot take the pty as controlling terminal\n");
        }
        ::close(master);
        ::close(slave);
        ::close(pidPipe.read);
        if (options.jobControl) {
            becomeJobOfSessionLeader(terminal, pidPipe.write);
        } else {
            const pid_t self = ::getpid();
            [[maybe_unused]] const auto wrote = ::write(pidPipe.write, &self, sizeof self);
        }
        ::dup2(terminal, STDIN_FILENO);
        ::dup2(options.outputOnTerminal ? terminal : outputPipe.write, STDOUT_FILENO);
        ::dup2(errorPipe.write, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        const int programFile = exec.openProgram();
        applyRestrictions(options.resourceLimits, options.groupId, options.userId,
                          options.workingDirectory);
        exec.exec(programFile);
    }

    // In the parent after fork: the pipes' reading ends, and the program's process id.
    void adoptChild(const Pipe& outputPipe, const Pipe& errorPipe, const Pipe& pidPipe) {
        ::close(outputPipe.write);
        ::close(errorPipe.write);
        ::close(pidPipe.write);
        standardOutputPipe = outputPipe.read;
        standardErrorPipe = errorPipe.read;
        setNonBlocking(master);
        setNonBlocking(standardOutputPipe);
        setNonBlocking(standardErrorPipe);
        // glibc's pidfd_open is not declared for C++ here. -1 on old kernels: the end of the
        // program is then noticed at waitExit's next look.
        processFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));

        pollfd ready{pidPipe.read, POLLIN, 0};
        pid_t programPid = -1;
        if (::poll(&ready, 1, 10'000) > 0 && ::read(pidPipe.read, &programPid, sizeof programPid) ==
                                                 static_cast<ssize_t>(sizeof programPid)) {
            program = programPid;
        } else {
            program = child;
        }
        ::close(pidPipe.read);
    }
};

PtySession::PtySession(const std::string& program, Options options)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    const std::string slaveName = s.openPty(options);
    const Pipe outputPipe = makePipe();
    const Pipe errorPipe = makePipe();
    const Pipe pidPipe = makePipe();
    s.view = std::make_unique<test_support::TerminalView>(
        options.columns > 0 ? options.columns : 80, options.rows > 0 ? options.rows : 25,
        options.defaultColors);
    if (options.latin1) s.view->readLatin1();
    const ExecArguments exec(program, options.args, options.environment);
    s.child = ::fork();
    if (s.child < 0) fail("fork");
    if (s.child == 0) s.runChild(exec, options, slaveName.c_str(), outputPipe, errorPipe, pidPipe);
    s.adoptChild(outputPipe, errorPipe, pidPipe);
}

PtySession::~PtySession() {
    State& s = *state_;
    if (!s.exitCode) {
        if (s.program != s.child && s.program > 0) ::kill(s.program, SIGKILL);
        ::kill(s.child, SIGKILL);
        int status = 0;
        while (::waitpid(s.child, &status, 0) < 0 && errno == EINTR) {}
    }
    closeIfOpen(s.master);
    closeIfOpen(s.slave);
    closeIfOpen(s.standardOutputPipe);
    closeIfOpen(s.standardErrorPipe);
    closeIfOpen(s.processFd);
}

void PtySession::type(std::string_view bytes) {
    State& s = *state_;
    const auto deadline = Clock::now() + 10s;
    while (!bytes.empty() && s.master >= 0) {
        const auto written = ::write(s.master, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
        // The program is not reading: keep taking its output so that it cannot block on us.
        if (Clock::now() > deadline)
            throw std::runtime_error("the program does not read its input");
        s.pump(10ms, true);
    }
}

bool PtySession::waitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout) {
    State& s = *state_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        s.drainAll();
        if (condition()) return true;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // Output and the program's end wake the wait at once; conditions on anything else
        // (a stopped process, say) are looked at again every few milliseconds.
        const auto wait = std::min<Clock::duration>(deadline - now, 5ms);
        s.pump(std::chrono::duration_cast<std::chrono::nanoseconds>(wait));
    }
}

bool PtySession::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return screenText().find(utf8) != std::string::npos; }, timeout);
}

bool PtySession::waitForCursor(int x, int y, std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            const auto position = cursor();
            return position.x == x && position.y == y;
        },
        timeout);
}

PtySession::CellInfo PtySession::cell(int x, int y) const { return state_->view->cell(x, y); }

std::string PtySession::rowText(int y) const { return state_->view->rowText(y); }

std::string PtySession::screenText() const { return state_->view->screenText(); }

PtySession::CursorInfo PtySession::cursor() const { return state_->view->cursor(); }

int PtySession::columns() const { return state_->view->columns(); }

int PtySession::rows() const { return state_->view->rows(); }

bool PtySession::usedAlternateScreen() const { return state_->view->usedAlternateScreen(); }

const std::vector<std::string>& PtySession::scrolledOff() const {
    return state_->view->scrolledOff();
}

void PtySession::resize(int columns, int rows) {
    State& s = *state_;
    // What the program wrote for the old size is read at the old size.
    s.drainAll();
    s.view->resize(columns, rows);
    if (s.master < 0) return;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(s.master, TIOCSWINSZ, &size);
}

void PtySession::writeToTerminal(std::string_view bytes) {
    State& s = *state_;
    while (!bytes.empty() && s.slave >= 0) {
        const auto written = ::write(s.slave, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("cannot write to the terminal");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtySession::hangUp() {
    State& s = *state_;
    s.drainAll();
    closeIfOpen(s.master);
}

void PtySession::signal(int signo) { ::kill(state_->program, signo); }

pid_t PtySession::pid() const { return state_->program; }

bool PtySession::isStopped() const {
    std::ifstream stat("/proc/" + std::to_string(state_->program) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (command) state ...: the command may hold blanks and parentheses itself.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

std::optional<int> PtySession::waitExit(std::chrono::milliseconds timeout) {
    State& s = *state_;
    if (!waitUntil([&] { return s.reap(); }, timeout)) return std::nullopt;
    // The program is gone, but its last output may still sit in the pty and the pipes.
    // The pipes end when every writer has closed them; a stray grandchild gets a second.
    s.drainAll();
    waitUntil([&] { return s.standardOutputPipe < 0 && s.standardErrorPipe < 0; }, 1s);
    return s.exitCode;
}

const std::string& PtySession::standardOutput() {
    state_->drainAll();
    return state_->output;
}

const std::string& PtySession::standardError() {
    state_->drainAll();
    return state_->errors;
}

termios PtySession::terminalModes() const {
    termios modes{};
    if (state_->slave < 0 || ::tcgetattr(state_->slave, &modes) != 0) {
        throw std::runtime_error("the pty's modes cannot be read");
    }
    return modes;
}

std::string PtySession::rawOutput() const { return state_->raw; }

DetachedRun runWithoutTerminal(const std::string& program, const std::vector<std::string>& args,
                               const DetachedOptions& options) {
    const Pipe inputPipe = options.input ? makePipe() : Pipe{};
    const Pipe outputPipe = makePipe();
    const Pipe errorPipe = makePipe();
    const ExecArguments exec(program, args, options.environment);
    const SigpipeIgnored sigpipeIgnored;

    const pid_t child = ::fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        resetSignals();
        ::setsid();  // a new session has no controlling terminal
        const int input = options.input ? inputPipe.read : ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(outputPipe.write, STDOUT_FILENO);
        ::dup2(errorPipe.write, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        const int programFile = exec.openProgram();
        applyRestrictions({}, options.groupId, options.userId, options.workingDirectory);
        exec.exec(programFile);
    }
    ::close(outputPipe.write);
    ::close(errorPipe.write);
    int inputEnd = -1;
    if (options.input) {
        ::close(inputPipe.read);
        inputEnd = inputPipe.write;
        if (options.input->empty()) {
            closeIfOpen(inputEnd);
        } else {
            setNonBlocking(inputEnd);
        }
    }

    DetachedRun run;
    const auto deadline = Clock::now() + options.timeout;
    std::array<pollfd, 3> fds = {pollfd{outputPipe.read, POLLIN, 0},
                                 pollfd{errorPipe.read, POLLIN, 0}, pollfd{inputEnd, POLLOUT, 0}};
    std::array<std::string*, 2> sinks = {&run.standardOutput, &run.standardError};
    std::string_view unwritten =
        options.input ? std::string_view(*options.input) : std::string_view();
    bool timedOut = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const auto got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                closeIfOpen(fds[i].fd);
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            const auto put = ::write(fds[2].fd, unwritten.data(), unwritten.size());
            if (put > 0) unwritten.remove_prefix(static_cast<std::size_t>(put));
            const bool retry = put < 0 && (errno == EAGAIN || errno == EINTR);
            // Everything written, or the program stopped reading (EPIPE): the input ends.
            if (unwritten.empty() || (put <= 0 && !retry)) closeIfOpen(fds[2].fd);
        }
    }
    for (auto& entry : fds) closeIfOpen(entry.fd);
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!timedOut) run.exitCode = exitCodeOf(status);
    return run;
}

DetachedRun runWithoutTerminal(const std::string& program, std::vector<std::string> args,
                               std::chrono::milliseconds timeout) {
    DetachedOptions options;
    options.timeout = timeout;
    return runWithoutTerminal(program, args, options);
}

}  // namespace harness
