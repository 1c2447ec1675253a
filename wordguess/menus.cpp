// The main menu, the play menu with the random and the typed secret word, and the farewell.
#include "wordguess/menus.h"

#include <algorithm>

#include "wordguess/game.h"
#include "wordguess/word_entry.h"

namespace wordguess {

namespace {

constexpr std::size_t SecretWordCapacity = 255;

// A menu key is the first character of the typed line, the rest of the line dropped,
// with "a" … "z" upper-cased (and nothing else).
char readMenuKey(console::Console& console) {
    const char key = console.readChar();
    console.skipLine();
    if (key >= 'a' && key <= 'z') return static_cast<char>(key - 'a' + 'A');
    return key;
}

void writeLines(console::Console& console, std::span<const std::string_view> lines) {
    for (const std::string_view line : lines) console.writeLine(line);
}

void typedSecretWord(console::Console& console, Session& session) {
    console.writeLine(texts(session.language).secretWordPrompt);
    session.secretWord = console.readSecretLine(SecretWordCapacity);
    normaliseText(session.secretWord);
    // The others must not see the word that was just typed.
    console.clearScreen();
    playGame(console, session.language, session.secretWord);
}

void farewell(console::Console& console, Language language) {
    console.writeLine();
    writeLines(console, texts(language).farewellLines);
}

}  // namespace

bool pickRandomWord(console::Console& console, Session& session) {
    const Texts& text = texts(session.language);
    if (!vocabularyExists()) {
        console.writeLine(text.noFile);
        return false;
    }
    const FileResult loaded = loadVocabulary(session.vocabulary);
    console::guard(console, loaded);
    if (loaded.damaged()) {
        console.writeLine(text.fileDamaged);
        return false;
    }
    // A loaded count is 0 … 200, so the draw below stays inside slots 1 … wordCount.
    const int wordCount = session.vocabulary.wordCount();
    console.writeText(text.wordCountBefore);
    console.writeText(wordCount);
    console.writeLine(text.wordCountAfter);
    console.writeLine();
    if (wordCount < 1) {
        console.writeLine(text.noWords);
        return false;
    }
    console.reseedRandom();
    const int drawn = std::clamp(console.randomBelow(wordCount), 0, wordCount - 1);
    session.secretWord = session.vocabulary.slots[static_cast<std::size_t>(drawn + 1)].word();
    return true;
}

void playMenu(console::Console& console, Session& session) {
    for (;;) {
        console.writeLine();
        console.textColor(console::Yellow);
        writeLines(console, texts(session.language).playMenuLines);
        console.textColor(console::LightGrey);
        switch (readMenuKey(console)) {
            case 'A':
                if (pickRandomWord(console, session)) {
                    playGame(console, session.language, session.secretWord);
                }
                break;
            case 'K':
                typedSecretWord(console, session);
                break;
            case 'L':
                return;
            default:
                // Any other key only brings the menu back, below what is on the screen.
                break;
        }
    }
}

void runWordGuess(console::Console& console) {
    console.setCursorShape(5, 7);
    Session session;

    for (;;) {
        console.clearScreen();
        console.writeLine();
        writeLines(console, texts(session.language).mainMenuLines);
        if (!texts(session.language).englishOffer.text.empty()) {
            console.writeLine(texts(session.language).englishOffer);
        }
        switch (readMenuKey(console)) {
            case 'L':
                addWords(console, session.language, session.vocabulary);
                break;
            case 'P':
                playMenu(console, session);
                break;
            case 'E':
                // One way only: there is no key back to Finnish.
                session.language = Language::English;
                console.setLanguage(Language::English);
                console.textColor(console::LightRed);
                break;
            default:
                farewell(console, session.language);
                return;
        }
    }
}

}  // namespace wordguess
