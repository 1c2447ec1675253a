// eSpeak NG, loaded at run time: text in, 16-bit mono samples out, into the program's memory.
//
// Loaded only when speech is asked for, so the programs neither link nor load it otherwise,
// and a machine without it simply has no speech.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "text/language.h"

namespace speech {

using text::Language;

class EspeakEngine {
public:
    // The engine, loaded and set up once per process; nullptr when the library or its data
    // cannot be had. Never writes to the terminal.
    static EspeakEngine* load();

    // The rate of the voices from now on; 150 words a minute unless set, a little slower
    // than eSpeak's own, for children.
    void setWordsPerMinute(int wordsPerMinute);

    // Whether the voice of language was found.
    bool hasVoice(Language language) const;
    int sampleRate() const { return sampleRate_; }

    // Samples as they are made, a piece at a time; return false to stop there.
    using Samples = std::function<bool(std::span<const std::int16_t>)>;
    // Speaks text (UTF-8) in language's voice into samples; false when the voice is missing
    // or the engine failed. One caller at a time.
    bool synthesize(Language language, std::string_view text, const Samples& samples);

    struct Functions;

private:
    EspeakEngine() = default;
    bool setUp();

    const Functions* functions_ = nullptr;
    int sampleRate_ = 0;
    bool finnish_ = false;
    bool english_ = false;
    Language voice_ = Language::Finnish;
    int wordsPerMinute_ = 150;
};

}  // namespace speech
