// Preloaded into a program under test: a time of day that starts at the same moment in every
// run and moves on by a microsecond at each look, so that two runs with the same keys draw
// the same problems and words. Every other clock is the system's.
#include <dlfcn.h>
#include <time.h>

namespace {

constexpr long long StartSeconds = 1'718'000'000;  // a day in 2024
long long looks = 0;

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
    if (clock == CLOCK_REALTIME) {
        ++looks;
        now->tv_sec = static_cast<time_t>(StartSeconds + looks / 1'000'000);
        now->tv_nsec = static_cast<long>(looks % 1'000'000 * 1'000);
        return 0;
    }
    using ClockGettime = int (*)(clockid_t, timespec*);
    static const auto systemClock =
        reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return systemClock(clock, now);
}
