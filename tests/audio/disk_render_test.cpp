// The tone stream as SDL renders it, through its disk driver into a file of samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <latch>
#include <memory>
#include <optional>

#include "console/audio/sdl_speaker.h"
#include "tests/audio/speaker_driving.h"
#include "tests/audio/tone_analysis.h"

namespace {

using console::audio::RenderedChange;
using console::audio::SdlSpeaker;
using console::audio::SdlSpeakerOptions;
using namespace audio_test;
using namespace std::chrono_literals;

constexpr double MsPerNs = 1e-6;
// Silence rendered after a tune before the file is closed: ten buffers.
constexpr std::int64_t TrailingFrames = 1920;

class AudioDiskRender : public testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("audio-disk-" + std::to_string(::getpid()) + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove(file_); }

    SdlSpeaker& openSpeaker(SdlSpeakerOptions options = {}) {
        speaker_.emplace(std::move(options));
        return *speaker_;
    }
    void waitForAudio() {
        ASSERT_TRUE(eventually([&] { return speaker_->backend() != SdlSpeaker::Backend::StartingUp; }));
        ASSERT_EQ(speaker_->backend(), SdlSpeaker::Backend::Audio);
        ASSERT_EQ(speaker_->sampleRate(), 48000);
    }
    // Waits until the callback has rendered the last change asked for and some frames
    // after it, then closes the device, which completes the file.
    std::vector<RenderedChange> finish(int expectedChanges) {
        std::vector<RenderedChange> changes;
        EXPECT_TRUE(eventually([&] {
            changes = speaker_->renderedChanges();
            return static_cast<int>(changes.size()) >= expectedChanges &&
                   std::filesystem::file_size(file_) / 2 >
                       static_cast<std::uintmax_t>(changes.back().frame + TrailingFrames);
        }));
        speaker_.reset();
        return changes;
    }

    std::filesystem::path file_;
    std::optional<SdlSpeaker> speaker_;
};

// Each note as a change in the log: the callback met every start and stop within one
// buffer (4 ms) and some slack, so each note lasted as long as it was asked for, within
// 5 ms. How long it was asked for is the driving thread's affair (the host's sleepMs);
// it is checked only for never falling short of the written duration.
void expectTimedLikeTheTune(const std::vector<RenderedChange>& changes,
                            std::span<const console::Note> notes) {
    ASSERT_EQ(changes.size(), notes.size() + 1);
    for (std::size_t index = 0; index < notes.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "note " << index);
        EXPECT_EQ(changes[index].frequencyHz, notes[index].frequencyHz);
        const auto milliseconds = [&](auto RenderedChange::*field) {
            return static_cast<double>(changes[index + 1].*field - changes[index].*field) * MsPerNs;
        };
        const double requested = milliseconds(&RenderedChange::requestedAtNs);
        // A start or stop reads the clock a little after the driver does.
        EXPECT_GE(requested, notes[index].durationMs - 0.5);
        EXPECT_NEAR(milliseconds(&RenderedChange::renderedAtNs), requested, 5.0);
    }
    EXPECT_EQ(changes.back().frequencyHz, 0);
    for (const RenderedChange& change : changes) {
        EXPECT_LT(static_cast<double>(change.renderedAtNs - change.requestedAtNs) * MsPerNs, 10.0);
    }
}

// The file holds the notes the log shows, at their frequencies within 1 %, each as many
// frames long as the log says within a half-wave, and nothing else.
void expectHeardLikeTheTune(const std::vector<std::int16_t>& samples,
                            const std::vector<RenderedChange>& changes,
                            std::span<const console::Note> notes) {
    const auto heard = splitIntoNotes(samples, 48000);
    ASSERT_EQ(heard.size(), notes.size());
    for (std::size_t index = 0; index < notes.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "note " << index);
        const double wanted = notes[index].frequencyHz;
        EXPECT_NEAR(heard[index].frequencyHz, wanted, wanted * 0.01);
        const std::int64_t logged = changes[index + 1].frame - changes[index].frame;
        EXPECT_NEAR(static_cast<double>(heard[index].frames), static_cast<double>(logged),
                    48000.0 / (2 * 40));
    }
    // Frames before the first note are silence SDL wrote while the device opened.
    const std::int64_t leading = heard.front().firstFrame - changes.front().frame;
    EXPECT_GE(leading, 0);
    EXPECT_GE(static_cast<std::int64_t>(samples.size()) - leading - changes.back().frame,
              TrailingFrames);
}

class AudioDiskRenderTune : public AudioDiskRender,
                            public testing::WithParamInterface<NamedTune> {};

TEST_P(AudioDiskRenderTune, SoundsEachNoteAtItsFrequencyForItsDuration) {
    const NamedTune& tune = GetParam();
    SdlSpeaker& speaker = openSpeaker();
    ASSERT_NO_FATAL_FAILURE(waitForAudio());
    playTune(speaker, tune.notes);
    const auto changes = finish(static_cast<int>(tune.notes.size()) + 1);
    expectTimedLikeTheTune(changes, tune.notes);
    expectHeardLikeTheTune(readSamples(file_), changes, tune.notes);
}

INSTANTIATE_TEST_SUITE_P(AudioProgramTunes, AudioDiskRenderTune, testing::ValuesIn(programTunes()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioDiskRender, AToneAskedForBeforeTheDeviceIsReadyStaysSilent) {
    std::latch release(1);
    SdlSpeakerOptions options;
    options.beforeStartUp = [&] { release.wait(); };
    SdlSpeaker& speaker = openSpeaker(std::move(options));
    EXPECT_EQ(speaker.backend(), SdlSpeaker::Backend::StartingUp);
    speaker.start(400);
    release.count_down();
    ASSERT_NO_FATAL_FAILURE(waitForAudio());
    // The early tone is still asked for, but only the next one sounds.
    const console::Note next[] = {{600, 200}};
    playTune(speaker, next);
    const auto changes = finish(2);
    expectTimedLikeTheTune(changes, next);
    expectHeardLikeTheTune(readSamples(file_), changes, next);
}

TEST_F(AudioDiskRender, TheFirstToneAfterAParkStartsPromptlyAndKeepsItsLength) {
    SdlSpeakerOptions options;
    options.parkAfterSilence = 100ms;
    SdlSpeaker& speaker = openSpeaker(std::move(options));
    ASSERT_NO_FATAL_FAILURE(waitForAudio());
    EXPECT_TRUE(speaker.parked());
    const console::Note first[] = {{300, 100}};
    playTune(speaker, first);
    ASSERT_TRUE(eventually([&] { return speaker.renderedChanges().size() == 2; }));
    EXPECT_FALSE(speaker.parked());
    ASSERT_TRUE(eventually([&] { return speaker.parked(); }));
    const console::Note second[] = {{600, 200}};
    playTune(speaker, second);
    const auto changes = finish(4);
    const std::vector<RenderedChange> afterPark(changes.begin() + 2, changes.end());
    expectTimedLikeTheTune(afterPark, second);
    const auto heard = splitIntoNotes(readSamples(file_), 48000);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[1].frequencyHz, 600, 6);
    EXPECT_NEAR(static_cast<double>(heard[1].frames), static_cast<double>(changes[3].frame - changes[2].frame), 40);
}

}  // namespace
