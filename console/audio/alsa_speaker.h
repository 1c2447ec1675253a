// The system speaker on ALSA's own library: a stream opened for each tune and closed soon
// after it, so that an idle program holds no stream, and a sound server or a sound card is
// left to rest between tunes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/sound_presence.h"
#include "console/audio/sound_source.h"
#include "console/speaker.h"

namespace console::audio {

struct AlsaSpeakerOptions {
    // The ALSA device; "default" follows the machine's and the user's configuration, which
    // leads to PulseAudio or PipeWire where one of them runs.
    std::string device = "default";
    int sampleRate = 48000;
    // The device's buffer: what the writer keeps ahead of what is heard. Every sound is that
    // much later than asked for, and a busy machine may hold the writer up that long.
    std::chrono::microseconds bufferTime{20000};
    // Silence after which the stream is closed, and ALSA's configuration and plug-ins let go.
    std::chrono::milliseconds closeAfterSilence{500};
    // Where the machine may play, when the caller has looked already (see
    // sound_presence.h); unset, the speaker looks itself, at the machine as this process
    // sees it. Where there is nowhere it stays silent, and loads nothing and starts no
    // thread. Tests that play to a file give all three.
    std::optional<SoundOutlets> outlets;
    // Runs first on the speaker's thread; tests use it to hold the start back.
    std::function<void()> beforeStartUp;
    // Made on the speaker's thread when ALSA is missing, or cannot play while a sound server
    // seems to run: the speaker then hands every tone to it.
    std::function<std::unique_ptr<Speaker>()> fallback;
};

// start and stop never wait: ALSA is loaded, checked and later fed on a thread of the
// speaker's own. Tones asked for before the device was found to work stay silent. The look
// for a card or a server is a few file lookups, made on the caller's thread; where it finds
// none the speaker is silent at once and no thread is started, so that an idle program on
// a machine without sound keeps nothing of a thread's.
class AlsaSpeaker final : public Speaker {
public:
    enum class Backend { StartingUp, Audio, Silent, Fallback };

    explicit AlsaSpeaker(AlsaSpeakerOptions options = {});
    // Stops the sound and closes the stream. Waits a bounded time for a thread stuck in a
    // sound server, and then leaves it behind.
    ~AlsaSpeaker() override;
    AlsaSpeaker(const AlsaSpeaker&) = delete;
    AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

    void start(int frequencyHz) override;
    void startSamples(SampleClip clip) override;
    void stop() override;
    bool starting() const override { return backend() == Backend::StartingUp; }

    Backend backend() const;
    // Whether a stream is open now.
    bool streamOpen() const;
    // Whether ALSA's library is loaded now.
    bool libraryLoaded() const;
    // The stream's sample rate once the backend is Audio, 0 before.
    int sampleRate() const;
    // The latest changes rendered (up to 64), oldest first.
    std::vector<RenderedChange> renderedChanges() const;

    struct Shared;  // what the speaker's thread and the program's share

private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace console::audio
