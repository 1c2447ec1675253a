// The tone stream as SDL renders it, through its disk driver into a file of samples.
//
// Every length is counted in frames, never on the clock: the test holds each note until the
// file shows that the note's duration in frames has been rendered, and the disk driver runs
// at a sixth of real time, so that a busy machine delaying a thread by several
// milliseconds changes no figure. How soon a change sounds on the clock is measured by the
// audio benchmark (bench/audio).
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

constexpr int SampleRate = 48000;
constexpr std::int64_t FramesPerMs = SampleRate / 1000;
constexpr std::int64_t BufferFrames = 192;
// The disk driver's pause after each 4 ms buffer: a sixth of real time, so that the test
// notices a note's end well within one buffer.
constexpr const char* DiskDelayMs = "24";
// The disk driver writes through stdio, so the file grows in steps of its 4 KiB buffer: the
// test may see a note's end up to this many frames late.
constexpr std::int64_t WriteBackFrames = 4096 / 2;
// Silence rendered after a tune before the file is closed: ten buffers.
constexpr std::int64_t TrailingFrames = 10 * BufferFrames;

class AudioDiskRender : public testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("audio-disk-" + std::to_string(::getpid()) + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", DiskDelayMs, 1);
    }
    void TearDown() override { std::filesystem::remove(file_); }

    SdlSpeaker& openSpeaker(SdlSpeakerOptions options = {}) {
        speaker_.emplace(std::move(options));
        return *speaker_;
    }
    void waitForAudio() {
        ASSERT_TRUE(
            eventually([&] { return speaker_->backend() != SdlSpeaker::Backend::StartingUp; }));
        ASSERT_EQ(speaker_->backend(), SdlSpeaker::Backend::Audio);
        ASSERT_EQ(speaker_->sampleRate(), SampleRate);
    }

    // Frames in the file so far: never more than the disk driver has written.
    std::int64_t fileFrames() const {
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(file_, error);
        return error ? 0 : static_cast<std::int64_t>(bytes / 2);
    }

    // Where callback frame `changeFrame`, at which a tone began, lies in the file: at its
    // first sound from `from` on. The file runs ahead of the callback's count by the silence
    // SDL wrote while the callback did not run.
    std::int64_t fileFrameOf(std::int64_t changeFrame, std::int64_t from) {
        std::int64_t firstSound = -1;
        EXPECT_TRUE(eventually([&] {
            const std::vector<std::int16_t> samples = readSamples(file_);
            for (auto at = static_cast<std::size_t>(from); at < samples.size(); ++at) {
                if (samples[at] != 0) {
                    firstSound = static_cast<std::int64_t>(at);
                    return true;
                }
            }
            return false;
        }));
        return firstSound - changeFrame;
    }

    // Plays the notes and the stop after them as the host does, but holds each note until
    // the file shows its duration in frames rendered, rather than for its duration on the
    // clock.
    void playTune(std::span<const console::Note> notes) {
        auto ask = [&](int frequencyHz) {
            const std::size_t before = speaker_->renderedChanges().size();
            if (frequencyHz > 0) {
                speaker_->start(frequencyHz);
            } else {
                speaker_->stop();
            }
            std::vector<RenderedChange> changes;
            EXPECT_TRUE(eventually([&] {
                changes = speaker_->renderedChanges();
                return changes.size() > before;
            }));
            return changes.empty() ? std::int64_t{0} : changes.back().frame;
        };
        std::optional<std::int64_t> offset;
        for (const console::Note& note : notes) {
            const std::int64_t from = fileFrames();
            const std::int64_t startFrame = ask(note.frequencyHz);
            if (!offset) offset = fileFrameOf(startFrame, from);
            const std::int64_t until =
                startFrame + *offset + std::int64_t{note.durationMs} * FramesPerMs;
            EXPECT_TRUE(eventually([&] { return fileFrames() >= until; }));
        }
        ask(0);
    }

    // Waits until the file holds some silence after the last change asked for, then closes
    // the device, which completes the file.
    std::vector<RenderedChange> finish(int expectedChanges) {
        std::vector<RenderedChange> changes;
        EXPECT_TRUE(eventually([&] {
            changes = speaker_->renderedChanges();
            return static_cast<int>(changes.size()) >= expectedChanges &&
                   fileFrames() > changes.back().frame + TrailingFrames;
        }));
        speaker_.reset();
        return changes;
    }

    std::filesystem::path file_;
    std::optional<SdlSpeaker> speaker_;
};

// Each note as a change in the log, at its frequency, and as many frames long as it was
// held: never shorter than its duration, and longer by no more than the file's write-back
// step and the two buffers within which a change is rendered.
void expectTimedLikeTheTune(const std::vector<RenderedChange>& changes,
                            std::span<const console::Note> notes) {
    ASSERT_EQ(changes.size(), notes.size() + 1);
    for (std::size_t index = 0; index < notes.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "note " << index);
        EXPECT_EQ(changes[index].frequencyHz, notes[index].frequencyHz);
        const std::int64_t rendered = changes[index + 1].frame - changes[index].frame;
        const std::int64_t duration = std::int64_t{notes[index].durationMs} * FramesPerMs;
        EXPECT_GE(rendered, duration);
        EXPECT_LE(rendered, duration + WriteBackFrames + 2 * BufferFrames);
    }
    EXPECT_EQ(changes.back().frequencyHz, 0);
}

// The file holds the notes the log shows, at their frequencies within 1 %, each as many
// frames long as the log says within a half-wave, and nothing else.
void expectHeardLikeTheTune(const std::vector<std::int16_t>& samples,
                            const std::vector<RenderedChange>& changes,
                            std::span<const console::Note> notes) {
    const auto heard = splitIntoNotes(samples, SampleRate);
    ASSERT_EQ(heard.size(), notes.size());
    for (std::size_t index = 0; index < notes.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "note " << index);
        const double wanted = notes[index].frequencyHz;
        EXPECT_NEAR(heard[index].frequencyHz, wanted, wanted * 0.01);
        const std::int64_t logged = changes[index + 1].frame - changes[index].frame;
        EXPECT_NEAR(static_cast<double>(heard[index].frames), static_cast<double>(logged),
                    SampleRate / (2 * 40.0));
    }
    // Frames before the first note are silence SDL wrote while the device opened.
    const std::int64_t leading = heard.front().firstFrame - changes.front().frame;
    EXPECT_GE(leading, 0);
    EXPECT_GE(static_cast<std::int64_t>(samples.size()) - leading - changes.back().frame,
              TrailingFrames);
}

class AudioDiskRenderTune : public AudioDiskRender,
                            public testing::WithParamInterface<console::NamedTune> {};

TEST_P(AudioDiskRenderTune, SoundsEachNoteAtItsFrequencyForItsDuration) {
    const console::NamedTune& tune = GetParam();
    openSpeaker();
    ASSERT_NO_FATAL_FAILURE(waitForAudio());
    playTune(tune.notes);
    const auto changes = finish(static_cast<int>(tune.notes.size()) + 1);
    expectTimedLikeTheTune(changes, tune.notes);
    expectHeardLikeTheTune(readSamples(file_), changes, tune.notes);
}

INSTANTIATE_TEST_SUITE_P(AudioProgramTunes, AudioDiskRenderTune, testing::ValuesIn(programTunes()),
                         [](const auto& generated) { return std::string(generated.param.name); });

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
    playTune(next);
    const auto changes = finish(2);
    expectTimedLikeTheTune(changes, next);
    expectHeardLikeTheTune(readSamples(file_), changes, next);
}

TEST_F(AudioDiskRender, TheFirstToneAfterAParkSoundsAndKeepsItsLength) {
    SdlSpeakerOptions options;
    // Longer than the trailing silence and the write-back step take to reach the file at
    // the slowed rate (about 500 ms), or the file would stop short of them.
    options.parkAfterSilence = 800ms;
    SdlSpeaker& speaker = openSpeaker(std::move(options));
    ASSERT_NO_FATAL_FAILURE(waitForAudio());
    EXPECT_TRUE(speaker.parked());
    const console::Note first[] = {{300, 100}};
    playTune(first);
    ASSERT_EQ(speaker.renderedChanges().size(), 2u);
    EXPECT_FALSE(speaker.parked());
    ASSERT_TRUE(eventually([&] { return speaker.parked(); }));
    const console::Note second[] = {{600, 200}};
    playTune(second);
    const auto changes = finish(4);
    const std::vector<RenderedChange> afterPark(changes.begin() + 2, changes.end());
    expectTimedLikeTheTune(afterPark, second);
    const auto heard = splitIntoNotes(readSamples(file_), SampleRate);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[1].frequencyHz, 600, 6);
    EXPECT_NEAR(static_cast<double>(heard[1].frames),
                static_cast<double>(changes[3].frame - changes[2].frame), 40);
}

}  // namespace
