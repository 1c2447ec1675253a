// The system speaker on SDL2's audio, where the machine has no ALSA library of its own, or
// where SDL_AUDIODRIVER names one of SDL's drivers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "console/audio/sound_source.h"
#include "console/speaker.h"

namespace console::audio {

struct SdlSpeakerOptions {
    int sampleRate = 48000;
    // 4 ms: a note begins and ends within one buffer of the moment it was asked for.
    int bufferFrames = 192;
    // Silence after which the device is parked, so that a prompt costs no CPU for audio. A
    // device that stands for a sound card or server is parked by closing it, so that no
    // stream stays open between tunes; SDL's file and dummy drivers are held where they are.
    std::chrono::milliseconds parkAfterSilence{1000};
    // Runs first on the start-up thread; tests use it to hold the device back.
    std::function<void()> beforeStartUp;
};

// start and stop never wait for the device: SDL starts on a thread of its own, and until a
// device is open, or when there is none, tones are silent and their timing untouched. When
// SDL's start fails, the library is let go again.
class SdlSpeaker final : public Speaker {
public:
    enum class Backend { StartingUp, Audio, Silent };

    explicit SdlSpeaker(SdlSpeakerOptions options = {});
    // Stops the tone and closes the device. Waits a bounded time for a start-up still
    // under way (a sound server that does not answer) and then leaves it behind.
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void start(int frequencyHz) override;
    void startSamples(SampleClip clip) override;
    void stop() override;
    bool starting() const override { return backend() == Backend::StartingUp; }

    Backend backend() const;
    // Whether the device is parked (held or closed) after a silence.
    bool parked() const;
    // The device's sample rate once the backend is Audio, 0 before.
    int sampleRate() const;
    // The latest changes the callback rendered (up to 64), oldest first.
    std::vector<RenderedChange> renderedChanges() const;

    struct Shared;  // the state the start-up thread and the audio callback share

private:
    // Shared with the start-up thread, which may outlive the speaker (see the destructor).
    std::shared_ptr<Shared> shared_;
    std::thread startUp_;
};

}  // namespace console::audio
