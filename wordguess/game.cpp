// The guessing game's rules and its dialogue: length, stars, guesses, taunts and the end tune.
#include "wordguess/game.h"

#include <algorithm>

#include "wordguess/tunes.h"
#include "wordguess/vocabulary.h"

namespace wordguess {

namespace {

constexpr char Hidden = '*';
constexpr char GiveUpKey = '9';
// The taunt comes before every prompt after this many.
constexpr int PatientGuesses = 7;

void taunt(console::Console& console, const Texts& text, int guessCount) {
    console.playTune(TauntTune);
    console.textColor(console::LightRed);
    console.writeText(text.tauntBefore);
    console.writeText(guessCount);
    console.writeLine(text.tauntAfter);
    for (const std::string_view line : text.tauntMoreLines) console.writeLine(line);
    console.textColor(console::LightGrey);
}

}  // namespace

GuessingGame::GuessingGame(std::string_view secretWord)
    : secretWord_(secretWord), revealMask_(secretWord.size(), Hidden) {}

bool GuessingGame::allRevealed() const {
    return std::ranges::find(revealMask_, Hidden) == revealMask_.end();
}

void GuessingGame::reveal(char guessChar) {
    for (std::size_t i = 0; i < secretWord_.size(); ++i) {
        if (secretWord_[i] == guessChar) revealMask_[i] = guessChar;
    }
}

void playGame(console::Console& console, Language language, std::string_view secretWord) {
    const Texts& text = texts(language);
    GuessingGame game(secretWord);

    console.writeText(text.lengthBefore);
    console.writeText(game.secretLength());
    console.writeLine(text.lengthAfter);
    // No line end: the first prompt follows the stars on their line.
    console.writeText(game.revealMask());

    int guessCount = 0;
    while (!game.allRevealed()) {
        ++guessCount;
        if (guessCount > PatientGuesses) taunt(console, text, guessCount);
        console.writeLine(text.guessPrompt);
        // The first character of the typed line is the guess; the rest is dropped.
        char guessChar = console.readChar();
        console.skipLine();
        guessChar = normaliseChar(guessChar);
        if (guessChar == GiveUpKey) {
            console.writeText(game.secretWord());
            break;
        }
        game.reveal(guessChar);
        console.writeText(game.revealMask());
        console.writeLine();
    }

    console.playTune(WordEndTune);
    console.writeLine();
}

}  // namespace wordguess
