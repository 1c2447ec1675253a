// Turns what the console writes into what is said: line by line, problems as sums, amounts
// as money, the hidden word as its letters, and each typed key by its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
    void cleared() override;
    void placedLine(std::string_view text) override;
    void erased(char byte) override;
    void waiting() override;
    void keysTyped() override { synthesizer_.hush(); }
    // Says again what the program waits on, and the balance.
    void hearAgain() override;
    // The secret word's keys are said as "merkki"; the game itself says its length next.
    void secretTyping(bool secret) override;
    void notice(const text::LineIn& line) override;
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
    // The lines said since the program last paused, or the child last typed, are what it
    // waits on.
    void keepAwaited();
    // Says a line of the program's, kept as what it may wait on.
    void sayLine(std::string_view text);
    // Before the hidden word after a guess: whether the letter is in it, and when it is whole
    // that it was found. Empty for any other line.
    std::string guessFeedback(std::string_view line) const;

    Synthesizer& synthesizer_;
    Language language_ = Language::Finnish;
    std::string text_;  // code page 437, gathered since the last line end
    bool controlEcho_ = false;  // the last key typed was echoed as "^"
    struct Said {
        Language language;
        std::string text;
    };
    std::vector<Said> block_;    // the program's lines said since it last waited
    std::vector<Said> awaited_;  // the lines said before the wait it is in
    std::string balance_;               // the last placed line said (the drills' balance)
    bool secret_ = false;
    std::string typed_;            // the keys typed since the program last said something
    std::size_t maskLength_ = 0;  // the length of the last hidden word said
};

}  // namespace speech
