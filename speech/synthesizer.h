// What speech is said with: a synthesizer that takes sentences in a language, and one that
// only keeps them, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/language.h"

namespace speech {

using text::Language;

class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    // Says text (UTF-8) in the language's voice, once what was asked for before is said.
    // Never waits for the saying.
    virtual void say(Language language, std::string_view text) = 0;
    // Cuts short what is being said, and drops what waits to be said.
    virtual void hush() = 0;
    // A tune is about to sound, and has ended: speech holds back, whole, between the two,
    // and goes on where it was afterwards, so that it never shortens or overlaps a tone.
    virtual void tuneBegins() {}
    virtual void tuneEnds() {}
    // Whether anything asked for is still being said or waits to be.
    virtual bool speaking() { return false; }
};

// Keeps what it is asked to say.
class MemorySynthesizer final : public Synthesizer {
public:
    struct Utterance {
        Language language;
        std::string text;
        bool operator==(const Utterance&) const = default;
    };

    void say(Language language, std::string_view text) override {
        said_.push_back({language, std::string(text)});
    }
    void hush() override {
        ++hushes_;
        if (markHushes) said_.push_back({Language::Finnish, {}});
    }
    // Each hush kept in the transcript too, as a line "--": what was said before it may have
    // been cut short, what comes after it is heard.
    bool markHushes = false;

    const std::vector<Utterance>& said() const { return said_; }
    int hushes() const { return hushes_; }
    // One line per utterance: "fi: kolme plus neljä on?" ("en: " for English).
    std::string transcript() const {
        std::string text;
        for (const Utterance& utterance : said_) {
            if (utterance.text.empty()) {
                text += "--\n";
                continue;
            }
            text += utterance.language == Language::English ? "en: " : "fi: ";
            text += utterance.text;
            text += '\n';
        }
        return text;
    }

private:
    std::vector<Utterance> said_;
    int hushes_ = 0;
};

}  // namespace speech
