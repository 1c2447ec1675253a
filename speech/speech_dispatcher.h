// speech-dispatcher through libspeechd, loaded at run time: the sentences go to the user's
// speech server, where the screen reader's voice and rate apply and its queue is shared, so
// that the program and the screen reader do not talk over each other.
//
// Loaded only when speech is asked for; a machine without libspeechd simply has none.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "speech/synthesizer.h"

namespace speech {

class SpeechDispatcher final : public Synthesizer {
public:
    struct Settings {
        // Start a server when none runs (as an explicit choice of speech-dispatcher asks);
        // otherwise only one already running is used.
        bool startServer = false;
        // Words a minute; unset keeps the user's own rate.
        std::optional<int> wordsPerMinute;
    };

    // A connection to the server; nullptr when libspeechd cannot be loaded or no server
    // answers. Never writes to the terminal. One at a time in a process.
    static std::unique_ptr<SpeechDispatcher> connect(const Settings& settings);
    ~SpeechDispatcher() override;
    SpeechDispatcher(const SpeechDispatcher&) = delete;
    SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

    // Whether the server has a voice for language; true when it lists no voices at all, as
    // some of its modules do.
    bool hasVoice(Language language) const;

    void say(Language language, std::string_view text) override;
    void hush() override;
    // The server plays the sound itself and goes on speaking through a tune: its modules
    // cannot all pause, and one that cannot drops the sentence it was saying (a pause at
    // each note of the farewell tune lost the farewell itself).
    bool speaking() override;

    struct Connection;
    // The server's word that a message has ended or was cancelled.
    void messageEnded(std::size_t id);

private:
    explicit SpeechDispatcher(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
    // The program's thread alone says and hushes; the library's thread tells of ends.
    std::optional<Language> language_;
    std::mutex mutex_;                  // guards the three below
    std::set<std::size_t> unsaid_;      // messages sent whose end the server has not told
    std::set<std::size_t> endedEarly_;  // ends told before the message's number was known
    std::size_t lastSent_ = 0;
};

// The rate on speech-dispatcher's scale, -100 … 100, for wordsPerMinute: 170 is its middle,
// 80 and 449 its ends, as its eSpeak NG module counts them.
int speechDispatcherRate(int wordsPerMinute);

}  // namespace speech
