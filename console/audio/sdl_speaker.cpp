// The SDL speaker: opens the device on a start-up thread and renders the sound source in
// SDL's audio callback.
#include "console/audio/sdl_speaker.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "console/sound_backend.h"
#include "console/audio/sdl_library.h"
#include "console/audio/square_wave.h"
#include "console/clock.h"

namespace console::audio {
namespace {

using Clock = std::chrono::steady_clock;

// SDL's drivers that reach no sound card or server: the disk driver writes a file, which a
// second open would start afresh, and the dummy driver throws the samples away. Such a device
// stays open and is parked by holding its lock, which leaves SDL's audio thread asleep (SDL 2
// keeps that thread writing silence while a device is merely paused). Every other device is
// closed after a silence, so that no stream to a card or a sound server stays open.
constexpr std::array<std::string_view, 2> HeldDrivers = {"disk", "dummy"};

bool heldOpen(const char* driver) {
    return driver != nullptr &&
           std::find(HeldDrivers.begin(), HeldDrivers.end(), driver) != HeldDrivers.end();
}

}  // namespace

struct SdlSpeaker::Shared {
    explicit Shared(SdlSpeakerOptions speakerOptions) : options(std::move(speakerOptions)) {}

    const SdlSpeakerOptions options;

    // The tone asked for last (0: silence, ClipFrequency: a clip), written under mutex.
    std::atomic<int> frequencyHz{0};

    std::mutex mutex;
    std::condition_variable changed;
    bool shutdown = false;     // the speaker is being destroyed
    bool finished = false;     // the start-up thread has closed all it opened
    std::uint64_t starts = 0;  // tones started so far
    Clock::time_point silentSince = Clock::now();

    std::atomic<Backend> backend{Backend::StartingUp};
    std::atomic<bool> parked{false};
    std::atomic<int> sampleRate{0};

    SoundSource source;

    static void audioCallback(void* userdata, Uint8* stream, int length) {
        static_cast<Shared*>(userdata)->fill(stream, length);
    }
    void fill(Uint8* stream, int length);

    void run();
    void sound(const SdlLibrary& sdl);
    SDL_AudioDeviceID open(const SdlLibrary& sdl, SDL_AudioSpec& obtained);
    void serve(const SdlLibrary& sdl, SDL_AudioDeviceID device, bool held);
    void finish();
};

void SdlSpeaker::Shared::fill(Uint8* stream, int length) {
    // The stream is signed 16-bit mono in native byte order, as the device was opened.
    std::array<std::int16_t, 256> chunk{};
    std::size_t bytesLeft = length > 0 ? static_cast<std::size_t>(length) : 0;
    while (bytesLeft >= sizeof(std::int16_t)) {
        const std::size_t count = std::min(chunk.size(), bytesLeft / sizeof(std::int16_t));
        source.fill(std::span(chunk.data(), count));
        std::memcpy(stream, chunk.data(), count * sizeof(std::int16_t));
        stream += count * sizeof(std::int16_t);
        bytesLeft -= count * sizeof(std::int16_t);
    }
    if (bytesLeft > 0) *stream = 0;
}

void SdlSpeaker::Shared::run() {
    if (options.beforeStartUp) options.beforeStartUp();
    const SdlLibrary* sdl = nullptr;
    bool started = false;
    auto load = [&] {
        sdl = loadSdlLibrary();
        if (sdl == nullptr) return;
        {
            std::lock_guard lock(mutex);
            if (shutdown) return;
        }
        started = sdl->initSubSystem(SDL_INIT_AUDIO) == 0;
        // SDL keeps its error text per thread and frees it itself only on threads it made.
        sdl->tlsCleanup();
    };
    // Loading SDL, some forty libraries, is most of the start-up's work. The device is
    // opened back here: SDL's audio thread takes the priority of its opener.
    runAtLowestPriority(load);
    if (started) {
        sound(*sdl);
        sdl->tlsCleanup();
    } else if (sdl != nullptr) {
        sdl->quitSubSystem(SDL_INIT_AUDIO);
        sdl->tlsCleanup();
    }
    // Whether SDL played or failed to start, nothing of it is needed any more.
    if (sdl != nullptr) releaseSdlLibrary();
    finish();
}

SDL_AudioDeviceID SdlSpeaker::Shared::open(const SdlLibrary& sdl, SDL_AudioSpec& obtained) {
    SDL_AudioSpec wanted{};
    wanted.freq = std::clamp(options.sampleRate, 8000, 192000);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 16, 8192));
    wanted.callback = audioCallback;
    wanted.userdata = this;
    obtained = {};
    const SDL_AudioDeviceID device =
        sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device != 0 && obtained.freq <= 0) {
        sdl.closeAudioDevice(device);
        return 0;
    }
    return device;
}

void SdlSpeaker::Shared::sound(const SdlLibrary& sdl) {
    bool stopping = false;
    {
        std::lock_guard lock(mutex);
        stopping = shutdown;
    }
    if (stopping) {
        sdl.quitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_AudioSpec obtained{};
    SDL_AudioDeviceID device = open(sdl, obtained);
    if (device == 0) {
        sdl.quitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    sampleRate.store(obtained.freq);
    // What was asked for before the device was ready stays silent.
    source.clearPending();

    // SDL opens a device paused. It starts parked: held, or closed again at once.
    const bool held = heldOpen(sdl.getCurrentAudioDriver());
    if (held) {
        source.begin(obtained.freq, SoundSource::Timing::NextBuffer);
        sdl.lockAudioDevice(device);
        sdl.pauseAudioDevice(device, 0);
    } else {
        sdl.closeAudioDevice(device);
        device = 0;
    }
    serve(sdl, device, held);
    sdl.quitSubSystem(SDL_INIT_AUDIO);
    parked.store(false);
}

// Parks the device after a silence and wakes it for the next tone, until shutdown.
void SdlSpeaker::Shared::serve(const SdlLibrary& sdl, SDL_AudioDeviceID device, bool held) {
    std::unique_lock lock(mutex);
    std::uint64_t startsServed = starts;
    parked.store(true);
    backend.store(Backend::Audio);
    changed.notify_all();
    while (!shutdown) {
        if (parked.load()) {
            if (starts == startsServed) {
                changed.wait(lock);
                continue;
            }
            if (held) {
                // The lock is the one that holds the callback back: the same thread that
                // took it gives it back.
                sdl.unlockAudioDevice(device);
            } else {
                // Opened for this tune: the device begins late by the opening's time, and
                // the source keeps every note's length from the first one on.
                lock.unlock();
                SDL_AudioSpec reopened{};
                device = open(sdl, reopened);
                if (device != 0) {
                    // SDL may fill up to two buffers ahead of what is heard.
                    source.begin(reopened.freq, SoundSource::Timing::Timed,
                                 2 * std::int64_t{reopened.samples});
                    sdl.pauseAudioDevice(device, 0);
                }
                lock.lock();
                if (device == 0) {
                    // Not this time; the next tone tries again.
                    startsServed = starts;
                    continue;
                }
            }
            parked.store(false);
        }
        startsServed = starts;
        if (frequencyHz.load() != 0) {
            changed.wait(lock);
            continue;
        }
        const Clock::time_point parkAt = silentSince + options.parkAfterSilence;
        if (Clock::now() < parkAt) {
            changed.wait_until(lock, parkAt);
            continue;
        }
        if (held) {
            sdl.lockAudioDevice(device);
        } else {
            lock.unlock();
            sdl.closeAudioDevice(device);
            device = 0;
            lock.lock();
        }
        parked.store(true);
    }
    frequencyHz.store(0);
    if (device != 0) {
        if (held && parked.load()) sdl.unlockAudioDevice(device);
        lock.unlock();
        sdl.closeAudioDevice(device);
    }
}

void SdlSpeaker::Shared::finish() {
    std::lock_guard lock(mutex);
    if (backend.load() != Backend::Audio) backend.store(Backend::Silent);
    finished = true;
    changed.notify_all();
}

SdlSpeaker::SdlSpeaker(SdlSpeakerOptions options)
    : shared_(std::make_shared<Shared>(std::move(options))) {
    startUp_ = startAudioThread([shared = shared_] { shared->run(); });
}

SdlSpeaker::~SdlSpeaker() {
    std::unique_lock lock(shared_->mutex);
    shared_->frequencyHz.store(0);
    shared_->source.requestTone(0, console::monotonicNanoseconds());
    shared_->shutdown = true;
    shared_->changed.notify_all();
    const bool finished = shared_->changed.wait_for(lock, std::chrono::seconds(1),
                                                    [this] { return shared_->finished; });
    lock.unlock();
    // A start-up stuck in a sound server must not keep the program from ending; the thread
    // owns its share of the state and stops at its next step.
    if (finished) {
        startUp_.join();
    } else {
        startUp_.detach();
    }
}

void SdlSpeaker::start(int frequencyHz) {
    if (frequencyHz <= 0) return stop();
    // The moment asked for is now, however long the lock takes.
    const std::int64_t nowNs = console::monotonicNanoseconds();
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->frequencyHz.load() != frequencyHz) {
            shared_->source.requestTone(frequencyHz, nowNs);
            shared_->frequencyHz.store(frequencyHz);
        }
        ++shared_->starts;
    }
    shared_->changed.notify_all();
}

void SdlSpeaker::startSamples(SampleClip clip) {
    const std::int64_t nowNs = console::monotonicNanoseconds();
    {
        std::lock_guard lock(shared_->mutex);
        shared_->source.requestClip(std::move(clip), nowNs);
        shared_->frequencyHz.store(ClipFrequency);
        ++shared_->starts;
    }
    shared_->changed.notify_all();
}

void SdlSpeaker::stop() {
    const std::int64_t nowNs = console::monotonicNanoseconds();
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->frequencyHz.load() == 0) return;
        shared_->source.requestTone(0, nowNs);
        shared_->frequencyHz.store(0);
        shared_->silentSince = Clock::now();
    }
    shared_->changed.notify_all();
}

SdlSpeaker::Backend SdlSpeaker::backend() const { return shared_->backend.load(); }

bool SdlSpeaker::parked() const { return shared_->parked.load(); }

int SdlSpeaker::sampleRate() const { return shared_->sampleRate.load(); }

std::vector<RenderedChange> SdlSpeaker::renderedChanges() const {
    return shared_->source.renderedChanges();
}

}  // namespace console::audio
