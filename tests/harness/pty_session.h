// Runs a real program in a pseudo-terminal and reads its screen back through a libvterm
// TerminalView.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include "tests/support/programs.h"
#include "tests/support/terminal_view.h"

namespace harness {

using namespace std::chrono_literals;

// A limit set on the program alone (soft and hard), e.g. RLIMIT_FSIZE for a full disk.
struct ResourceLimit {
    int resource;
    rlim_t value;
};

// The colours and cells of the emulated terminal.
using test_support::BlackOnWhite;
using test_support::DefaultColor;
using test_support::OtherColor;
using test_support::Rgb;
using test_support::TerminalColors;

struct Options {
    std::vector<std::string> args;         // after the program's own name
    std::string workingDirectory;          // empty: the test's own
    std::vector<std::string> environment;  // "NAME=value", added to TERM=xterm-256color, or
                                           // in the place of the same name passed through
    int columns = 80;                      // 0 × 0: the pty is never given a size (the
    int rows = 25;                         // emulator then stays 80 × 25)
    // Runs the program in a foreground process group of its own under a session leader
    // that waits for it, as a job-control shell does. Without it the program is the session
    // leader, its process group is orphaned and the kernel discards SIGTSTP's stop.
    bool jobControl = false;
    // Set in the program just before it starts, after the terminal has been taken: run as
    // another user (supplementary groups dropped), for permissions that hold even where the
    // tests run as root.
    std::optional<uid_t> userId;
    std::optional<gid_t> groupId;
    std::vector<ResourceLimit> resourceLimits;
    // The emulator's own colours; unset: libvterm's light grey on black.
    std::optional<TerminalColors> defaultColors;
    // The emulator reads the program's output as ISO-8859-1, not UTF-8.
    bool latin1 = false;
    // Standard output on the pty too, as a shell starts a program; standardOutput() then
    // stays empty.
    bool outputOnTerminal = false;
    // The pty's echo at the start; off as an editor's shell buffer (Emacs' M-x shell) sets
    // it, showing what is typed itself.
    bool echo = true;
};

class PtySession {
public:
    // Starts program (a path) with the pty slave as its controlling terminal and standard
    // input; standard output and standard error go to pipes of their own. Throws
    // std::runtime_error when the pty or the process cannot be set up.
    explicit PtySession(const std::string& program, Options options = {});
    // Kills a program still running (SIGKILL) and reaps it.
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Sends bytes as typed keys (UTF-8, escape sequences as a terminal sends them).
    void type(std::string_view bytes);

    // How long a wait gives the program by default. A wait ends as soon as its condition
    // holds, so this only bounds a failing test; it is long enough for a drill's tunes and
    // saves on a machine busy with sanitizer builds. A wait for what must not happen passes
    // a short timeout of its own.
    static constexpr std::chrono::milliseconds DefaultWait = 15s;

    // Reads the program's output until the condition holds or the timeout passes; the
    // screen accessors below show what has been read so far.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = DefaultWait);
    // utf8 anywhere on the screen (within one row).
    bool waitForText(std::string_view utf8, std::chrono::milliseconds timeout = DefaultWait);
    // The cursor at 1-based column x, row y.
    bool waitForCursor(int x, int y, std::chrono::milliseconds timeout = DefaultWait);

    // Row y (1-based) as UTF-8, trailing blanks removed.
    std::string rowText(int y) const;
    // Every row joined by '\n', trailing blanks and trailing blank rows removed.
    std::string screenText() const;

    using CellInfo = test_support::CellInfo;
    // The cell at 1-based column x, row y.
    CellInfo cell(int x, int y) const;

    using CursorShape = test_support::CursorShape;
    using CursorInfo = test_support::CursorInfo;
    CursorInfo cursor() const;
    int columns() const;
    int rows() const;
    // Whether the program ever switched to the alternate screen.
    bool usedAlternateScreen() const;
    // The rows that scrolled off the top of the screen so far (TerminalView::scrolledOff).
    const std::vector<std::string>& scrolledOff() const;

    // TIOCSWINSZ on the master (the program gets SIGWINCH) and the emulator's new size.
    void resize(int columns, int rows);
    // Writes bytes to the terminal as another program on it would (a shell while the
    // program is stopped, say): they reach the emulator like the program's own output.
    void writeToTerminal(std::string_view bytes);
    // Closes the master: the terminal goes away (SIGHUP, then EIO for the program).
    void hangUp();
    // Sends signo to the program.
    void signal(int signo);
    // The program's process id.
    pid_t pid() const;
    // Whether the program is stopped (job control) right now.
    bool isStopped() const;

    // Waits for the program to end: its exit code, 128 + the signal that killed it, or
    // nullopt on timeout. Everything it wrote is read before this returns.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = 10s);
    // All the program wrote to standard output and standard error so far.
    const std::string& standardOutput();
    const std::string& standardError();
    // The pty's modes now (a slave kept open by the harness): after exit, what the program
    // left behind. Throws std::runtime_error after hangUp.
    termios terminalModes() const;
    termios terminalModesAfterExit() const { return terminalModes(); }
    // Every byte the program wrote to the pty.
    std::string rawOutput() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How a program run without any terminal ended.
struct DetachedRun {
    std::optional<int> exitCode;  // as PtySession::waitExit; nullopt: killed at the timeout
    std::string standardOutput;
    std::string standardError;
};

struct DetachedOptions {
    // Standard input: these bytes through a pipe, then its end; nullopt: /dev/null.
    std::optional<std::string> input;
    std::string workingDirectory;          // empty: the test's own
    std::vector<std::string> environment;  // "NAME=value", added to TERM=xterm-256color
    // As in Options: another user, and the supplementary groups dropped.
    std::optional<uid_t> userId;
    std::optional<gid_t> groupId;
    std::chrono::milliseconds timeout = 10s;  // then the program is killed
};

// Runs program in a new session without a controlling terminal, as a shell runs a data tool
// or a pipeline does, and waits for it. Standard input is fed while both outputs are read,
// so that neither side can block the other; a program that stops reading early only ends
// its input.
DetachedRun runWithoutTerminal(const std::string& program, const std::vector<std::string>& args,
                               const DetachedOptions& options);
// The same with standard input from /dev/null.
DetachedRun runWithoutTerminal(const std::string& program, std::vector<std::string> args = {},
                               std::chrono::milliseconds timeout = 10s);

// The directory of the programs under test.
using test_support::binaryDirectory;

}  // namespace harness
