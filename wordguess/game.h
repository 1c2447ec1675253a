// One guessing game: the secret word behind a row of stars, guessed one character at a time.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "wordguess/texts.h"

namespace wordguess {

// The rules of one game, apart from the screen: the secret word and what of it is shown.
class GuessingGame {
public:
    // secretWord has been through normaliseText, or comes from the vocabulary.
    explicit GuessingGame(std::string_view secretWord);

    // True when no position of the mask holds "*"; true at once for an empty word. A
    // revealed "*" of the secret word itself still counts as hidden.
    bool allRevealed() const;
    // Reveals every position at which the secret word holds guessChar, all at once.
    void reveal(char guessChar);

    std::string_view secretWord() const { return secretWord_; }
    int secretLength() const { return static_cast<int>(secretWord_.size()); }
    // One character per position of the secret word: "*" or the revealed character.
    std::string_view revealMask() const { return revealMask_; }

private:
    std::string secretWord_;
    std::string revealMask_;
};

// Plays one game of secretWord and returns after the end tune and a line end. It writes in
// the colour in force, except for the taunt in light red, after which it sets light grey.
void playGame(console::Console& console, Language language, std::string_view secretWord);

}  // namespace wordguess
