// The SDL speaker: opens the device on a start-up thread, renders the square wave in the
// audio callback and times each change of tone against the monotonic clock.
#include "console/audio/sdl_speaker.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "console/audio/sdl_library.h"
#include "console/audio/square_wave.h"
#include "console/clock.h"

namespace console::audio {
namespace {

using Clock = std::chrono::steady_clock;

// Drivers whose device SDL feeds from a thread of its own, the one that calls the
// callback. SDL keeps that thread writing silence while a device is paused, so these are
// parked by holding the device lock, which leaves the thread asleep. Drivers that call the
// callback from a sound server's thread (PipeWire, JACK) must never be held up that way:
// they are merely paused.
constexpr std::array<std::string_view, 6> OwnThreadDrivers = {"alsa", "pulseaudio", "sndio",
                                                              "dsp",  "disk",       "dummy"};

bool feedsFromOwnThread(const char* driver) {
    return driver != nullptr && std::find(OwnThreadDrivers.begin(), OwnThreadDrivers.end(),
                                          driver) != OwnThreadDrivers.end();
}

constexpr std::size_t ChangeLogSize = 64;

// One slot of the change log; atomic so that a reader never races the callback.
struct LoggedChange {
    std::atomic<int> frequencyHz{0};
    std::atomic<std::int64_t> frame{0};
    std::atomic<std::int64_t> requestedAtNs{0};
    std::atomic<std::int64_t> renderedAtNs{0};
};

}  // namespace

struct SdlSpeaker::Shared {
    explicit Shared(SdlSpeakerOptions speakerOptions) : options(std::move(speakerOptions)) {}

    const SdlSpeakerOptions options;

    // The tone the callback renders (0: silence), written by start and stop under mutex.
    std::atomic<int> frequencyHz{0};
    std::atomic<std::int64_t> requestedAtNs{0};

    std::mutex mutex;
    std::condition_variable changed;
    bool shutdown = false;     // the speaker is being destroyed
    bool finished = false;     // the start-up thread has closed all it opened
    std::uint64_t starts = 0;  // tones started so far
    Clock::time_point silentSince = Clock::now();

    std::atomic<Backend> backend{Backend::StartingUp};
    std::atomic<bool> parked{false};
    std::atomic<int> sampleRate{0};

    // The callback's own: set up before the device first calls it.
    std::optional<SquareWave> wave;
    int renderedFrequencyHz = 0;
    std::int64_t framesRendered = 0;

    std::array<LoggedChange, ChangeLogSize> changeLog;
    std::atomic<std::uint64_t> changesLogged{0};

    static void audioCallback(void* userdata, Uint8* stream, int length) {
        static_cast<Shared*>(userdata)->fill(stream, length);
    }
    void fill(Uint8* stream, int length);
    void logChange(int frequency);

    void run();
    void sound(const SdlLibrary& sdl);
    void serve(const SdlLibrary& sdl, SDL_AudioDeviceID device, bool ownThread);
    void finish();
};

void SdlSpeaker::Shared::fill(Uint8* stream, int length) {
    const int frequency = frequencyHz.load(std::memory_order_acquire);
    if (frequency != renderedFrequencyHz) {
        logChange(frequency);
        renderedFrequencyHz = frequency;
    }
    // The stream is signed 16-bit mono in native byte order, as the device was opened.
    std::array<std::int16_t, 256> chunk{};
    std::size_t bytesLeft = length > 0 ? static_cast<std::size_t>(length) : 0;
    while (bytesLeft >= sizeof(std::int16_t)) {
        const std::size_t count = std::min(chunk.size(), bytesLeft / sizeof(std::int16_t));
        wave->render(std::span(chunk.data(), count), frequency);
        std::memcpy(stream, chunk.data(), count * sizeof(std::int16_t));
        stream += count * sizeof(std::int16_t);
        bytesLeft -= count * sizeof(std::int16_t);
        framesRendered += static_cast<std::int64_t>(count);
    }
    if (bytesLeft > 0) *stream = 0;
}

void SdlSpeaker::Shared::logChange(int frequency) {
    const std::uint64_t index = changesLogged.load(std::memory_order_relaxed);
    LoggedChange& slot = changeLog[index % ChangeLogSize];
    slot.frequencyHz.store(frequency, std::memory_order_relaxed);
    slot.frame.store(framesRendered, std::memory_order_relaxed);
    slot.requestedAtNs.store(requestedAtNs.load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
    slot.renderedAtNs.store(console::monotonicNanoseconds(), std::memory_order_relaxed);
    changesLogged.store(index + 1, std::memory_order_release);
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
    // Loading SDL, some forty libraries, is most of the start-up's work. It runs at the
    // lowest priority, so that on a single CPU the program's first screen comes first. The
    // device is opened back here: SDL's audio thread takes the priority of its opener.
    try {
        std::thread loader([&] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            load();
        });
        loader.join();
    } catch (const std::system_error&) {
        load();
    }
    if (started) {
        sound(*sdl);
        sdl->tlsCleanup();
    }
    finish();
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
    SDL_AudioSpec wanted{};
    wanted.freq = std::clamp(options.sampleRate, 8000, 192000);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 16, 8192));
    wanted.callback = audioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device =
        sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0 || obtained.freq <= 0) {
        if (device != 0) sdl.closeAudioDevice(device);
        sdl.quitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    wave.emplace(obtained.freq);
    sampleRate.store(obtained.freq);

    // SDL opens a device paused. It starts parked: a tone asked for before now stays silent.
    const bool ownThread = feedsFromOwnThread(sdl.getCurrentAudioDriver());
    if (ownThread) {
        sdl.lockAudioDevice(device);
        sdl.pauseAudioDevice(device, 0);
    }
    serve(sdl, device, ownThread);

    frequencyHz.store(0);
    if (parked.load() && ownThread) sdl.unlockAudioDevice(device);
    sdl.closeAudioDevice(device);
    sdl.quitSubSystem(SDL_INIT_AUDIO);
    parked.store(false);
}

// Parks the device after a silence and wakes it for the next tone, until shutdown.
void SdlSpeaker::Shared::serve(const SdlLibrary& sdl, SDL_AudioDeviceID device, bool ownThread) {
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
            // The lock is the one that holds the callback back: the same thread that took
            // it gives it back.
            if (ownThread) {
                sdl.unlockAudioDevice(device);
            } else {
                sdl.pauseAudioDevice(device, 0);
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
        if (ownThread) {
            sdl.lockAudioDevice(device);
        } else {
            sdl.pauseAudioDevice(device, 1);
        }
        parked.store(true);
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
    // Signals are the terminal host's, and wake its waits on the program's own thread. The
    // start-up thread, and every thread SDL and the sound libraries start from it, inherit
    // this mask; faults stay deliverable so that a crash there is still reported.
    sigset_t blocked;
    ::sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
        ::sigdelset(&blocked, fault);
    }
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    try {
        startUp_ = std::thread([shared = shared_] { shared->run(); });
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

SdlSpeaker::~SdlSpeaker() {
    std::unique_lock lock(shared_->mutex);
    shared_->frequencyHz.store(0);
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
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->frequencyHz.load() != frequencyHz) {
            shared_->requestedAtNs.store(console::monotonicNanoseconds(),
                                         std::memory_order_relaxed);
            shared_->frequencyHz.store(frequencyHz, std::memory_order_release);
        }
        ++shared_->starts;
    }
    shared_->changed.notify_all();
}

void SdlSpeaker::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->frequencyHz.load() == 0) return;
        shared_->requestedAtNs.store(console::monotonicNanoseconds(), std::memory_order_relaxed);
        shared_->frequencyHz.store(0, std::memory_order_release);
        shared_->silentSince = Clock::now();
    }
    shared_->changed.notify_all();
}

SdlSpeaker::Backend SdlSpeaker::backend() const { return shared_->backend.load(); }

bool SdlSpeaker::parked() const { return shared_->parked.load(); }

int SdlSpeaker::sampleRate() const { return shared_->sampleRate.load(); }

std::vector<RenderedChange> SdlSpeaker::renderedChanges() const {
    const std::uint64_t logged = shared_->changesLogged.load(std::memory_order_acquire);
    const std::uint64_t first = logged > ChangeLogSize ? logged - ChangeLogSize : 0;
    std::vector<RenderedChange> changes;
    changes.reserve(static_cast<std::size_t>(logged - first));
    for (std::uint64_t index = first; index < logged; ++index) {
        const LoggedChange& slot = shared_->changeLog[index % ChangeLogSize];
        changes.push_back({slot.frequencyHz.load(std::memory_order_relaxed),
                           slot.frame.load(std::memory_order_relaxed),
                           slot.requestedAtNs.load(std::memory_order_relaxed),
                           slot.renderedAtNs.load(std::memory_order_relaxed)});
    }
    return changes;
}

}  // namespace console::audio
