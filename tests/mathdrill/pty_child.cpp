// A child at the real terminal.
#include "tests/mathdrill/pty_child.h"

#include "tests/drill/drill_test_support.h"

namespace drill_test {

std::optional<int> waitingProblem(const harness::PtySession& session) {
    const auto cursor = session.cursor();
    // rowText drops the blank behind the question mark.
    const std::string row = session.rowText(cursor.y) + " ";
    const std::size_t end = row.rfind("=? ");
    // end counts from 0 and the cursor from 1. In "+3+4=? " end is 4, the three characters fill
    // columns 5 to 7, and the cursor must stand in column 8. An older problem higher up or an
    // answer already begun fails this test.
    if (end == std::string::npos || static_cast<int>(end) + 4 != cursor.x) return std::nullopt;
    return lastProblemValue(row.substr(0, end + 3));
}

std::optional<int> waitForProblem(harness::PtySession& session) {
    std::optional<int> value;
    const bool waiting = session.waitUntil([&] {
        // Kept from inside the wait, so the value belongs to the very screen that ended it.
        value = waitingProblem(session);
        return value.has_value();
    });
    return waiting ? value : std::nullopt;
}

bool answerProblem(harness::PtySession& session, bool right) {
    const auto value = waitForProblem(session);
    if (!value) return false;
    session.type(std::to_string(right ? *value : *value + 1) + "\r");
    // Without this wait the next call could read the same problem again and answer it twice.
    return session.waitUntil([&] { return session.cursor().x == 1; });
}

std::string balanceBox(const harness::PtySession& session) {
    const std::string row = session.rowText(2);
    return row.size() > 59 ? row.substr(59) : "";
}

int rowWith(const harness::PtySession& session, const std::string& utf8) {
    // The topmost match wins.
    for (int y = 1; y <= session.rows(); ++y) {
        if (session.rowText(y).find(utf8) != std::string::npos) return y;
    }
    return 0;
}

}  // namespace drill_test
