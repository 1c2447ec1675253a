// Turns what the console writes into what is said: line by line, problems as sums, amounts
// as money, the hidden word as its letters, and each typed key by its name.
#pragma once

#include <string>
#include <string_view>

#include "console/listener.h"
#include "speech/spoken_words.h"
#include "speech/synthesizer.h"

namespace speech {

// A line of code page 437 text as it is said, in UTF-8; empty when there is nothing to say.
//   "+3+4-2=? "        -> "kolme plus neljä miinus kaksi on?"
//   "K*SS*"            -> "viisi kirjainta: koo, tyhjä, äs, äs, tyhjä"
//   "on jo : 1.40 markkaa!!" -> "on jo : yksi markka ja neljäkymmentä penniä!!"
// Other numbers become words; the rest stays as written.
std::string spokenLine(const SpokenWords& words, std::string_view cp437Line);

// Listens to the console and says its dialogue as it is read: each line when it ends, a line
// left open when the program waits, a place that shows something new as a line of its own,
// and each typed key by its name. A key typed cuts short what is being said; speech holds
// back while a tone sounds.
class Narrator : public console::ConsoleListener {
public:
    // synthesizer must outlive it.
    explicit Narrator(Synthesizer& synthesizer) : synthesizer_(synthesizer) {}

    // ConsoleListener
    void text(char byte, bool echo) override;
    void lineEnd(bool echo) override;
    void cleared() override { endText(); }
    void placedLine(std::string_view text) override;
    void erased(char byte) override;
    void waiting() override { endText(); }
    void keysTyped() override { synthesizer_.hush(); }
    void toneStarting() override { synthesizer_.tuneBegins(); }
    void toneStopped() override { synthesizer_.tuneEnds(); }
    void languageChanged(Language language) override;
    void programEnded(const console::Screen& finalScreen, int exitCode) override;

private:
    // Says the running text gathered since the last line end.
    void endText();
    // A typed character by its name.
    std::string nameOf(char byte) const;
    void say(std::string_view text);

    Synthesizer& synthesizer_;
    Language language_ = Language::Finnish;
    std::string text_;  // code page 437, gathered since the last line end
    bool controlEcho_ = false;  // the last key typed was echoed as "^"
};

}  // namespace speech
