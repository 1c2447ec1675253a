// Word entry: the players add words to `sanat` one typed line at a time until "loppu".
#pragma once

#include "console/console.h"
#include "wordguess/texts.h"
#include "wordguess/vocabulary.h"

namespace wordguess {

// One word-entry visit. Loads `sanat` into vocabulary (or creates the file when there is
// none), adds every typed word that is not stored yet, the end word "LOPPU" included, and
// saves when the end word is typed. A damaged `sanat` is reported and left untouched.
// Neither clears the screen nor sets a colour. A failing file operation ends the program
// with a run-time error; so does a stop at a prompt, before anything is saved.
void addWords(console::Console& console, Language language, Vocabulary& vocabulary);

}  // namespace wordguess
