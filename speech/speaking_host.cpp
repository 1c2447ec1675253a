// The speaking host: the narrator hears the console, the inner host does the rest.
#include "speech/speaking_host.h"

namespace speech {

// Wraps another host so that written text is said before each read, tone and program end; what the
// console reports goes to the narrator first, then to the inner host if the cast finds an
// observer.
SpeakingHost::SpeakingHost(console::Host& inner, Synthesizer& synthesizer)
    : inner_(inner),
      innerObserver_(dynamic_cast<console::ConsoleObserver*>(&inner)),
      synthesizer_(synthesizer),
      narrator_(synthesizer) {}

console::InputEvent SpeakingHost::readTerminal(std::string& bytes, int timeoutMs) {
    narrator_.flush();
    const std::size_t before = bytes.size();
    const console::InputEvent event = inner_.readTerminal(bytes, timeoutMs);
    // Only bytes added by this read count as a key, so a timeout lets the speech go on.
    if (event == console::InputEvent::Bytes && bytes.size() > before) narrator_.keyPressed();
    return event;
}

void SpeakingHost::startTone(int frequencyHz) {
    narrator_.flush();
    // Speech is held back before the tone starts, and stopTone lets it go only after the tone has
    // stopped.
    synthesizer_.tuneBegins();
    inner_.startTone(frequencyHz);
}

void SpeakingHost::stopTone() {
    inner_.stopTone();
    synthesizer_.tuneEnds();
}

void SpeakingHost::transcribe(const console::TranscriptEntry& entry) {
    narrator_.transcribe(entry);
    if (innerObserver_ != nullptr) innerObserver_->transcribe(entry);
}

void SpeakingHost::programEnded(const console::Screen& finalScreen, int exitCode) {
    narrator_.flush();
    if (innerObserver_ != nullptr) innerObserver_->programEnded(finalScreen, exitCode);
}

void SpeakingHost::languageChanged(Language language) {
    narrator_.languageChanged(language);
    if (innerObserver_ != nullptr) innerObserver_->languageChanged(language);
}

}  // namespace speech
