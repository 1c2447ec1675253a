// The sound source: a queue of requests from the program, rendered into the stream at the
// frames their times give.
#include "console/audio/sound_source.h"

#include <algorithm>

#include "console/clock.h"

namespace console::audio {

// Turns timestamped tone and clip requests into 16-bit samples. The program's side queues requests
// in a fixed ring under mutex_. The audio side calls begin for a new stream and then fill, which
// takes requests out, has apply make one current and render write it. Timed placement maps request
// times to frames from an anchor, while NextBuffer takes just the latest. framesRendered_ is the
// stream clock that both placement and the change log read.
void SoundSource::requestTone(int frequencyHz, std::int64_t requestedAtNs) {
    push({std::max(frequencyHz, 0), {}, requestedAtNs});
}

void SoundSource::requestClip(SampleClip clip, std::int64_t requestedAtNs) {
    // A clip without samples or a positive rate becomes a request for silence, so it still ends
    // whatever was sounding.
    if (!clip.samples || clip.samples->empty() || clip.sampleRateHz <= 0) {
        return requestTone(0, requestedAtNs);
    }
    push({ClipFrequency, std::move(clip), requestedAtNs});
}

void SoundSource::push(Request request) {
    std::lock_guard lock(mutex_);
    // When the ring is full the oldest request gives way to the newest; clearing its slot lets go
    // of any clip it holds.
    if (queueCount_ == QueueSize) {
        queue_[queueFirst_] = {};
        queueFirst_ = (queueFirst_ + 1) % QueueSize;
        --queueCount_;
    }
    queue_[(queueFirst_ + queueCount_) % QueueSize] = std::move(request);
    ++queueCount_;
}

void SoundSource::clearPending() {
    std::lock_guard lock(mutex_);
    for (auto& request : queue_) request = {};
    queueFirst_ = 0;
    queueCount_ = 0;
}

// Resets playback state without the lock, so it must run while fill cannot, as the speaker does
// before unpausing. The queue is kept, so the tone that caused a reopening still sounds, and
// framesRendered_ runs on.
void SoundSource::begin(int sampleRate, Timing timing, std::int64_t leadFrames) {
    sampleRate_ = std::max(sampleRate, 1);
    timing_ = timing;
    leadFrames_ = std::max<std::int64_t>(leadFrames, 0);
    wave_.emplace(sampleRate_);
    frequencyHz_ = 0;
    clip_ = {};
    anchorFrame_.reset();
}

std::int64_t SoundSource::frameOf(const Request& request) const {
    if (timing_ == Timing::NextBuffer || !anchorFrame_) return framesRendered_;
    // Requests are milliseconds apart and streams last seconds: no overflow in 64 bits.
    const std::int64_t sinceAnchorNs = std::max<std::int64_t>(request.requestedAtNs - anchorNs_, 0);
    return *anchorFrame_ + sinceAnchorNs * sampleRate_ / 1'000'000'000;
}

void SoundSource::apply(Request request, std::int64_t nowNs) {
    frequencyHz_ = request.frequencyHz;
    clip_ = std::move(request.clip);
    clipPosition_ = 0;
    // Clip samples per output frame in 32.32 fixed point: a 24000 Hz clip on a 48000 Hz stream
    // gives 2^31, half a sample.
    clipStep_ = clip_.samples ? (static_cast<std::uint64_t>(clip_.sampleRateHz) << 32) /
                                    static_cast<std::uint64_t>(sampleRate_)
                              : 0;
    logChange(frequencyHz_, request.requestedAtNs, nowNs);
}

void SoundSource::fill(std::span<std::int16_t> samples) {
    if (sampleRate_ == 0) {
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
        return;
    }
    const std::int64_t nowNs = monotonicNanoseconds();
    std::unique_lock lock(mutex_);
    if (timing_ == Timing::NextBuffer && queueCount_ > 0) {
        // Only the latest request sounds; the ones before it came within this one buffer.
        Request latest = std::move(queue_[(queueFirst_ + queueCount_ - 1) % QueueSize]);
        for (auto& request : queue_) request = {};
        queueFirst_ = 0;
        queueCount_ = 0;
        lock.unlock();
        // Asking again for the tone already sounding is no change and is not logged, but a clip
        // starts over.
        if (latest.frequencyHz != frequencyHz_ || latest.clip.samples || clip_.samples) {
            apply(std::move(latest), nowNs);
        }
        render(samples);
        return;
    }
    while (!samples.empty()) {
        std::size_t until = samples.size();
        if (queueCount_ > 0) {
            Request& next = queue_[queueFirst_];
            // The first request after begin becomes the time reference. With no frames rendered
            // and a lead of 384, it starts at frame 384, and one made 100 ms later at 48000 Hz
            // starts at 384 + 4800 = 5184.
            if (!anchorFrame_) {
                anchorFrame_ = framesRendered_ + leadFrames_;
                anchorNs_ = next.requestedAtNs;
            }
            // A request whose frame has already passed starts now, which also keeps the distance
            // below from going negative.
            const std::int64_t at = std::max(frameOf(next), framesRendered_);
            // Applying writes no samples, so requests due at the same frame take effect in order
            // and the last one is heard.
            if (at == framesRendered_) {
                Request request = std::move(next);
                next = {};
                queueFirst_ = (queueFirst_ + 1) % QueueSize;
                --queueCount_;
                apply(std::move(request), nowNs);
                continue;
            }
            until = static_cast<std::size_t>(
                std::min<std::int64_t>(at - framesRendered_, static_cast<std::int64_t>(until)));
        }
        render(samples.first(until));
        samples = samples.subspan(until);
    }
}

void SoundSource::render(std::span<std::int16_t> samples) {
    if (clip_.samples) {
        const std::vector<std::int16_t>& clip = *clip_.samples;
        std::size_t written = 0;
        for (; written < samples.size(); ++written) {
            const std::uint64_t index = clipPosition_ >> 32;
            if (index >= clip.size()) break;
            // Linear between neighbours: a clip at another rate stays smooth enough for a voice.
            const std::int64_t first = clip[index];
            const std::int64_t second = index + 1 < clip.size() ? clip[index + 1] : first;
            const auto fraction = static_cast<std::int64_t>(clipPosition_ & 0xffff'ffffu);
            // The high half of the position is the index, the low half the weight: halfway between
            // 100 and 200 gives 150.
            samples[written] =
                static_cast<std::int16_t>(first + (((second - first) * fraction) >> 32));
            clipPosition_ += clipStep_;
        }
        // Counted before the log entry below, so the change is logged at the frame where the clip
        // ended.
        framesRendered_ += static_cast<std::int64_t>(written);
        if (written == samples.size()) return;
        // The clip is over: silence from here, as if it had been asked for.
        clip_ = {};
        frequencyHz_ = 0;
        logChange(0, 0, monotonicNanoseconds());
        samples = samples.subspan(written);
    }
    wave_->render(samples, frequencyHz_);
    framesRendered_ += static_cast<std::int64_t>(samples.size());
}

bool SoundSource::quiet() {
    std::lock_guard lock(mutex_);
    return queueCount_ == 0 && frequencyHz_ == 0 && !clip_.samples;
}

void SoundSource::logChange(int frequencyHz, std::int64_t requestedAtNs, std::int64_t nowNs) {
    const std::uint64_t index = changesLogged_.load(std::memory_order_relaxed);
    LoggedChange& slot = changeLog_[index % ChangeLogSize];
    slot.frequencyHz.store(frequencyHz, std::memory_order_relaxed);
    slot.frame.store(framesRendered_, std::memory_order_relaxed);
    slot.requestedAtNs.store(requestedAtNs, std::memory_order_relaxed);
    slot.renderedAtNs.store(nowNs, std::memory_order_relaxed);
    // Raised last with release order, so a reader that acquires the new count also sees the stores
    // above.
    changesLogged_.store(index + 1, std::memory_order_release);
}

std::vector<RenderedChange> SoundSource::renderedChanges() const {
    const std::uint64_t logged = changesLogged_.load(std::memory_order_acquire);
    const std::uint64_t first = logged > ChangeLogSize ? logged - ChangeLogSize : 0;
    std::vector<RenderedChange> changes;
    changes.reserve(static_cast<std::size_t>(logged - first));
    for (std::uint64_t index = first; index < logged; ++index) {
        const LoggedChange& slot = changeLog_[index % ChangeLogSize];
        changes.push_back({slot.frequencyHz.load(std::memory_order_relaxed),
                           slot.frame.load(std::memory_order_relaxed),
                           slot.requestedAtNs.load(std::memory_order_relaxed),
                           slot.renderedAtNs.load(std::memory_order_relaxed)});
    }
    return changes;
}

}  // namespace console::audio
