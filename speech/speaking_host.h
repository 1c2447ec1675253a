// A host that speaks: it passes everything to the host below it, and lets a narrator hear
// what the console shows, so that the dialogues need nothing of their own for speech.
#pragma once

#include "console/host.h"
#include "console/transcript.h"
#include "speech/narrator.h"
#include "speech/synthesizer.h"

namespace speech {

// What the program writes is said when the program waits: for a key, or through a tone
// (the tune comes first, the speech after it). A key typed cuts the speech short.
class SpeakingHost : public console::Host, public console::ConsoleObserver {
public:
    // Both must outlive it. If inner is a ConsoleObserver too, it is told everything as well.
    SpeakingHost(console::Host& inner, Synthesizer& synthesizer);

    // Host
    console::Display display() const override { return inner_.display(); }
    bool echoesTypedLines() const override { return inner_.echoesTypedLines(); }
    bool breakEchoed() const override { return inner_.breakEchoed(); }
    void hideTypedLines(bool hidden) override { inner_.hideTypedLines(hidden); }
    void writeTerminal(std::string_view bytes) override { inner_.writeTerminal(bytes); }
    console::InputEvent readTerminal(std::string& bytes, int timeoutMs) override;
    console::TerminalSize terminalSize() override { return inner_.terminalSize(); }
    console::TerminalTraits terminalTraits() override { return inner_.terminalTraits(); }
    console::StopRequest pendingStop() override { return inner_.pendingStop(); }
    int stopSignal() override { return inner_.stopSignal(); }
    void startTone(int frequencyHz) override;
    void stopTone() override;
    void sleepMs(int milliseconds) override { inner_.sleepMs(milliseconds); }
    std::uint64_t timeOfDayNanoseconds() override { return inner_.timeOfDayNanoseconds(); }
    std::int64_t steadyNanoseconds() override { return inner_.steadyNanoseconds(); }
    void setSuspendSequence(SuspendSequence sequence) override {
        inner_.setSuspendSequence(std::move(sequence));
    }

    // ConsoleObserver
    void transcribe(const console::TranscriptEntry& entry) override;
    void programEnded(const console::Screen& finalScreen, int exitCode) override;
    void languageChanged(Language language) override;

private:
    console::Host& inner_;
    console::ConsoleObserver* innerObserver_;
    Synthesizer& synthesizer_;
    Narrator narrator_;
};

}  // namespace speech
