// Without a device, and while one is still opening, tunes keep their timing exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <optional>

#include "console/audio/sdl_speaker.h"
#include "console/console.h"
#include "tests/support/memory_host.h"
#include "tests/audio/speaker_driving.h"
#include "tests/audio/tone_analysis.h"

namespace {

using audio_test::eventually;
using audio_test::programTunes;
using console::audio::SdlSpeaker;
using console::audio::SdlSpeakerOptions;

// The in-memory host's virtual clock and tone record, with the tones also sent to a
// real speaker as the terminal host sends them.
class SpeakingHost : public console::MemoryHost {
public:
    explicit SpeakingHost(console::Speaker& speaker) : speaker_(speaker) {}
    void startTone(int frequencyHz) override {
        speaker_.start(frequencyHz);
        MemoryHost::startTone(frequencyHz);
    }
    void stopTone() override {
        speaker_.stop();
        MemoryHost::stopTone();
    }

private:
    console::Speaker& speaker_;
};

// Plays every program tune on a console over the host and checks the tones and the clock.
void expectTunesTimedExactly(console::Speaker& speaker) {
    SpeakingHost host(speaker);
    std::string report;
    const int exitCode = console::runProgram(
        host, {&host},
        [](console::Console& console) {
            for (const auto& tune : programTunes()) console.playTune(tune.notes);
        },
        report);
    EXPECT_EQ(exitCode, 0);
    std::vector<console::MemoryHost::PlayedNote> expected;
    std::uint64_t total = 0;
    for (const auto& tune : programTunes()) {
        for (const console::Note& note : tune.notes) {
            expected.push_back({note.frequencyHz, static_cast<std::uint64_t>(note.durationMs)});
            total += static_cast<std::uint64_t>(note.durationMs);
        }
    }
    EXPECT_EQ(host.playedNotes(), expected);
    EXPECT_EQ(host.nowMs(), total);
    EXPECT_EQ(report, "");
}

TEST(AudioSilentFallback, WithoutADeviceTunesKeepTheirTiming) {
    ::setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    SdlSpeaker speaker;
    ASSERT_TRUE(eventually([&] { return speaker.backend() == SdlSpeaker::Backend::Silent; }));
    expectTunesTimedExactly(speaker);
    EXPECT_TRUE(speaker.renderedChanges().empty());
}

TEST(AudioSilentFallback, WhileTheDeviceIsOpeningTunesKeepTheirTiming) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::latch release(1);
    SdlSpeakerOptions options;
    options.beforeStartUp = [&] { release.wait(); };
    std::optional<SdlSpeaker> speaker(std::move(options));
    // A start-up that never gets anywhere holds up no start or stop.
    expectTunesTimedExactly(*speaker);
    EXPECT_EQ(speaker->backend(), SdlSpeaker::Backend::StartingUp);
    release.count_down();
    ASSERT_TRUE(eventually([&] { return speaker->backend() == SdlSpeaker::Backend::Audio; }));
    // Every tone was asked for before the device was ready: none of them sounded.
    EXPECT_TRUE(speaker->renderedChanges().empty());
    speaker.reset();
}

}  // namespace
