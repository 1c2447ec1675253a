// The pty session: fork and exec under a fresh pseudo-terminal, output fed into libvterm.
#include "harness/pty_session.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vterm.h>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// ANSI colour index 0…7 to the console's colour number.
constexpr std::array<int, 8> ConsoleColorOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// Sanitizer settings of the test run reach the program too.
constexpr std::array<const char*, 4> PassedThrough = {"ASAN_OPTIONS", "UBSAN_OPTIONS",
                                                      "LSAN_OPTIONS", "TSAN_OPTIONS"};

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

int consoleColor(const VTermColor& colour, bool isDefault) {
    if (isDefault) return DefaultColor;
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return OtherColor;
    const int index = colour.indexed.idx;
    return ConsoleColorOfAnsi[static_cast<std::size_t>(index % 8)] + (index >= 8 ? 8 : 0);
}

// Writes in the child between fork and exec, where only async-signal-safe calls are allowed.
void childSay(const char* text) {
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
}

VTermColor vtermColor(const Rgb& rgb) {
    VTermColor color{};
    vterm_color_rgb(&color, static_cast<std::uint8_t>(rgb.red), static_cast<std::uint8_t>(rgb.green),
                    static_cast<std::uint8_t>(rgb.blue));
    return color;
}

Rgb shownColor(const VTermScreen* screen, VTermColor color) {
    vterm_screen_convert_color_to_rgb(screen, &color);
    return Rgb{color.rgb.red, color.rgb.green, color.rgb.blue};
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
    std::string replies;  // what the emulator answers (cursor reports and the like)

    VTerm* terminal = nullptr;
    VTermScreen* screen = nullptr;
    VTermScreenCallbacks callbacks{};
    bool cursorVisible = true;
    CursorShape cursorShape = CursorShape::Block;
    bool alternateScreen = false;

    static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<State*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: self->cursorVisible = value->boolean != 0; break;
        case VTERM_PROP_CURSORSHAPE: self->cursorShape = static_cast<CursorShape>(value->number); break;
        case VTERM_PROP_ALTSCREEN:
            if (value->boolean) self->alternateScreen = true;
            break;
        default: break;
        }
        return 1;
    }

    static void onOutput(const char* bytes, size_t length, void* user) {
        static_cast<State*>(user)->replies.append(bytes, length);
    }

    void feed(const char* bytes, std::size_t length) {
        raw.append(bytes, length);
        vterm_input_write(terminal, bytes, length);
        sendReplies();
    }

    void sendReplies() {
        while (!replies.empty() && master >= 0) {
            const auto written = ::write(master, replies.data(), replies.size());
            if (written <= 0) break;  // a full input queue or a gone program: drop the rest
            replies.erase(0, static_cast<std::size_t>(written));
        }
        replies.clear();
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
};

PtySession::PtySession(const std::string& program, Options options)
    : state_(std::make_unique<State>()) {
    State& s = *state_;

    s.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.master < 0) fail("posix_openpt");
    if (::grantpt(s.master) != 0 || ::unlockpt(s.master) != 0) fail("grantpt/unlockpt");
    char slaveName[128];
    if (::ptsname_r(s.master, slaveName, sizeof slaveName) != 0) fail("ptsname_r");
    if (options.columns > 0 && options.rows > 0) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(options.columns);
        size.ws_row = static_cast<unsigned short>(options.rows);
        if (::ioctl(s.master, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
    }
    s.slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.slave < 0) fail("open pty slave");

    int outputPipe[2];
    int errorPipe[2];
    int pidPipe[2];
    if (::pipe2(outputPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0 ||
        ::pipe2(pidPipe, O_CLOEXEC) != 0) {
        fail("pipe2");
    }

    const int emulatorColumns = options.columns > 0 ? options.columns : 80;
    const int emulatorRows = options.rows > 0 ? options.rows : 25;
    s.terminal = vterm_new(emulatorRows, emulatorColumns);
    vterm_set_utf8(s.terminal, 1);
    vterm_output_set_callback(s.terminal, &State::onOutput, &s);
    s.screen = vterm_obtain_screen(s.terminal);
    s.callbacks.settermprop = &State::onTermProp;
    vterm_screen_set_callbacks(s.screen, &s.callbacks, &s);
    vterm_screen_enable_altscreen(s.screen, 1);
    if (options.defaultColors) {
        const VTermColor foreground = vtermColor(options.defaultColors->foreground);
        const VTermColor background = vtermColor(options.defaultColors->background);
        vterm_state_set_default_colors(vterm_obtain_state(s.terminal), &foreground, &background);
    }
    vterm_screen_reset(s.screen, 1);

    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::vector<std::string> environment{"TERM=xterm-256color"};
    for (const char* name : PassedThrough) {
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> environmentPointers;
    for (auto& entry : environment) environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.args.begin(), options.args.end());
    std::vector<char*> argumentPointers;
    for (auto& argument : arguments) argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    const char* directory = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();
    const bool jobControl = options.jobControl;
    const std::optional<uid_t> userId = options.userId;
    const std::optional<gid_t> groupId = options.groupId;
    const std::vector<ResourceLimit> resourceLimits = options.resourceLimits;
    const int parentMaster = s.master;
    const int parentSlave = s.slave;

    s.child = ::fork();
    if (s.child < 0) fail("fork");
    if (s.child == 0) {
        // The test runner may have ignored or blocked signals; the program must not inherit that.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signo = 1; signo < NSIG; ++signo) ::signal(signo, SIG_DFL);
        // Tests end programs with SIGABRT and SIGQUIT on purpose: no core files.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);

        ::setsid();
        const int terminal = ::open(slaveName, O_RDWR);
        if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) {
            childSay("harness: cannot take the pty as controlling terminal\n");
            ::_exit(127);
        }
        ::close(parentMaster);
        ::close(parentSlave);
        ::close(pidPipe[0]);

        if (jobControl) {
            int go[2];
            if (::pipe(go) != 0) ::_exit(127);
            const pid_t job = ::fork();
            if (job < 0) ::_exit(127);
            if (job > 0) {
                // The session leader: puts the job in the foreground and waits for it,
                // as a shell does, keeping the job's process group from being orphaned.
                ::setpgid(job, job);
                ::signal(SIGTTOU, SIG_IGN);
                ::tcsetpgrp(terminal, job);
                ::signal(SIGHUP, SIG_IGN);
                [[maybe_unused]] auto wrote = ::write(go[1], "g", 1);
                wrote = ::write(pidPipe[1], &job, sizeof job);
                ::close_range(0, ~0U, 0);
                int status = 0;
                while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
                }
                ::_exit(exitCodeOf(status) & 0xFF);
            }
            ::setpgid(0, 0);
            ::close(go[1]);
            char byte;
            while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::close(go[0]);
        } else {
            const pid_t self = ::getpid();
            [[maybe_unused]] const auto wrote = ::write(pidPipe[1], &self, sizeof self);
        }

        ::dup2(terminal, STDIN_FILENO);
        ::dup2(outputPipe[1], STDOUT_FILENO);
        ::dup2(errorPipe[1], STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        for (const ResourceLimit& limit : resourceLimits) {
            const rlimit value{limit.value, limit.value};
            if (::setrlimit(limit.resource, &value) != 0) {
                childSay("harness: cannot set the resource limit\n");
                ::_exit(127);
            }
        }
        // The groups first: once the user is not root, they could not be changed any more.
        if ((groupId || userId) && ::geteuid() == 0 && ::setgroups(0, nullptr) != 0) {
            childSay("harness: cannot drop the supplementary groups\n");
            ::_exit(127);
        }
        if (groupId && ::setgid(*groupId) != 0) {
            childSay("harness: cannot change the group\n");
            ::_exit(127);
        }
        if (userId && ::setuid(*userId) != 0) {
            childSay("harness: cannot change the user\n");
            ::_exit(127);
        }
        if (directory != nullptr && ::chdir(directory) != 0) {
            childSay("harness: cannot enter the working directory\n");
            ::_exit(127);
        }
        ::execve(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        childSay("harness: cannot run the program\n");
        ::_exit(127);
    }

    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    ::close(pidPipe[1]);
    s.standardOutputPipe = outputPipe[0];
    s.standardErrorPipe = errorPipe[0];
    setNonBlocking(s.master);
    setNonBlocking(s.standardOutputPipe);
    setNonBlocking(s.standardErrorPipe);
    // glibc's pidfd_open is not declared for C++ here. -1 on old kernels: the end of the
    // program is then noticed at waitExit's next look.
    s.processFd = static_cast<int>(::syscall(SYS_pidfd_open, s.child, 0));

    pollfd ready{pidPipe[0], POLLIN, 0};
    pid_t programPid = -1;
    if (::poll(&ready, 1, 10'000) > 0 &&
        ::read(pidPipe[0], &programPid, sizeof programPid) == static_cast<ssize_t>(sizeof programPid)) {
        s.program = programPid;
    } else {
        s.program = s.child;
    }
    ::close(pidPipe[0]);
}

PtySession::~PtySession() {
    State& s = *state_;
    if (!s.exitCode) {
        if (s.program != s.child && s.program > 0) ::kill(s.program, SIGKILL);
        ::kill(s.child, SIGKILL);
        int status = 0;
        while (::waitpid(s.child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closeIfOpen(s.master);
    closeIfOpen(s.slave);
    closeIfOpen(s.standardOutputPipe);
    closeIfOpen(s.standardErrorPipe);
    closeIfOpen(s.processFd);
    vterm_free(s.terminal);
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
        if (Clock::now() > deadline) throw std::runtime_error("the program does not read its input");
        s.pump(10ms, true);
    }
}

bool PtySession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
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

PtySession::CellInfo PtySession::cell(int x, int y) const {
    const State& s = *state_;
    VTermScreenCell cell{};
    VTermColor foreground{};
    VTermColor background{};
    vterm_state_get_default_colors(vterm_obtain_state(s.terminal), &foreground, &background);
    CellInfo info{" ", DefaultColor, DefaultColor, shownColor(s.screen, foreground),
                  shownColor(s.screen, background)};
    if (x < 1 || y < 1 || x > columns() || y > rows()) return info;
    if (!vterm_screen_get_cell(s.screen, VTermPos{y - 1, x - 1}, &cell)) return info;
    if (cell.chars[0] != 0 && cell.chars[0] != static_cast<std::uint32_t>(-1)) {
        info.text.clear();
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            appendUtf8(info.text, cell.chars[i]);
        }
    }
    info.foreground = consoleColor(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    info.background = consoleColor(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    info.shownForeground = shownColor(s.screen, cell.fg);
    info.shownBackground = shownColor(s.screen, cell.bg);
    if (cell.attrs.reverse) std::swap(info.shownForeground, info.shownBackground);
    return info;
}

std::string PtySession::rowText(int y) const {
    std::string text;
    for (int x = 1; x <= columns(); ++x) text += cell(x, y).text;
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::string PtySession::screenText() const {
    std::string text;
    for (int y = 1; y <= rows(); ++y) {
        if (y > 1) text += '\n';
        text += rowText(y);
    }
    const auto end = text.find_last_not_of('\n');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

PtySession::CursorInfo PtySession::cursor() const {
    const State& s = *state_;
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(s.terminal), &position);
    return CursorInfo{position.col + 1, position.row + 1, s.cursorVisible, s.cursorShape};
}

int PtySession::columns() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(state_->terminal, &rows, &columns);
    return columns;
}

int PtySession::rows() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(state_->terminal, &rows, &columns);
    return rows;
}

bool PtySession::usedAlternateScreen() const { return state_->alternateScreen; }

void PtySession::resize(int columns, int rows) {
    State& s = *state_;
    // What the program wrote for the old size is read at the old size.
    s.drainAll();
    vterm_set_size(s.terminal, rows, columns);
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

DetachedRun runWithoutTerminal(const std::string& program, std::vector<std::string> args,
                               std::chrono::milliseconds timeout) {
    int outputPipe[2];
    int errorPipe[2];
    if (::pipe2(outputPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) fail("pipe2");
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argumentPointers;
    for (auto& argument : arguments) argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    std::vector<std::string> environment{"TERM=xterm-256color"};
    for (const char* name : PassedThrough) {
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> environmentPointers;
    for (auto& entry : environment) environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signo = 1; signo < NSIG; ++signo) ::signal(signo, SIG_DFL);
        ::setsid();  // a new session has no controlling terminal
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(outputPipe[1], STDOUT_FILENO);
        ::dup2(errorPipe[1], STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::execve(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        childSay("harness: cannot run the program\n");
        ::_exit(127);
    }
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);

    DetachedRun run;
    const auto deadline = Clock::now() + timeout;
    std::array<pollfd, 2> fds = {pollfd{outputPipe[0], POLLIN, 0}, pollfd{errorPipe[0], POLLIN, 0}};
    std::array<std::string*, 2> sinks = {&run.standardOutput, &run.standardError};
    int open = 2;
    bool timedOut = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const auto got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& entry : fds) {
        if (entry.fd >= 0) ::close(entry.fd);
    }
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!timedOut) run.exitCode = exitCodeOf(status);
    return run;
}

std::string binaryDirectory() {
    const char* directory = std::getenv("LEARNING_BIN_DIR");
    return directory != nullptr ? directory : "";
}

}  // namespace harness
