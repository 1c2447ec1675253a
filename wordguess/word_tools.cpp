// The shell tools on the vocabulary file: every change goes through the locked save of
// word entry, and every word is read and written as UTF-8.
#include "wordguess/word_tools.h"

#include "fileio/fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <optional>
#include <ostream>
#include <utility>
#include <streambuf>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "text/cp437.h"
#include "text/utf8.h"
#include "wordguess/vocabulary.h"

namespace wordguess {

namespace {

constexpr std::string_view Program = "wordguess: ";

// Says on err why a file operation did not get done; true when it did.
bool reportFileResult(const FileResult& result, std::ostream& err) {
    if (result.failed()) {
        err << Program << result.detail() << '\n';
        return false;
    }
    if (result.damaged()) {
        err << Program << "the word file '" << VocabularyFileName << "' in "
            << fileio::currentDirectory() << " is damaged; it was left as it is\n";
        return false;
    }
    return true;
}

void reportMissing(std::ostream& err) {
    err << Program << "there is no word file '" << VocabularyFileName << "' in "
        << fileio::currentDirectory() << '\n';
}

// A character as a person can tell it apart: the character itself and its code point,
// or only the code point for one that shows nothing.
// Control characters, and the format characters that take no room on a screen: the soft
// hyphen, the zero-width ones, the direction marks, the byte-order mark.
bool showsNothing(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0xAD ||
           (codePoint >= 0x200B && codePoint <= 0x200F) ||
           (codePoint >= 0x2028 && codePoint <= 0x202E) ||
           (codePoint >= 0x2060 && codePoint <= 0x206F) || codePoint == 0xFEFF;
}

std::string shownCharacter(char32_t codePoint) {
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "U+%04X", static_cast<unsigned>(codePoint));
    if (showsNothing(codePoint)) return number.data();
    std::string shown = "'";
    text::appendUtf8(shown, codePoint);  // out of the decoder, so a valid code point
    return shown + "' (" + number.data() + ")";
}

// One line of a word list, decoded as it is read. Only the first 31 characters are kept,
// enough to know whether the word is cut, so a line of any length takes little memory.
struct ListLine {
    std::string word;                 // code page 437, at most MaxWordLength + 1 characters
    bool malformed = false;           // not valid UTF-8
    std::optional<char32_t> lacking;  // the first character code page 437 lacks
    bool cut() const { return word.size() > MaxWordLength; }
};

// Editors put these around words without anyone seeing them.
bool isBlank(char32_t codePoint) { return codePoint == U' ' || codePoint == U'\t'; }

// The byte-order mark some editors write at the start of a UTF-8 file.
constexpr char32_t ByteOrderMark = 0xFEFF;

// Reads the next line (its LF, and a CR before it, are not part of it), without the blanks
// at either end; nullopt at the end. At the start of the input, a byte-order mark is skipped.
std::optional<ListLine> readListLine(std::streambuf& input, bool startOfInput) {
    using Traits = std::streambuf::traits_type;
    ListLine line;
    text::Utf8Decoder decoder;
    bool any = false;
    bool pendingReturn = false;
    bool first = startOfInput;
    bool started = false;
    // Blanks after the last other character: they belong to the word only if one follows.
    std::u32string pendingBlanks;
    auto store = [&](char32_t codePoint) {
        if (line.word.size() > MaxWordLength) return;
        const std::optional<char> byte = text::cp437::fromUnicode(codePoint);
        if (!byte) {
            if (!line.lacking) line.lacking = codePoint;
            return;
        }
        line.word += *byte;
    };
    auto take = [&](char32_t codePoint) {
        if (std::exchange(first, false) && codePoint == ByteOrderMark) return;
        if (isBlank(codePoint)) {
            if (started) pendingBlanks += codePoint;
            return;
        }
        started = true;
        for (const char32_t blank : pendingBlanks) store(blank);
        pendingBlanks.clear();
        store(codePoint);
    };
    for (;;) {
        const Traits::int_type next = input.sbumpc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            if (!any) return std::nullopt;
            break;
        }
        any = true;
        const auto byte = static_cast<unsigned char>(Traits::to_char_type(next));
        if (byte == '\n' && !decoder.inSequence()) break;
        if (pendingReturn) take(U'\r');  // a CR that does not end the line is a character
        pendingReturn = false;
        if (byte == '\r' && !decoder.inSequence()) {
            pendingReturn = true;
            continue;
        }
        char32_t codePoint = 0;
        text::Utf8Decoder::Step step = decoder.feed(byte, codePoint);
        if (step == text::Utf8Decoder::Step::MalformedRetry) {
            line.malformed = true;
            if (byte == '\n') break;
            step = decoder.feed(byte, codePoint);
        }
        if (step == text::Utf8Decoder::Step::Malformed) line.malformed = true;
        if (step == text::Utf8Decoder::Step::Complete) take(codePoint);
    }
    if (decoder.inSequence()) line.malformed = true;
    return line;
}

std::string utf8(std::string_view word) { return text::cp437::toUtf8(word); }

// A word typed on the command line in code page 437, or nullopt when it is not valid
// UTF-8 or holds a character the file cannot store (such a word cannot be in it).
std::optional<std::string> wordFromUtf8(std::string_view text) {
    text::Utf8Decoder decoder;
    std::string word;
    for (const char character : text) {
        char32_t codePoint = 0;
        const auto step = decoder.feed(static_cast<unsigned char>(character), codePoint);
        if (step == text::Utf8Decoder::Step::Malformed ||
            step == text::Utf8Decoder::Step::MalformedRetry) {
            return std::nullopt;
        }
        if (step != text::Utf8Decoder::Step::Complete) continue;
        const std::optional<char> byte = text::cp437::fromUnicode(codePoint);
        if (!byte) return std::nullopt;
        word += *byte;
    }
    if (decoder.inSequence()) return std::nullopt;
    return word;
}

}  // namespace

int listWords(std::ostream& out, std::ostream& err) {
    // Listing changes nothing, so a list that may be read but not written is listed too.
    Vocabulary vocabulary = emptyVocabulary();
    const FileResult loaded = readVocabulary(vocabulary);
    if (loaded.failed() && loaded.error->errnoValue == ENOENT) {
        reportMissing(err);
        return 1;
    }
    if (!reportFileResult(loaded, err)) return 1;
    for (int k = 1; k <= vocabulary.wordCount(); ++k) {
        out << utf8(vocabulary.slots[static_cast<std::size_t>(k)].word()) << '\n';
    }
    return 0;
}

int addWordList(std::istream& lines, std::ostream& err, bool saveEachWord) {
    // What the file holds now tells, line by line, which words are new and which find no
    // room, so that at most 200 words are kept however long the list. The file is locked
    // only for a save: a list typed at the keyboard must not hold up the game.
    Vocabulary seen = emptyVocabulary();
    if (vocabularyExists() && !reportFileResult(loadVocabulary(seen), err)) return 1;
    blankSlots(seen, seen.wordCount() + 1);
    struct Candidate {
        int lineNumber;
        std::string word;
    };
    std::vector<Candidate> candidates;
    int alreadyThere = 0;
    int noRoom = 0;
    const auto reportNoRoom = [&](int lineNumber, const std::string& word) {
        err << Program << "line " << lineNumber << ": no room for " << utf8(word)
            << ", the word file holds " << MaxWords << " words\n";
        ++noRoom;
    };

    // Under the lock: the file again, with what another copy may have saved meanwhile.
    int added = 0;
    int addedMeanwhile = 0;
    std::vector<Candidate> noRoomNow;
    const auto save = [&](std::span<const Candidate> words) {
        int addedNow = 0;
        int meanwhileNow = 0;
        std::vector<Candidate> noRoomThen;
        const FileResult result = changeVocabulary([&](Vocabulary& record, bool) {
            addedNow = 0;
            meanwhileNow = 0;
            noRoomThen.clear();
            blankSlots(record, record.wordCount() + 1);
            for (const Candidate& candidate : words) {
                if (containsWord(record, candidate.word)) {
                    ++meanwhileNow;
                } else if (appendWord(record, candidate.word)) {
                    ++addedNow;
                } else {
                    noRoomThen.push_back(candidate);
                }
            }
            return addedNow > 0;
        });
        if (!reportFileResult(result, err)) return false;
        added += addedNow;
        addedMeanwhile += meanwhileNow;
        noRoomNow.insert(noRoomNow.end(), noRoomThen.begin(), noRoomThen.end());
        return true;
    };

    int lineNumber = 0;
    int blankLines = 0;
    int refused = 0;
    if (std::streambuf* input = lines.rdbuf()) {
        while (const std::optional<ListLine> line = readListLine(*input, lineNumber == 0)) {
            ++lineNumber;
            if (line->malformed) {
                err << Program << "line " << lineNumber << ": not valid UTF-8, skipped\n";
                ++refused;
                continue;
            }
            if (line->lacking) {
                err << Program << "line " << lineNumber << ": " << shownCharacter(*line->lacking)
                    << " cannot be stored in the word file, skipped\n";
                ++refused;
                continue;
            }
            if (line->word.empty()) {
                ++blankLines;
                continue;
            }
            std::string word = line->word;
            normaliseText(word);
            if (line->cut()) {
                word.resize(MaxWordLength);
                // The cut may leave blanks at the new end; they are no part of the word.
                while (word.back() == ' ' || word.back() == '\t') word.pop_back();
                err << Program << "line " << lineNumber << ": cut to " << MaxWordLength
                    << " characters: " << utf8(word) << '\n';
            }
            if (containsWord(seen, word)) {
                ++alreadyThere;
            } else if (appendWord(seen, word)) {
                candidates.push_back({lineNumber, std::move(word)});
                if (saveEachWord && !save(std::span(candidates).last(1))) return 1;
            } else {
                reportNoRoom(lineNumber, word);
            }
        }
    }

    if (!saveEachWord && !save(candidates)) return 1;
    for (const Candidate& candidate : noRoomNow) reportNoRoom(candidate.lineNumber, candidate.word);
    alreadyThere += addedMeanwhile;
    err << Program << added << (added == 1 ? " word" : " words") << " added, " << alreadyThere
        << " already there";
    if (noRoom > 0) err << ", " << noRoom << " did not fit";
    if (refused > 0) err << ", " << refused << (refused == 1 ? " line" : " lines") << " refused";
    if (blankLines > 0) {
        err << ", " << blankLines << (blankLines == 1 ? " blank line" : " blank lines")
            << " skipped";
    }
    err << '\n';
    return noRoom > 0 || refused > 0 ? 1 : 0;
}

int removeWords(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    // A list that cannot be changed is not missing: the save below says why.
    if (!vocabularyPresent()) {
        reportMissing(err);
        return 1;
    }
    std::vector<bool> removed(words.size(), false);
    const FileResult result = changeVocabulary([&](Vocabulary& record, bool fromFile) {
        bool any = false;
        for (std::size_t k = 0; k < words.size(); ++k) {
            removed[k] = false;
            if (!fromFile) continue;
            std::optional<std::string> typed = wordFromUtf8(words[k]);
            if (!typed) continue;
            std::string word = std::move(*typed);
            normaliseText(word);
            if (word.size() > MaxWordLength) word.resize(MaxWordLength);
            removed[k] = removeWord(record, word);
            any = any || removed[k];
        }
        return any;
    });
    if (!reportFileResult(result, err)) return 1;
    bool allThere = true;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (removed[k]) {
            out << "removed " << words[k] << '\n';
        } else {
            err << Program << "'" << words[k] << "' is not in the word file\n";
            allThere = false;
        }
    }
    return allThere ? 0 : 1;
}

}  // namespace wordguess
