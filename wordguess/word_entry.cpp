// The word-entry visit: load or create, the entry loop with its duplicate check, the save.
#include "wordguess/word_entry.h"

#include <string>

#include "text/cp437.h"

using namespace text::cp437::literals;

namespace wordguess {

namespace {

constexpr std::string_view EndWord = "LOPPU"_cp;
constexpr std::size_t InputCapacity = 255;

// The main menu clears the screen as soon as word entry returns, so a notice given at
// the end of a visit waits for Enter to be seen at all.
void noticeAndWait(console::Console& console, const Texts& text, std::string_view notice) {
    console.writeLine(notice);
    console.writeLine(text.pressEnter);
    console.readLine();
}

// Saves through the merging save. While another copy holds the lock the console waits,
// so Ctrl-C, a hang-up or SIGTERM still end the program at once.
SaveResult save(console::Console& console, Vocabulary& vocabulary, int addedFrom) {
    return saveVocabulary(vocabulary, addedFrom,
                          [&console] { console.delayMs(fileio::LockPauseMs); });
}

}  // namespace

void addWords(console::Console& console, Language language, Vocabulary& vocabulary) {
    const Texts& text = texts(language);

    if (vocabularyExists()) {
        const FileResult loaded = loadVocabulary(vocabulary);
        console::guard(console, loaded);
        if (loaded.damaged()) {
            noticeAndWait(console, text, text.fileDamaged);
            return;
        }
    } else {
        console::guard(console, createVocabularyFile());
    }

    // Whatever the file held in its free slots, they are blank again before any word is
    // stored, so that a stored word has spaces behind it.
    // The words of this visit start at addedFrom; those from unsavedFrom on are not saved yet.
    const int addedFrom = vocabulary.wordCount() + 1;
    int unsavedFrom = addedFrom;
    blankSlots(vocabulary, addedFrom);

    for (;;) {
        for (const std::string_view line : text.wordEntryPromptLines) console.writeLine(line);
        std::string inputWord = console.readLine(InputCapacity);
        normaliseText(inputWord);
        // A stored word holds at most 30 characters, so a longer line is compared as it
        // will be stored; otherwise it would be stored again at every visit.
        const std::string_view word = std::string_view(inputWord).substr(0, MaxWordLength);
        const bool endWord = inputWord == EndWord;
        if (containsWord(vocabulary, word)) {
            console.writeLine(text.alreadyHere);
            console.writeLine();
        } else if (!appendWord(vocabulary, word)) {
            console.writeLine(text.vocabularyFull);
            console.writeLine();
        } else if (!endWord) {
            // Each accepted word is kept at once, so that a run cut short loses none of
            // them. The save also brings in the words another copy has saved meanwhile.
            const SaveResult saved = save(console, vocabulary, unsavedFrom);
            console::guard(console, saved);
            unsavedFrom = vocabulary.wordCount() + 1;
            if (saved.damaged()) {
                noticeAndWait(console, text, text.fileDamaged);
                return;
            }
            if (saved.wordsLeftOut > 0) {
                console.writeLine(text.vocabularyFull);
                console.writeLine();
            }
        }
        // The end word has been handled like any word first, so it is stored once.
        if (endWord) break;
    }

    // Also when nothing is new: the visit ends with the whole record saved, its free
    // slots blank, and with every word of the visit in it, even one that something else
    // took out of the file meanwhile.
    const SaveResult saved = save(console, vocabulary, addedFrom);
    console::guard(console, saved);
    if (saved.damaged()) {
        noticeAndWait(console, text, text.fileDamaged);
    } else if (saved.wordsLeftOut > 0) {
        noticeAndWait(console, text, text.vocabularyFull);
    }
}

}  // namespace wordguess
