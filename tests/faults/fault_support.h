// What the fault tests share: a directory whose whole content is compared before and after a
// fault, waits that fail loudly, and the checks of a terminal handed back.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "harness/pty_session.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/program_checks.h"
#include "tests/support/programs.h"
#include "tests/support/scratch_directory.h"

namespace faults {

using namespace std::chrono_literals;

using test_support::programPath;

// A directory whose whole content is compared before and after a fault.
using Directory = test_support::ScratchDirectory;
using test_support::Entry;
using test_support::Snapshot;
using test_support::without;

// Options that start a program in directory on an 80 × 25 pty.
harness::Options in(const Directory& directory);

using test_support::playerRecord;
using test_support::vocabularyFile;

// Waits that throw, with the screen in the message, instead of letting a script run on.
void waitFor(harness::PtySession& session, std::string_view utf8,
             std::chrono::milliseconds timeout = 10s);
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

using test_support::expectNothingOutside80x25;
using test_support::expectRuntimeError;
using test_support::expectTerminalHandedBack;

}  // namespace faults
