// Arbitrary contents of the vocabulary file `sanat`, for the load and the save after it.
//
// Input layout, so that whole 6233-byte records need only small seeds: an empty input is an
// empty file. Byte 0 = 0: the rest of the input is the file, as it stands. Byte 0 = f ≠ 0: a
// record built from the rest: bytes 1 and 2 are the word count (little-endian), then texts
// separated by LF fill slots 0, 1, 2, … (length byte = the text's length up to 255, at most
// 30 characters stored, the slot's other bytes as in a record without words: zero in slot 0,
// spaces elsewhere); f < 128 adds f − 1 bytes behind the record, f ≥ 128 cuts f − 127 bytes
// off its end.
//
// A whole record with a count of 0 … 200 and no word longer than 30 must load as exactly its
// bytes; anything else but an empty file must be refused with memory and file untouched,
// and a refused file must not be saved over. After a load a word is added and saved: the
// file is then one 6233-byte record that holds the old words and the new one, and a second
// load and save leave it byte for byte the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "wordguess/vocabulary.h"

namespace {

using fuzz::require;
using wordguess::MaxWordLength;
using wordguess::MaxWords;
using wordguess::Vocabulary;
using wordguess::VocabularyRecordSize;

constexpr std::size_t SlotSize = 31;
constexpr std::size_t CountOffset = 6231;
constexpr std::string_view AddedWord = "UUSI";

// A record with no words: slot 0 zero bytes, every other slot length 30 and 30 spaces.
// Built once: every input needs it.
const std::string& blankRecord() {
    static const std::string record = [] {
        std::string bytes(SlotSize, '\0');
        for (int k = 1; k <= MaxWords; ++k) {
            bytes += static_cast<char>(MaxWordLength);
            bytes.append(MaxWordLength, ' ');
        }
        bytes.append(2, '\0');
        return bytes;
    }();
    return record;
}

std::string fileFromInput(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    const std::string rest(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);
    const std::uint8_t form = data[0];
    if (form == 0) return rest;

    std::string record = blankRecord();
    record[CountOffset] = rest.size() > 0 ? rest[0] : '\0';
    record[CountOffset + 1] = rest.size() > 1 ? rest[1] : '\0';
    std::size_t start = std::min<std::size_t>(2, rest.size());
    for (int k = 0; k <= MaxWords && start < rest.size(); ++k) {
        std::size_t end = rest.find('\n', start);
        if (end == std::string::npos) end = rest.size();
        const std::string_view word = std::string_view(rest).substr(start, end - start);
        const std::size_t slot = SlotSize * static_cast<std::size_t>(k);
        record[slot] = static_cast<char>(std::min<std::size_t>(word.size(), 255));
        record.replace(slot + 1, std::min<std::size_t>(word.size(), MaxWordLength),
                       word.substr(0, MaxWordLength));
        start = end + 1;
    }
    if (form < 128) return record.append(form - 1, '#');
    record.resize(record.size() - (form - 127));
    return record;
}

int countOf(std::string_view record) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(record[CountOffset]) |
                                     (static_cast<unsigned char>(record[CountOffset + 1]) << 8));
}

bool isSound(std::string_view record) {
    const int count = countOf(record);
    if (count < 0 || count > MaxWords) return false;
    for (int k = 1; k <= count; ++k) {
        if (static_cast<unsigned char>(record[SlotSize * static_cast<std::size_t>(k)]) >
            MaxWordLength) {
            return false;
        }
    }
    return true;
}

std::string bytesOf(const Vocabulary& vocabulary) {
    const auto bytes = wordguess::toBytes(vocabulary);
    return {bytes.data(), bytes.size()};
}

std::string_view slot(std::string_view record, int k) {
    return record.substr(SlotSize * static_cast<std::size_t>(k), SlotSize);
}

// What a save after adding AddedWord to `loaded` must leave: every old slot as it was, the
// word behind them when there was room, every free slot blank, the new count.
void checkSavedRecord(std::string_view loaded, std::string_view saved, bool added) {
    require(saved.size() == VocabularyRecordSize, "a save writes one whole record");
    const int count = countOf(loaded);
    const int newCount = count + (added ? 1 : 0);
    require(countOf(saved) == newCount, "the save stores the new word count");
    for (int k = 0; k <= count; ++k) {
        require(slot(saved, k) == slot(loaded, k), "a save keeps slot 0 and every loaded word");
    }
    if (added) {
        const std::string_view newSlot = slot(saved, newCount);
        require(static_cast<unsigned char>(newSlot[0]) == AddedWord.size() &&
                    newSlot.substr(1, AddedWord.size()) == AddedWord,
                "the added word is stored behind the loaded ones");
    }
    const std::string& blank = blankRecord();
    for (int k = newCount + 1; k <= MaxWords; ++k) {
        require(slot(saved, k) == slot(blank, k), "every free slot is saved blank");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterScratchDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string contents = fileFromInput({data, size});
    fuzz::writeFile(wordguess::VocabularyFileName, contents);

    require(wordguess::vocabularyExists(), "a writable regular file exists");
    require(wordguess::createVocabularyFile().done(), "creating over a vocabulary keeps it");
    require(fuzz::readFile(wordguess::VocabularyFileName) == contents,
            "creating over a vocabulary leaves it as it was");

    Vocabulary vocabulary = wordguess::emptyVocabulary();
    wordguess::appendWord(vocabulary, "VARTIJA");
    const std::string before = bytesOf(vocabulary);
    const wordguess::FileResult loaded = wordguess::loadVocabulary(vocabulary);
    require(fuzz::readFile(wordguess::VocabularyFileName) == contents,
            "a load leaves the file as it was");

    const bool wholeRecord = contents.size() >= VocabularyRecordSize;
    const std::string record = wholeRecord ? contents.substr(0, VocabularyRecordSize) : "";
    if (contents.empty()) {
        require(loaded.done() && bytesOf(vocabulary) == blankRecord(),
                "an empty file loads as a vocabulary without words");
    } else if (!wholeRecord || !isSound(record)) {
        require(loaded.damaged(), "a short file, a bad count or a long word is refused");
        require(bytesOf(vocabulary) == before, "a refused file leaves memory as it was");
        const wordguess::FileResult saved =
            wordguess::saveVocabulary(vocabulary, vocabulary.wordCount() + 1);
        require(saved.damaged(), "a damaged file is not saved over");
        require(fuzz::readFile(wordguess::VocabularyFileName) == contents,
                "a damaged file is left as it was");
        return 0;
    } else {
        require(loaded.done() && bytesOf(vocabulary) == record,
                "a sound record loads as its first 6233 bytes");
    }

    const int count = vocabulary.wordCount();
    require(count >= 0 && count <= MaxWords, "a loaded count lies in 0 … 200");
    for (int k = 1; k <= count; ++k) {
        const std::string_view word = vocabulary.slots[static_cast<std::size_t>(k)].word();
        require(word.size() <= MaxWordLength, "a loaded word has at most 30 characters");
    }
    // The search looks at every word up to the one it finds; looking each one up would
    // cost the square of the count per input, so the first, a middle and the last stand
    // for all.
    for (const int k : {1, (count + 1) / 2, count}) {
        if (k < 1 || k > count) continue;
        const std::string_view word = vocabulary.slots[static_cast<std::size_t>(k)].word();
        require(wordguess::containsWord(vocabulary, word), "every loaded word is found");
    }

    const bool added = !wordguess::containsWord(vocabulary, AddedWord) &&
                       wordguess::appendWord(vocabulary, AddedWord);
    require(added || count == MaxWords || wordguess::containsWord(vocabulary, AddedWord),
            "a new word finds room below 200 words");
    const wordguess::FileResult saved = wordguess::saveVocabulary(vocabulary, count + 1);
    require(saved.done() && saved.wordsLeftOut == 0, "a loaded vocabulary saves");
    const std::string file = fuzz::readFile(wordguess::VocabularyFileName);
    require(file == bytesOf(vocabulary), "the save writes the record held in memory");
    checkSavedRecord(contents.empty() ? blankRecord() : record, file, added);

    Vocabulary again{};
    require(wordguess::loadVocabulary(again).done() && bytesOf(again) == file,
            "a saved vocabulary loads back");
    require(wordguess::saveVocabulary(again, again.wordCount() + 1).done() &&
                fuzz::readFile(wordguess::VocabularyFileName) == file,
            "saving what was loaded gives the same bytes");
    return 0;
}
