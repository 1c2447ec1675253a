// The speaking thread: one sentence at a time, synthesized whole, then played as a clip that
// holds back for the tunes and goes on after them.
#include "speech/espeak_synthesizer.h"

#include "console/sound_backend.h"
#include "console/clock.h"

namespace speech {

namespace {

// How long speech waits for the speaker to find its device; then it plays, heard or not.
constexpr std::int64_t SpeakerStartNs = 3'000'000'000;

}  // namespace

EspeakSynthesizer::EspeakSynthesizer(EspeakEngine& engine, console::Speaker& speaker)
    : engine_(engine),
      speaker_(speaker),
      giveUpWaitingNs_(console::monotonicNanoseconds() + SpeakerStartNs) {
    thread_ = console::startAudioThread([this] { run(); });
}

EspeakSynthesizer::~EspeakSynthesizer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ++generation_;
        waiting_.clear();
        if (clip_ && clip_->sounding) speaker_.stop();
        clip_.reset();
    }
    wake_.notify_all();
    thread_.join();
}

void EspeakSynthesizer::say(Language language, std::string_view text) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({language, std::string(text)});
    }
    wake_.notify_all();
}

void EspeakSynthesizer::hush() {
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        waiting_.clear();
        if (clip_ && clip_->sounding && !tune_) speaker_.stop();
        clip_.reset();
    }
    wake_.notify_all();
}

void EspeakSynthesizer::tuneBegins() {
    std::lock_guard lock(mutex_);
    if (tune_) return;
    tune_ = true;
    if (clip_ && clip_->sounding) {
        // Cut before the tone starts; the rest waits for the tune's end.
        clip_->from = playedOf(*clip_, console::monotonicNanoseconds());
        clip_->sounding = false;
        speaker_.stop();
        if (clip_->from + 1 >= clip_->samples->size()) clip_.reset();
    }
}

void EspeakSynthesizer::tuneEnds() {
    {
        std::lock_guard lock(mutex_);
        tune_ = false;
    }
    wake_.notify_all();
}

bool EspeakSynthesizer::speaking() {
    std::lock_guard lock(mutex_);
    return synthesizing_ || clip_.has_value() || !waiting_.empty();
}

std::size_t EspeakSynthesizer::playedOf(const Clip& clip, std::int64_t nowNs) const {
    const std::int64_t elapsedNs = nowNs - clip.startedAtNs;
    const auto played = static_cast<std::size_t>(
        elapsedNs <= 0 ? 0 : elapsedNs * engine_.sampleRate() / 1'000'000'000);
    return std::min(clip.samples->size(), clip.from + played);
}

void EspeakSynthesizer::startClip(Clip& clip) {
    auto rest = clip.from == 0 ? clip.samples
                               : std::make_shared<const std::vector<std::int16_t>>(
                                     clip.samples->begin() + static_cast<std::ptrdiff_t>(clip.from),
                                     clip.samples->end());
    clip.startedAtNs = console::monotonicNanoseconds();
    clip.sounding = true;
    speaker_.startSamples({std::move(rest), engine_.sampleRate()});
}

void EspeakSynthesizer::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tune_) {
            wake_.wait(lock);
            continue;
        }
        if (clip_) {
            if (!clip_->sounding) {
                // A speaker still starting would drop the clip: the first sentence waits for
                // it, a little while at most.
                if (speaker_.starting() && console::monotonicNanoseconds() < giveUpWaitingNs_) {
                    wake_.wait_for(lock, std::chrono::milliseconds(10));
                    continue;
                }
                startClip(*clip_);
                continue;
            }
            // Sounding: it ends when all its samples have had their time.
            const std::int64_t nowNs = console::monotonicNanoseconds();
            if (playedOf(*clip_, nowNs) < clip_->samples->size()) {
                const std::int64_t leftNs =
                    static_cast<std::int64_t>(clip_->samples->size() - clip_->from) *
                        1'000'000'000 / engine_.sampleRate() -
                    (nowNs - clip_->startedAtNs);
                wake_.wait_for(lock, std::chrono::nanoseconds(std::max<std::int64_t>(leftNs, 0)));
                continue;
            }
            clip_.reset();
            // Nothing more to say: the speaker may close its stream.
            if (waiting_.empty()) speaker_.stop();
            continue;
        }
        if (waiting_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const Utterance utterance = std::move(waiting_.front());
        waiting_.pop_front();
        const std::uint64_t generation = generation_;
        synthesizing_ = true;
        lock.unlock();
        auto samples = std::make_shared<std::vector<std::int16_t>>();
        engine_.synthesize(utterance.language, utterance.text,
                           [&](std::span<const std::int16_t> piece) {
                               samples->insert(samples->end(), piece.begin(), piece.end());
                               return true;
                           });
        lock.lock();
        synthesizing_ = false;
        if (generation != generation_ || samples->size() < 2) continue;
        clip_ = Clip{std::move(samples)};
    }
}

}  // namespace speech
