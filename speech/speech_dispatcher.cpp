// speech-dispatcher through dlopen, in libspeechd's threaded mode: the server's notices of a
// message's end come on the library's own thread.
#include "speech/speech_dispatcher.h"

#include <dlfcn.h>

#include <speech-dispatcher/libspeechd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "console/sound_backend.h"

namespace speech {

struct SpeechDispatcher::Connection {
    decltype(&::spd_open2) open2;
    decltype(&::spd_close) close;
    decltype(&::spd_say) say;
    decltype(&::spd_cancel) cancel;
    decltype(&::spd_set_language) setLanguage;
    decltype(&::spd_set_voice_rate) setVoiceRate;
    decltype(&::spd_set_punctuation) setPunctuation;
    decltype(&::spd_set_notification_on) setNotificationOn;
    decltype(&::spd_list_synthesis_voices) listSynthesisVoices;
    decltype(&::free_spd_voices) freeVoices;
    SPDConnection* connection = nullptr;
    bool finnish = true;
    bool english = true;
};

namespace {

using console::bindSymbol;

// libspeechd's callbacks carry no context of their own; there is one connection at a time.
std::atomic<SpeechDispatcher*> current{nullptr};

void onMessageEnded(std::size_t messageId, std::size_t, SPDNotificationType) {
    if (SpeechDispatcher* dispatcher = current.load()) dispatcher->messageEnded(messageId);
}

const char* languageCode(Language language) { return language == Language::English ? "en" : "fi"; }

bool bindAll(void* library, SpeechDispatcher::Connection& c) {
    return bindSymbol(library, c.open2, "spd_open2") && bindSymbol(library, c.close, "spd_close") &&
           bindSymbol(library, c.say, "spd_say") && bindSymbol(library, c.cancel, "spd_cancel") &&
           bindSymbol(library, c.setLanguage, "spd_set_language") &&
           bindSymbol(library, c.setVoiceRate, "spd_set_voice_rate") &&
           bindSymbol(library, c.setPunctuation, "spd_set_punctuation") &&
           bindSymbol(library, c.setNotificationOn, "spd_set_notification_on") &&
           bindSymbol(library, c.listSynthesisVoices, "spd_list_synthesis_voices") &&
           bindSymbol(library, c.freeVoices, "free_spd_voices");
}

// Which of the two languages the server has a voice for; both when it lists none.
void findVoices(SpeechDispatcher::Connection& c) {
    SPDVoice** voices = c.listSynthesisVoices(c.connection);
    if (voices == nullptr || voices[0] == nullptr) {
        if (voices != nullptr) c.freeVoices(voices);
        return;
    }
    c.finnish = c.english = false;
    for (SPDVoice** voice = voices; *voice != nullptr; ++voice) {
        const std::string_view language = (*voice)->language ? (*voice)->language : "";
        c.finnish = c.finnish || language.starts_with("fi");
        c.english = c.english || language.starts_with("en");
    }
    c.freeVoices(voices);
}

}  // namespace

int speechDispatcherRate(int wordsPerMinute) {
    constexpr int Slowest = 80;
    constexpr int Normal = 170;
    constexpr int Fastest = 449;
    const int words = std::clamp(wordsPerMinute, Slowest, Fastest);
    return words < Normal ? (words - Normal) * 100 / (Normal - Slowest)
                          : (words - Normal) * 100 / (Fastest - Normal);
}

std::unique_ptr<SpeechDispatcher> SpeechDispatcher::connect(const Settings& settings) {
    void* library = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    auto c = std::make_unique<Connection>();
    if (!bindAll(library, *c)) return nullptr;
    // The default address: $SPEECHD_ADDRESS, or the user's own socket.
    char* error = nullptr;
    c->connection = c->open2(program_invocation_short_name, "main", nullptr, SPD_MODE_THREADED,
                             nullptr, settings.startServer ? 1 : 0, &error);
    std::free(error);
    if (c->connection == nullptr) return nullptr;
    findVoices(*c);
    // The program says its symbols in words itself; the server's own names would double them.
    c->setPunctuation(c->connection, SPD_PUNCT_NONE);
    if (settings.wordsPerMinute) {
        c->setVoiceRate(c->connection, speechDispatcherRate(*settings.wordsPerMinute));
    }
    c->connection->callback_end = onMessageEnded;
    c->connection->callback_cancel = onMessageEnded;
    c->setNotificationOn(c->connection, SPD_END);
    c->setNotificationOn(c->connection, SPD_CANCEL);
    std::unique_ptr<SpeechDispatcher> dispatcher(new SpeechDispatcher(std::move(c)));
    current.store(dispatcher.get());
    return dispatcher;
}

SpeechDispatcher::SpeechDispatcher(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

SpeechDispatcher::~SpeechDispatcher() {
    current.store(nullptr);
    connection_->cancel(connection_->connection);
    connection_->close(connection_->connection);
}

bool SpeechDispatcher::hasVoice(Language language) const {
    return language == Language::English ? connection_->english : connection_->finnish;
}

void SpeechDispatcher::say(Language language, std::string_view text) {
    if (!hasVoice(language)) return;
    const std::string terminated(text);
    SPDConnection* connection = connection_->connection;
    if (language_ != language) {
        connection_->setLanguage(connection, languageCode(language));
        language_ = language;
    }
    // A message, not text: queued after what the screen reader says, never cutting it off.
    // No lock is held across a call into the library: its thread may be waiting for one to
    // tell of an end.
    const int id = connection_->say(connection, SPD_MESSAGE, terminated.c_str());
    if (id <= 0) return;
    const auto message = static_cast<std::size_t>(id);
    std::lock_guard lock(mutex_);
    lastSent_ = std::max(lastSent_, message);
    if (endedEarly_.erase(message) == 0) unsaid_.insert(message);
}

void SpeechDispatcher::hush() {
    connection_->cancel(connection_->connection);
    // A message cancelled before it began may never be told of.
    std::lock_guard lock(mutex_);
    unsaid_.clear();
}

bool SpeechDispatcher::speaking() {
    std::lock_guard lock(mutex_);
    return !unsaid_.empty();
}

void SpeechDispatcher::messageEnded(std::size_t id) {
    std::lock_guard lock(mutex_);
    // The server numbers messages in the order they come: one above the last known was
    // said before its sender heard its number.
    if (id > lastSent_) {
        endedEarly_.insert(id);
    } else {
        unsaid_.erase(id);
    }
}

}  // namespace speech
