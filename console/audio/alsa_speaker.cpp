// The ALSA speaker: finds out on its own thread whether ALSA can play, then opens a stream
// for each tune, writes the sound source into it at the device's pace and closes it after a
// silence.
#include "console/audio/alsa_speaker.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "console/audio/alsa_library.h"
#include "console/clock.h"
#include "console/sound_backend.h"

namespace console::audio {
namespace {

void sleepNs(std::int64_t nanoseconds) {
    const timespec pause{static_cast<time_t>(nanoseconds / 1'000'000'000),
                         static_cast<long>(nanoseconds % 1'000'000'000)};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

struct AlsaSpeaker::Shared {
    explicit Shared(AlsaSpeakerOptions speakerOptions) : options(std::move(speakerOptions)) {}

    const AlsaSpeakerOptions options;

    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;     // the thread has closed and let go of all it took
    int frequencyHz = 0;       // asked for last (ClipFrequency: a clip)
    std::uint64_t starts = 0;  // sounds started so far
    std::unique_ptr<Speaker> fallback;

    std::atomic<bool> shutdown{false};
    std::atomic<Backend> backend{Backend::StartingUp};
    std::atomic<bool> streamOpen{false};
    std::atomic<bool> libraryLoaded{false};
    std::atomic<int> sampleRate{0};

    SoundSource source;
    AlsaLibrary alsa;  // the thread's own

    void run(SoundOutlets outlets);
    bool check();
    snd_pcm_t* open(snd_pcm_uframes_t& bufferFrames, snd_pcm_uframes_t& periodFrames);
    void serve();
    void play();
    void finish();
};

// On the speaker's thread, where the constructor found somewhere to play.
void AlsaSpeaker::Shared::run(SoundOutlets outlets) {
    if (options.beforeStartUp) options.beforeStartUp();
    if (shutdown.load()) return finish();

    bool loaded = false;
    bool playable = false;
    // Loading ALSA and what its configuration brings in (PulseAudio's client and some thirty
    // libraries behind it) runs at the lowest priority, off the way to the first screen.
    runAtLowestPriority([&] {
        loaded = loadAlsaLibrary(alsa);
        libraryLoaded.store(loaded);
        playable = loaded && check();
    });
    if (playable) {
        serve();
        unloadAlsaLibrary(alsa);
        libraryLoaded.store(false);
        return finish();
    }
    unloadAlsaLibrary(alsa);
    libraryLoaded.store(false);
    // SDL reaches servers that ALSA's configuration does not lead to, at some fifty
    // libraries' cost: only where ALSA is missing, or a server seems to be there.
    if (options.fallback && (!loaded || outlets.server) && !shutdown.load()) {
        std::unique_ptr<Speaker> other = options.fallback();
        std::lock_guard lock(mutex);
        fallback = std::move(other);
        if (fallback) backend.store(Backend::Fallback);
    }
    finish();
}

// Whether the device opens and takes the stream; it is closed again at once.
bool AlsaSpeaker::Shared::check() {
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_t* pcm = open(bufferFrames, periodFrames);
    if (pcm == nullptr) return false;
    alsa.pcmClose(pcm);
    releaseAlsaConfiguration(alsa);
    return true;
}

snd_pcm_t* AlsaSpeaker::Shared::open(snd_pcm_uframes_t& bufferFrames,
                                     snd_pcm_uframes_t& periodFrames) {
    snd_pcm_t* pcm = nullptr;
    // Without SND_PCM_NONBLOCK, a card that another program holds would block the open; the
    // writes wait in snd_pcm_wait, a bounded time, so that the speaker can always end.
    if (alsa.pcmOpen(&pcm, options.device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return nullptr;
    }
    const auto rate = static_cast<unsigned>(std::clamp(options.sampleRate, 8000, 192000));
    const auto latency =
        static_cast<unsigned>(std::clamp<std::int64_t>(options.bufferTime.count(), 2000, 500000));
    if (alsa.pcmSetParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1,
                          latency) < 0 ||
        alsa.pcmGetParams(pcm, &bufferFrames, &periodFrames) < 0 || periodFrames == 0 ||
        bufferFrames == 0) {
        alsa.pcmClose(pcm);
        return nullptr;
    }
    sampleRate.store(static_cast<int>(rate));
    return pcm;
}

void AlsaSpeaker::Shared::serve() {
    std::unique_lock lock(mutex);
    // What was asked for before the device was found to work stays silent.
    source.clearPending();
    std::uint64_t startsServed = starts;
    backend.store(Backend::Audio);
    changed.notify_all();
    while (!shutdown.load()) {
        if (starts == startsServed) {
            changed.wait(lock);
            continue;
        }
        startsServed = starts;
        lock.unlock();
        play();
        lock.lock();
        // What was asked for while the stream ran has been played, unless it came as the
        // stream closed.
        if (source.quiet()) startsServed = starts;
    }
}

// One stream: from the tone that opened it until a silence long enough to close it.
void AlsaSpeaker::Shared::play() {
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_t* pcm = open(bufferFrames, periodFrames);
    if (pcm == nullptr) {
        // Not this time; the next tone tries again.
        releaseAlsaConfiguration(alsa);
        return;
    }
    streamOpen.store(true);
    const int rate = sampleRate.load();
    const auto buffer = static_cast<std::int64_t>(bufferFrames);
    const auto period = static_cast<std::int64_t>(std::min<snd_pcm_uframes_t>(periodFrames, 4096));
    // The writer runs ahead of the clock by the device's buffer, the period just written and
    // the one it renders next; the first sound comes that much after the first write, so
    // that no change asked for later is ever passed before it is known.
    source.begin(rate, SoundSource::Timing::Timed, buffer + 2 * period);
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(period));
    const std::int64_t openedNs = monotonicNanoseconds();
    std::int64_t written = 0;
    std::int64_t quietSinceNs = -1;  // -1: something sounds
    const std::int64_t closeAfterNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(options.closeAfterSilence).count();
    while (!shutdown.load()) {
        source.fill(chunk);
        std::size_t done = 0;
        bool broken = false;
        while (done < chunk.size() && !shutdown.load()) {
            snd_pcm_sframes_t result =
                alsa.pcmWritei(pcm, chunk.data() + done, chunk.size() - done);
            if (result == -EAGAIN) {
                // The device is full: wait until it has room, or a tenth of a second. An
                // underrun in the meantime shows at the next write.
                alsa.pcmWait(pcm, 100);
                continue;
            }
            if (result < 0) result = alsa.pcmRecover(pcm, static_cast<int>(result), 1);
            if (result < 0) {
                broken = true;
                break;
            }
            done += static_cast<std::size_t>(result);
        }
        if (broken) break;
        written += period;
        const std::int64_t nowNs = monotonicNanoseconds();
        // A device that takes samples faster than it plays them (a file, say) is paced here
        // on the clock, a buffer ahead at most.
        const std::int64_t aheadFrames = written - (nowNs - openedNs) * rate / 1'000'000'000;
        if (aheadFrames > buffer + period) {
            sleepNs((aheadFrames - buffer - period) * 1'000'000'000 / rate);
        }
        if (!source.quiet()) {
            quietSinceNs = -1;
        } else if (quietSinceNs < 0) {
            quietSinceNs = nowNs;
        } else if (nowNs - quietSinceNs >= closeAfterNs) {
            break;
        }
    }
    alsa.pcmDrop(pcm);
    alsa.pcmClose(pcm);
    streamOpen.store(false);
    // ALSA's configuration and plug-ins are read anew for the next tune; until then they
    // cost the idle program nothing.
    releaseAlsaConfiguration(alsa);
}

void AlsaSpeaker::Shared::finish() {
    std::lock_guard lock(mutex);
    if (backend.load() == Backend::StartingUp) backend.store(Backend::Silent);
    finished = true;
    changed.notify_all();
}

AlsaSpeaker::AlsaSpeaker(AlsaSpeakerOptions options)
    : shared_(std::make_shared<Shared>(std::move(options))) {
    const SoundOutlets outlets = shared_->options.outlets
                                     ? *shared_->options.outlets
                                     : findSoundOutlets(SoundPlaces::fromSystem());
    if (!outlets.any()) {
        shared_->finish();
        return;
    }
    thread_ = startAudioThread([shared = shared_, outlets] { shared->run(outlets); });
}

AlsaSpeaker::~AlsaSpeaker() {
    std::unique_lock lock(shared_->mutex);
    shared_->source.requestTone(0, monotonicNanoseconds());
    shared_->shutdown.store(true);
    shared_->changed.notify_all();
    const bool finished = shared_->changed.wait_for(lock, std::chrono::seconds(1),
                                                    [this] { return shared_->finished; });
    std::unique_ptr<Speaker> fallback = std::move(shared_->fallback);
    lock.unlock();
    fallback.reset();
    // A thread stuck in a sound server must not keep the program from ending; it owns its
    // share of the state and stops at its next step.
    if (!thread_.joinable()) return;
    if (finished) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void AlsaSpeaker::start(int frequencyHz) {
    if (frequencyHz <= 0) return stop();
    // The moment asked for is now, however long the lock takes.
    const std::int64_t nowNs = monotonicNanoseconds();
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->fallback) return shared_->fallback->start(frequencyHz);
        if (shared_->frequencyHz != frequencyHz) {
            shared_->source.requestTone(frequencyHz, nowNs);
            shared_->frequencyHz = frequencyHz;
        }
        ++shared_->starts;
    }
    shared_->changed.notify_all();
}

void AlsaSpeaker::startSamples(SampleClip clip) {
    const std::int64_t nowNs = monotonicNanoseconds();
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->fallback) return shared_->fallback->startSamples(std::move(clip));
        shared_->source.requestClip(std::move(clip), nowNs);
        shared_->frequencyHz = ClipFrequency;
        ++shared_->starts;
    }
    shared_->changed.notify_all();
}

void AlsaSpeaker::stop() {
    const std::int64_t nowNs = monotonicNanoseconds();
    std::lock_guard lock(shared_->mutex);
    if (shared_->fallback) return shared_->fallback->stop();
    if (shared_->frequencyHz == 0) return;
    shared_->source.requestTone(0, nowNs);
    shared_->frequencyHz = 0;
}

AlsaSpeaker::Backend AlsaSpeaker::backend() const { return shared_->backend.load(); }

bool AlsaSpeaker::streamOpen() const { return shared_->streamOpen.load(); }

bool AlsaSpeaker::libraryLoaded() const { return shared_->libraryLoaded.load(); }

int AlsaSpeaker::sampleRate() const { return shared_->sampleRate.load(); }

std::vector<RenderedChange> AlsaSpeaker::renderedChanges() const {
    return shared_->source.renderedChanges();
}

}  // namespace console::audio
