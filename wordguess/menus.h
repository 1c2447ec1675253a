// The main block of wordguess: start-up, the main menu, the play menu, the secret word and
// the farewell.
#pragma once

#include <string>

#include "console/console.h"
#include "wordguess/texts.h"
#include "wordguess/vocabulary.h"

namespace wordguess {

// What lives for the whole run.
struct Session {
    Language language = Language::Finnish;
    // Slot 0 all zero bytes, slots 1 … 200 blank and no words until a file is loaded.
    Vocabulary vocabulary = emptyVocabulary();
    // The word of the next game.
    std::string secretWord;
};

// The play menu, written in yellow, until L; every game follows it in light grey.
void playMenu(console::Console& console, Session& session);

// Loads `sanat`, reports its word count and draws session.secretWord from its words.
// False, with secretWord left as it was and the reason shown, when there is no file, the
// file is damaged or it holds no words.
bool pickRandomWord(console::Console& console, Session& session);

// The whole program, from start-up to the farewell.
void runWordGuess(console::Console& console);

}  // namespace wordguess
