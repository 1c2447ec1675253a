// Turns what the console writes into what is said: line by line, problems as sums, amounts
// as money, the hidden word as its letters, and each typed key by its name.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "console/transcript.h"
#include "speech/spoken_words.h"
#include "speech/synthesizer.h"

namespace speech {

// A line of code page 437 text as it is said, in UTF-8; empty when there is nothing to say.
//   "+3+4-2=? "        -> "kolme plus neljä miinus kaksi on?"
//   "K*SS*"            -> "viisi kirjainta: koo, tyhjä, äs, äs, tyhjä"
//   "on jo : 1.40 markkaa!!" -> "on jo : yksi markka ja neljäkymmentä penniä!!"
// Other numbers become words; the rest stays as written.
std::string spokenLine(const SpokenWords& words, std::string_view cp437Line);

class Narrator {
public:
    explicit Narrator(Synthesizer& synthesizer) : synthesizer_(synthesizer) {}

    void transcribe(const console::TranscriptEntry& entry);
    void languageChanged(Language language);
    // The program is about to wait (for a key, or through a tone): what it has written so
    // far is said now, even without its line end.
    void flush();
    // A key came: the rest of what is being said is cut short.
    void keyPressed() { synthesizer_.hush(); }

private:
    // Ends the text being gathered. Text that was placed somewhere on the screen and left
    // again (a box drawn at its corner) is said only when it differs from what that place
    // said last: a balance redrawn unchanged says nothing.
    void endText(bool leftByJump);
    void say(std::string_view text);

    Synthesizer& synthesizer_;
    Language language_ = Language::Finnish;
    std::string text_;  // code page 437, gathered since the last line end
    bool gathering_ = false;
    std::pair<int, int> start_{0, 0};
    std::pair<int, int> next_{0, 0};  // where the next character of this text goes
    std::map<std::pair<int, int>, std::string> placed_;
    bool controlEcho_ = false;  // the last key typed was echoed as "^"
};

}  // namespace speech
