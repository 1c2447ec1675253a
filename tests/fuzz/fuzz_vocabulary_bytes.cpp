// Arbitrary contents of the vocabulary file `sanat`, for what the load and the save make of
// them, on bytes in memory: many more inputs a second than fuzz_vocabulary, which takes each
// through the real file. The input layout is fuzz_vocabulary's.
//
// An empty file is a vocabulary without words; a whole record with a count of 0 … 200 and no
// word longer than 30 is exactly its first 6233 bytes; anything else is damaged. A loaded
// vocabulary finds its words and takes a new one; the save merges it into the record the
// file holds, which is one 6233-byte record with the old words and the new one, and reading
// and merging that again changes nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// A record's bytes on the stack: a 6 KiB string for every look would cost an allocation
// each, which under the sanitizers is most of an input's time.
class Bytes {
public:
    explicit Bytes(const Vocabulary& vocabulary) : bytes_(wordguess::toBytes(vocabulary)) {}
    std::string_view view() const { return {bytes_.data(), bytes_.size()}; }

private:
    std::array<char, VocabularyRecordSize> bytes_;
};

std::optional<Vocabulary> recordOf(std::string_view bytes) {
    return wordguess::soundRecordFromBytes(std::span<const char>(bytes.data(), bytes.size()));
}

// What a save leaves when the file holds `file` and this visit added the words of slots
// addedFrom … of `visit`: the merge into a non-empty file's record, else the visit's record.
Vocabulary savedRecord(std::string_view file, const Vocabulary& visit, int addedFrom) {
    if (file.empty()) return visit;
    std::optional<Vocabulary> record = recordOf(file);
    require(record.has_value(), "a save reads the sound record it is given");
    require(wordguess::mergeWords(*record, visit, addedFrom) == 0,
            "the words of a visit that found room in memory find room in the file");
    return *record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string contents = fileFromInput({data, size});
    const std::optional<Vocabulary> fromFile = recordOf(contents);
    const bool wholeRecord = contents.size() >= VocabularyRecordSize;
    const std::string_view record =
        wholeRecord ? std::string_view(contents).substr(0, VocabularyRecordSize) : "";
    if (contents.empty()) {
        require(!fromFile, "an empty file holds no record");
        require(Bytes(wordguess::emptyVocabulary()).view() == blankRecord(),
                "an empty file loads as a vocabulary without words");
        // Nothing more to learn: the save of an empty file writes memory as it stands.
        return 0;
    }
    if (!wholeRecord || !isSound(record)) {
        require(!fromFile, "a short file, a bad count or a long word is damaged");
        return 0;
    }
    require(fromFile && Bytes(*fromFile).view() == record,
            "a sound record is its first 6233 bytes");
    require(wordguess::isSoundRecord(*fromFile), "a record read from a file is sound");

    Vocabulary vocabulary = *fromFile;
    const int count = vocabulary.wordCount();
    require(count >= 0 && count <= MaxWords, "a loaded count lies in 0 … 200");
    for (int k = 1; k <= count; ++k) {
        const wordguess::WordSlot& each = vocabulary.slots[static_cast<std::size_t>(k)];
        require(each.word().size() <= MaxWordLength, "a loaded word has at most 30 characters");
        require(each.holds(each.word()), "a slot holds its own word");
    }
    const bool added = findWordsAndAdd(vocabulary, count);
    const Vocabulary saved = savedRecord(contents, vocabulary, count + 1);
    const Bytes savedRecordBytes(saved);
    const std::string_view savedBytes = savedRecordBytes.view();
    checkSavedRecord(record, savedBytes, added);

    // Read back and saved with nothing added, the record stays byte for byte the same.
    const std::optional<Vocabulary> again = recordOf(savedBytes);
    require(again && Bytes(*again).view() == savedBytes, "a saved vocabulary reads back");
    require(Bytes(savedRecord(savedBytes, *again, again->wordCount() + 1)).view() == savedBytes,
            "saving what was read gives the same bytes");

    // The word taken out again leaves the loaded words in their order, the freed slot blank.
    if (added) {
        Vocabulary removed = saved;
        require(wordguess::removeWord(removed, AddedWord), "the added word can be removed");
        require(removed.wordCount() == count, "removing a word lowers the count");
        checkSavedRecord(record, Bytes(removed).view(), false);
    }
    return 0;
}
