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
#include "tests/fuzz/vocabulary_model.h"
#include "wordguess/vocabulary.h"

namespace {

using fuzz::require;
using namespace fuzz::vocabulary;
using wordguess::MaxWordLength;
using wordguess::MaxWords;
using wordguess::Vocabulary;
using wordguess::VocabularyRecordSize;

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
    const bool added = findWordsAndAdd(vocabulary, count);
    const wordguess::SaveResult saved = wordguess::saveVocabulary(vocabulary, count + 1);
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
