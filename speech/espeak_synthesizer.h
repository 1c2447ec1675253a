// The synthesizer the programs speak with: eSpeak NG on a thread of its own, each sentence
// played as a clip through the speaker, so that speech and tunes take turns on one sound
// and one clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/speaker.h"
#include "speech/espeak_engine.h"
#include "speech/synthesizer.h"

namespace speech {

class EspeakSynthesizer final : public Synthesizer {
public:
    // engine and speaker must outlive it.
    EspeakSynthesizer(EspeakEngine& engine, console::Speaker& speaker);
    // Cuts speech short and stops the thread.
    ~EspeakSynthesizer() override;
    EspeakSynthesizer(const EspeakSynthesizer&) = delete;
    EspeakSynthesizer& operator=(const EspeakSynthesizer&) = delete;

    void say(Language language, std::string_view text) override;
    void hush() override;
    void tuneBegins() override;
    void tuneEnds() override;
    bool speaking() override;

private:
    struct Utterance {
        Language language;
        std::string text;
    };
    // The sentence being said: its samples from `from` on are still to sound.
    struct Clip {
        std::shared_ptr<const std::vector<std::int16_t>> samples;
        std::size_t from = 0;
        bool sounding = false;
        std::int64_t startedAtNs = 0;  // when the samples from `from` were started
    };
    void run();
    // With the lock held: the clip's samples still to sound at nowNs.
    std::size_t playedOf(const Clip& clip, std::int64_t nowNs) const;
    void startClip(Clip& clip);

    EspeakEngine& engine_;
    console::Speaker& speaker_;
    // Guards the rest, and every call the thread makes on the speaker, so that a clip never
    // starts in the moment a tone does.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Utterance> waiting_;
    std::optional<Clip> clip_;
    bool tune_ = false;
    bool synthesizing_ = false;  // an utterance taken from waiting_ has no clip yet
    std::uint64_t generation_ = 0;  // grows at each hush: a synthesis of an older one is dropped
    bool stopping_ = false;
    const std::int64_t giveUpWaitingNs_;  // when a speaker still starting is no longer waited for
    std::thread thread_;
};

}  // namespace speech
