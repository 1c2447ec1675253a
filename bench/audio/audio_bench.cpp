// The system speaker's costs: latency to a tone's first sample, CPU while a tone sounds and
// while a program waits at a prompt, the start of a program with and without a device, and
// the timing of a tune when there is no device.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "bench/support/start_to_screen.h"
#include "console/audio/sdl_speaker.h"
#include "console/console.h"
#include "tests/support/memory_host.h"
#include "tests/audio/speaker_driving.h"
#include "tests/audio/tone_analysis.h"

namespace {

using console::audio::RenderedChange;
using console::audio::SdlSpeaker;
using console::audio::SdlSpeakerOptions;
using namespace audio_test;

double processCpuSeconds() {
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// Drivers that stand in for a device here: "disk" writes the stream to /dev/null at the
// device's pace, "dummy" throws it away.
void useDriver(const char* driver) {
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
}

bool openAudio(SdlSpeaker& speaker, benchmark::State& state) {
    if (eventually([&] { return speaker.backend() != SdlSpeaker::Backend::StartingUp; }) &&
        speaker.backend() == SdlSpeaker::Backend::Audio) {
        return true;
    }
    state.SkipWithError("no audio device");
    return false;
}

// From start to the callback that renders the tone's first sample; the device's own
// buffering (a few ms on a real one) comes on top. Arg 1: the device parked before each
// tone, as after a prompt; arg 0: a change of note while the stream runs.
void SoundToFirstSample(benchmark::State& state, const char* driver) {
    useDriver(driver);
    const bool afterPark = state.range(0) == 1;
    SdlSpeakerOptions options;
    options.parkAfterSilence = afterPark ? std::chrono::milliseconds(0) : std::chrono::hours(1);
    SdlSpeaker speaker(std::move(options));
    if (!openAudio(speaker, state)) return;
    speaker.start(300);
    eventually([&] { return !speaker.renderedChanges().empty(); });
    int frequency = 400;
    double longest = 0;
    std::minstd_rand random(7);
    for (auto _ : state) {
        if (afterPark) {
            speaker.stop();
            eventually([&] { return speaker.parked(); });
        }
        // The log keeps the latest 64 changes: a new one shows as a new last entry.
        const std::int64_t previous = speaker.renderedChanges().back().renderedAtNs;
        // A program asks at any moment of the device's cycle, not just after a callback.
        state.PauseTiming();
        sleepUntilNs(monotonicNs() + static_cast<std::int64_t>(random() % 5'000'000));
        state.ResumeTiming();
        speaker.start(frequency);
        eventually([&] { return speaker.renderedChanges().back().renderedAtNs != previous; });
        const RenderedChange change = speaker.renderedChanges().back();
        const double latency =
            static_cast<double>(change.renderedAtNs - change.requestedAtNs) * 1e-9;
        state.SetIterationTime(latency);
        longest = std::max(longest, latency);
        frequency = frequency == 400 ? 300 : 400;
    }
    state.counters["max_us"] = longest * 1e6;
    speaker.stop();
}
BENCHMARK_CAPTURE(SoundToFirstSample, disk, "disk")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(SoundToFirstSample, dummy, "dummy")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// CPU of the whole process over two seconds, as a share of one core. Arg 1: a tone sounds;
// arg 0: silence long enough for the device to be parked, as at a prompt.
void CpuOverTwoSeconds(benchmark::State& state, const char* driver) {
    useDriver(driver);
    const bool tone = state.range(0) == 1;
    SdlSpeaker speaker;
    if (!openAudio(speaker, state)) return;
    speaker.start(400);
    eventually([&] { return !speaker.renderedChanges().empty(); });
    if (!tone) {
        speaker.stop();
        eventually([&] { return speaker.parked(); });
    }
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        sleepUntilNs(monotonicNs() + 2'000'000'000);
        cpu = processCpuSeconds() - before;
    }
    state.counters["cpu_percent"] = cpu / 2.0 * 100.0;
    speaker.stop();
}
BENCHMARK_CAPTURE(CpuOverTwoSeconds, disk, "disk")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CpuOverTwoSeconds, dummy, "dummy")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// makeSystemSpeaker's own cost on the program's thread: SDL starts behind it.
void MakeSystemSpeaker(benchmark::State& state) {
    useDriver("disk");
    for (auto _ : state) {
        auto speaker = console::makeSystemSpeaker();
        state.PauseTiming();
        speaker.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(MakeSystemSpeaker)->Unit(benchmark::kMicrosecond)->Iterations(50);

// mathdrill from exec until its first screen stands, with a device (SDL's disk driver),
// with none (a driver SDL does not have, and ALSA without a card) and with audio left out.
void StartToFirstScreen(benchmark::State& state, const char* driver) {
    harness::Options options;
    if (driver != nullptr) {
        options.environment = {std::string("SDL_AUDIODRIVER=") + driver,
                               "SDL_DISKAUDIOFILE=/dev/null"};
    }
    bench::timeStartToScreen(state, "mathdrill", "anna NIMESI", options);
}
BENCHMARK_CAPTURE(StartToFirstScreen, withDevice, "disk")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StartToFirstScreen, noDriver, "nosuchdriver")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(StartToFirstScreen, alsaWithoutCard, "alsa")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The silent fallback on the real clock: the farewell tune (1800 ms written) through a
// console whose waits sleep on CLOCK_MONOTONIC, as the terminal host's do. The counter is
// how much longer than written it took.
class SleepingHost : public console::MemoryHost {
public:
    explicit SleepingHost(console::Speaker& speaker) : speaker_(speaker) {}
    void startTone(int frequencyHz) override { speaker_.start(frequencyHz); }
    void stopTone() override { speaker_.stop(); }
    void sleepMs(int milliseconds) override {
        sleepUntilNs(monotonicNs() + std::int64_t{milliseconds} * 1'000'000);
    }

private:
    console::Speaker& speaker_;
};

void SilentFarewellTune(benchmark::State& state) {
    useDriver("nosuchdriver");
    SdlSpeaker speaker;
    eventually([&] { return speaker.backend() == SdlSpeaker::Backend::Silent; });
    const auto& farewell = programTunes()[3];
    double overMs = 0;
    for (auto _ : state) {
        SleepingHost host(speaker);
        std::string report;
        const std::int64_t started = monotonicNs();
        console::runProgram(
            host, [&](console::Console& console) { console.playTune(farewell.notes); }, report);
        overMs = static_cast<double>(monotonicNs() - started) * 1e-6 - 1800.0;
    }
    state.counters["over_written_ms"] = overMs;
}
BENCHMARK(SilentFarewellTune)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
