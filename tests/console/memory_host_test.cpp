// The in-memory host's contract that dialogue tests rely on: key delivery, pauses, the clock.
#include <gtest/gtest.h>

#include "tests/support/memory_host.h"

namespace console {
namespace {

// Checks how the in-memory host hands out keys, signals pauses and stops, and moves its virtual
// clock, which advances by timeouts and sleeps.
TEST(MemoryHost, DeliversKeysUntilALoneEscThenPausesThenRunsOut) {
    MemoryHost host(
        "ab\x1b[Ac\x1b"
        "d");
    std::string bytes;
    EXPECT_EQ(host.readTerminal(bytes, -1), InputEvent::Bytes);
    EXPECT_EQ(bytes, "ab\x1b[Ac\x1b") << "an escape sequence stays whole, a lone Esc ends the read";
    // The pause after a lone Esc shows up as one Timeout, which lets a reader take Esc as a key
    // before d arrives. The full 50 ms is added to the clock.
    EXPECT_EQ(host.readTerminal(bytes, 50), InputEvent::Timeout);
    EXPECT_EQ(host.nowMs(), 50u);
    EXPECT_EQ(host.readTerminal(bytes, 50), InputEvent::Bytes);
    // A read appends to bytes and does not clear it, so the text of the first read is still in
    // front.
    EXPECT_EQ(bytes,
              "ab\x1b[Ac\x1b"
              "d");
    EXPECT_EQ(host.readTerminal(bytes, 50), InputEvent::Timeout);
    EXPECT_EQ(host.nowMs(), 100u);
    EXPECT_EQ(host.pendingStop(), StopRequest::None);
    // Once the keys are gone, a read with a limit still times out; the one with -1 gets the stop,
    // and only then is the request pending.
    EXPECT_EQ(host.readTerminal(bytes, -1), InputEvent::Stop);
    EXPECT_EQ(host.pendingStop(), StopRequest::HangUp);
}

TEST(MemoryHost, StopsWithTheChosenRequestAndKeepsAVirtualClock) {
    MemoryHost host("x");
    host.stopWhenKeysRunOut(StopRequest::Break);
    std::string bytes;
    EXPECT_EQ(host.readTerminal(bytes, -1), InputEvent::Bytes);
    EXPECT_EQ(host.pendingStop(), StopRequest::None);
    EXPECT_EQ(host.readTerminal(bytes, -1), InputEvent::Stop);
    EXPECT_EQ(host.pendingStop(), StopRequest::Break);

    host.sleepMs(250);
    host.startTone(440);
    host.sleepMs(100);
    host.stopTone();
    EXPECT_EQ(host.nowMs(), 350u);
    // Each event holds the time and the frequency, with 0 for the stop.
    EXPECT_EQ(host.toneEvents(), (std::vector<MemoryHost::ToneEvent>{{250, 440}, {350, 0}}));
    const std::uint64_t first = host.timeOfDayNanoseconds();
    // The two readings must differ although no virtual time passes between them.
    EXPECT_LT(first, host.timeOfDayNanoseconds());
}

}  // namespace
}  // namespace console
