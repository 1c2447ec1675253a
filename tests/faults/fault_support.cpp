// The fault tests' shared helpers.
#include "tests/faults/fault_support.h"

#include <stdexcept>

#include "tests/mathdrill/pty_child.h"
#include "tests/support/transcripts.h"

namespace faults {

harness::Options in(const Directory& directory) {
    harness::Options options;
    // Only the directory is set here; callers add a size limit, user or terminal size to the
    // returned options.
    options.workingDirectory = directory.path();
    return options;
}

void waitUntil(harness::PtySession& session, const std::function<bool()>& condition,
               std::string_view what, std::chrono::milliseconds timeout) {
    if (session.waitUntil(condition, timeout)) return;
    // Thrown because a gtest ASSERT would leave only this helper, and the calling test would type
    // on.
    throw std::runtime_error("waited in vain for " + std::string(what) + "; the screen:\n" +
                             session.screenText() + "\nstandard error: " + session.standardError());
}

// Text left on the screen by an earlier step satisfies this at once, so a prompt that recurs needs
// a count instead.
void waitFor(harness::PtySession& session, std::string_view utf8,
             std::chrono::milliseconds timeout) {
    // Built by appending: g++ 12 at -O2 sees a false overlap in "\"" + string.
    std::string what = "\"";
    what += utf8;
    what += '"';
    waitUntil(
        session, [&] { return session.screenText().find(utf8) != std::string::npos; }, what,
        timeout);
}

int countOnScreen(const harness::PtySession& session, std::string_view utf8) {
    return test_support::countOf(session.screenText(), utf8);
}

// The count is the total on the screen, not the new ones: with one marker still standing, the next
// call passes 2. Overshooting it times out too.
void typeAndCount(harness::PtySession& session, std::string_view line, std::string_view marker,
                  int count) {
    session.type(std::string(line) + "\r");
    waitUntil(
        session, [&] { return countOnScreen(session, marker) == count; },
        std::to_string(count) + " times \"" + std::string(marker) + "\" after " +
            std::string(line));
}

void answer(harness::PtySession& session, bool right) {
    // A wrong answer that is taken is no failure; only a false result throws.
    if (!drill_test::answerProblem(session, right)) {
        throw std::runtime_error("no problem was taken; the screen:\n" + session.screenText());
    }
}

void waitForMainMenu(harness::PtySession& session) {
    waitUntil(
        session,
        [&] {
            const std::string screen = session.screenText();
            // Checking both ends keeps a half-drawn menu, or one with text after its prompt, from
            // passing.
            return screen.starts_with("\nHALUATKO:") && screen.ends_with("english ?");
        },
        "the main menu");
}

}  // namespace faults
