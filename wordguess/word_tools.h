// The shell tools on the vocabulary: list, add a word list, remove words. They need no
// terminal and write plain UTF-8, through the same locked, safe saves as word entry.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace wordguess {

// Each works on `sanat` in the current directory, needs no terminal, writes UTF-8 and
// returns the exit code: 0 done; 1 when the file is missing/damaged, a word was not
// there, or a file step failed (said on err).
int listWords(std::ostream& out, std::ostream& err);
// lines: the list's text, UTF-8 (a line that is not valid UTF-8 / holds a character
// code page 437 lacks is reported with its line number and skipped). With saveEachWord
// (words typed at a terminal) each new word is saved as soon as its line ends, so that
// Ctrl-C, a hang-up or SIGTERM loses none that was typed before; otherwise the whole list
// is saved at once at its end.
int addWordList(std::istream& lines, std::ostream& err, bool saveEachWord = false);
// words: as typed on the command line, UTF-8.
int removeWords(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace wordguess
