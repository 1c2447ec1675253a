// The eSpeak NG engine through dlopen, in synchronous mode: the samples come to a callback.
#include "speech/espeak_engine.h"

#include <dlfcn.h>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include "console/sound_backend.h"

namespace speech {

// Loads the speech library at run time, binds its entry points into a table of function pointers
// and turns text into samples that the library hands to a callback. The one engine is set up on
// the first load(), and a failed setup is remembered, so later calls give nullptr without another
// try. synthesize() switches the voice when needed, then passes a pointer to a Synthesis on its
// own stack through the library to onSamples, which forwards each piece to the caller. The chosen
// voice, the rate and the library's state are shared without a lock, so calls must not overlap.
struct EspeakEngine::Functions {
    decltype(&::espeak_ng_InitializePath) initializePath;
    decltype(&::espeak_ng_Initialize) initialize;
    decltype(&::espeak_ng_InitializeOutput) initializeOutput;
    decltype(&::espeak_ng_GetSampleRate) getSampleRate;
    decltype(&::espeak_ng_SetVoiceByName) setVoiceByName;
    decltype(&::espeak_ng_SetParameter) setParameter;
    decltype(&::espeak_ng_Synthesize) synthesize;
    decltype(&::espeak_ng_ClearErrorContext) clearErrorContext;
    decltype(&::espeak_SetSynthCallback) setSynthCallback;
};

namespace {

using console::bindSymbol;

const char* voiceName(Language language) { return language == Language::English ? "en" : "fi"; }

// The synthesis now under way: eSpeak's callback has no context of its own beyond the
// event's user data, which points here.
struct Synthesis {
    const EspeakEngine::Samples* samples;
    bool stopped = false;
};

// Returning 0 lets eSpeak go on and 1 makes it stop. A call without samples (null wave or zero
// count) is passed over, so the caller never gets an empty piece.
int onSamples(short* wave, int count, espeak_EVENT* events) {
    auto* synthesis = events != nullptr ? static_cast<Synthesis*>(events->user_data) : nullptr;
    if (synthesis == nullptr) return 0;
    // After a refusal the caller's function is not called again, even if eSpeak delivers another
    // piece.
    if (synthesis->stopped) return 1;
    if (wave != nullptr && count > 0) {
        const std::span<const std::int16_t> piece(reinterpret_cast<const std::int16_t*>(wave),
                                                  static_cast<std::size_t>(count));
        if (!(*synthesis->samples)(piece)) {
            synthesis->stopped = true;
            return 1;
        }
    }
    return 0;
}

}  // namespace

EspeakEngine* EspeakEngine::load() {
    static EspeakEngine engine;
    static const bool ready = engine.setUp();
    return ready ? &engine : nullptr;
}

bool EspeakEngine::setUp() {
    void* library = ::dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    // Static because functions_ keeps pointing here after setUp returns.
    static Functions f{};
    const bool complete = bindSymbol(library, f.initializePath, "espeak_ng_InitializePath") &&
                          bindSymbol(library, f.initialize, "espeak_ng_Initialize") &&
                          bindSymbol(library, f.initializeOutput, "espeak_ng_InitializeOutput") &&
                          bindSymbol(library, f.getSampleRate, "espeak_ng_GetSampleRate") &&
                          bindSymbol(library, f.setVoiceByName, "espeak_ng_SetVoiceByName") &&
                          bindSymbol(library, f.setParameter, "espeak_ng_SetParameter") &&
                          bindSymbol(library, f.synthesize, "espeak_ng_Synthesize") &&
                          bindSymbol(library, f.clearErrorContext, "espeak_ng_ClearErrorContext") &&
                          bindSymbol(library, f.setSynthCallback, "espeak_SetSynthCallback");
    if (!complete) return false;
    // The library's own data folder; an error is kept in the context, not printed.
    f.initializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = f.initialize(&context);
    // Before the status check, so that the context is released on failure too.
    f.clearErrorContext(&context);
    if (status != ENS_OK) return false;
    if (f.initializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) return false;
    sampleRate_ = f.getSampleRate();
    // EspeakSynthesizer divides by this rate, so zero must not get through.
    if (sampleRate_ <= 0) return false;
    f.setSynthCallback(onSamples);
    f.setParameter(espeakRATE, wordsPerMinute_, 0);
    functions_ = &f;
    // Setting a voice doubles as the test that it exists. Finnish goes last, so it is the one left
    // selected, as voice_ says; without it, voice_ still differs from English and the first
    // English text sets its voice again.
    english_ = f.setVoiceByName(voiceName(Language::English)) == ENS_OK;
    finnish_ = f.setVoiceByName(voiceName(Language::Finnish)) == ENS_OK;
    voice_ = Language::Finnish;
    // The rate belongs to the voice that was set.
    if (finnish_) f.setParameter(espeakRATE, wordsPerMinute_, 0);
    return true;
}

void EspeakEngine::setWordsPerMinute(int wordsPerMinute) {
    // Kept as well as passed on, because synthesize() applies it again after each change of voice.
    wordsPerMinute_ = wordsPerMinute;
    if (functions_ != nullptr) functions_->setParameter(espeakRATE, wordsPerMinute_, 0);
}

bool EspeakEngine::hasVoice(Language language) const {
    return language == Language::English ? english_ : finnish_;
}

bool EspeakEngine::synthesize(Language language, std::string_view text, const Samples& samples) {
    if (functions_ == nullptr || !hasVoice(language)) return false;
    const Functions& f = *functions_;
    if (voice_ != language) {
        if (f.setVoiceByName(voiceName(language)) != ENS_OK) return false;
        f.setParameter(espeakRATE, wordsPerMinute_, 0);
        voice_ = language;
    }
    const std::string terminated(text);  // eSpeak reads up to the terminating zero
    // A local is enough: in synchronous mode the callbacks run before f.synthesize returns.
    Synthesis synthesis{&samples};
    const espeak_ng_STATUS status =
        f.synthesize(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, &synthesis);
    // A stop asked for by the caller counts as success, whatever status eSpeak gives for it.
    return status == ENS_OK || synthesis.stopped;
}

}  // namespace speech
