// What the fault tests share: a directory whose whole content is compared before and after a
// fault, waits that fail loudly, and the checks of a terminal handed back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/pty_session.h"

namespace faults {

using namespace std::chrono_literals;

// The path of a program under test in $LEARNING_BIN_DIR.
std::string programPath(const std::string& name);

// One entry of a directory as a fault must leave it: its kind and, for a regular file, its
// bytes and permission bits; for a link, where it points.
struct Entry {
    enum class Kind { File, Directory, Link, Fifo, Other };
    Kind kind = Kind::File;
    std::string content;
    unsigned mode = 0;
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;  // by path relative to the directory
std::ostream& operator<<(std::ostream& out, const Snapshot& snapshot);

// A fresh directory under the temporary one, open to every user, removed with all it holds.
class Directory {
public:
    Directory();
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
    void write(std::string_view name, std::string_view bytes) const;
    // The file's bytes; "" for a file that is missing.
    std::string read(std::string_view name) const;
    bool has(std::string_view name) const;
    // Every entry below the directory, recursively.
    Snapshot snapshot() const;

private:
    std::string path_;
};

// Options that start a program in directory on an 80 × 25 pty.
harness::Options in(const Directory& directory);

// A 23-byte player record: the count little-endian, the name's length, the name and zeros.
// The name is code page 437.
std::string playerRecord(std::int16_t count, std::string_view name);
// A whole `sanat` as wordguess writes it: slot 0 all zero, the words (code page 437) with
// spaces behind them, blank slots up to 200, then the count little-endian.
std::string vocabularyFile(const std::vector<std::string>& words);

// Waits that throw, with the screen in the message, instead of letting a script run on.
void waitFor(harness::PtySession& session, std::string_view utf8, std::chrono::milliseconds timeout = 10s);
void waitUntil(harness::PtySession& session, const std::function<bool()>& condition,
               std::string_view what, std::chrono::milliseconds timeout = 10s);
// How often utf8 stands on the screen.
int countOnScreen(const harness::PtySession& session, std::string_view utf8);
// Types line and Enter, then waits until the screen shows marker count times.
void typeAndCount(harness::PtySession& session, std::string_view line, std::string_view marker,
                  int count);

// The drills: types the right (or a wrong) answer to the problem waiting now.
void answer(harness::PtySession& session, bool right = true);
// The main menu of wordguess in Finnish, just drawn.
void waitForMainMenu(harness::PtySession& session);

// After the program has ended on a live terminal: line editing, echo and signals are back,
// the cursor shows, and text the shell writes next comes in the terminal's own colours.
void expectTerminalHandedBack(harness::PtySession& session);
// Nothing has been drawn outside the top-left 80 × 25 of a larger terminal.
void expectNothingOutside80x25(const harness::PtySession& session);

}  // namespace faults
