// The speaker behind the console's tones: a backend that sounds a square wave or a clip of
// samples, or stays silent.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace console {

// Samples to play as they are: signed 16-bit mono at sampleRateHz, resampled to the stream.
struct SampleClip {
    std::shared_ptr<const std::vector<std::int16_t>> samples;
    int sampleRateHz = 0;
};

// Every call returns at once; the sound follows on the speaker's own thread. Tones and clips
// take turns on one stream and are timed on one clock (CLOCK_MONOTONIC, the console's), each
// placed at the moment it was asked for, so a caller keeps the timing by waiting on that
// clock between calls, as the console does between the notes of a tune.
class Speaker {
public:
    virtual ~Speaker() = default;
    // Starts (or changes to) a tone of frequencyHz > 0; it sounds until stop.
    virtual void start(int frequencyHz) = 0;
    // Starts a clip in place of any tone (synthesized speech, say); it sounds once, to its
    // end, unless stop or a start comes first. Speakers without a stream ignore it.
    virtual void startSamples(SampleClip) {}
    virtual void stop() = 0;
    // Still finding out whether and how it can play: what is asked for now stays silent.
    // A caller that must be heard (speech) waits for the end of it.
    virtual bool starting() const { return false; }
};

// Makes no sound; the console's waits keep the timing by themselves.
class SilentSpeaker final : public Speaker {
public:
    void start(int) override {}
    void stop() override {}
};

// Sounds another speaker's clips but none of its tones: the quiet mode with speech on.
class ToneSilencedSpeaker final : public Speaker {
public:
    explicit ToneSilencedSpeaker(std::unique_ptr<Speaker> speaker) : speaker_(std::move(speaker)) {}
    void start(int) override {}
    void startSamples(SampleClip clip) override { speaker_->startSamples(std::move(clip)); }
    void stop() override { speaker_->stop(); }
    bool starting() const override { return speaker_->starting(); }

private:
    std::unique_ptr<Speaker> speaker_;
};

// The speaker the terminal programs use: real audio where the machine has it, silence
// otherwise. Never writes anything to the terminal. Whether the machine may play at all is
// looked up here from a few files (see audio/sound_presence.h); a sound library is loaded
// and opened on the speaker's own thread, never on the caller's, and only where it may.
std::unique_ptr<Speaker> makeSystemSpeaker();

}  // namespace console
