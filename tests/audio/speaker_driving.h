// Driving a speaker in a test the way the terminal host does: tones timed on CLOCK_MONOTONIC.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "console/clock.h"
#include "console/console.h"
#include "console/speaker.h"

namespace audio_test {

inline std::int64_t monotonicNs() { return console::monotonicNanoseconds(); }

inline void sleepUntilNs(std::int64_t deadline) {
    const timespec until{static_cast<time_t>(deadline / 1'000'000'000),
                         static_cast<long>(deadline % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {}
}

// sound and delayMs per note, then noSound.
inline void playTune(console::Speaker& speaker, std::span<const console::Note> notes) {
    for (const console::Note& note : notes) {
        const std::int64_t started = monotonicNs();
        speaker.start(note.frequencyHz);
        sleepUntilNs(started + std::int64_t{note.durationMs} * 1'000'000);
    }
    speaker.stop();
}

// Polls condition until it holds or timeout passes.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const std::int64_t deadline = monotonicNs() + timeout.count() * 1'000'000;
    while (!condition()) {
        if (monotonicNs() > deadline) return false;
        sleepUntilNs(monotonicNs() + 1'000'000);
    }
    return true;
}

}  // namespace audio_test
