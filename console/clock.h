// The clocks of the console and its speaker: monotonic time for waits and tones, the time of day.
#pragma once

#include <cstdint>

#include <time.h>

namespace console {

// Nanoseconds on CLOCK_MONOTONIC: waits, deadlines and tone timing, which a change of the
// system time must not move.
inline std::int64_t monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Nanoseconds since the epoch on CLOCK_REALTIME, as finely as the system tells them.
inline std::uint64_t timeOfDayNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
           static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace console
