// A child at the real terminal: reads each problem off the pty screen and answers it.
#pragma once

#include <optional>
#include <string>

#include "harness/pty_session.h"
#include "tests/support/programs.h"

namespace drill_test {

using test_support::programPath;

// The value of the problem that waits for its answer now, with the cursor behind its "=? ".
std::optional<int> waitingProblem(const harness::PtySession& session);
// Waits until a problem waits for its answer: the cursor behind "=? " on its row. The value
// of that problem, or nullopt on timeout.
std::optional<int> waitForProblem(harness::PtySession& session);
// Types the right (or a wrong) answer to the waiting problem and waits until it is taken: the
// cursor back in column 1 after the echo. False when no problem came or it was not taken.
bool answerProblem(harness::PtySession& session, bool right = true);
// The text from column 60 of row 2 on.
std::string balanceBox(const harness::PtySession& session);
// The 1-based row whose text contains utf8, or 0.
int rowWith(const harness::PtySession& session, const std::string& utf8);

}  // namespace drill_test
