// What both vocabulary targets share: the input layout that builds a record from a small
// seed, and a model of the record and of what a save must leave.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "wordguess/vocabulary.h"

namespace fuzz::vocabulary {

using wordguess::MaxWordLength;
using wordguess::MaxWords;
using wordguess::Vocabulary;
using wordguess::VocabularyRecordSize;

inline constexpr std::size_t SlotSize = 31;
inline constexpr std::size_t CountOffset = 6231;
inline constexpr std::string_view AddedWord = "UUSI";

// A record with no words: slot 0 zero bytes, every other slot length 30 and 30 spaces.
// Built once: every input needs it.
inline const std::string& blankRecord() {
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

// The file an input stands for, in the layout fuzz_vocabulary.cpp describes at its top.
inline std::string fileFromInput(std::span<const std::uint8_t> data) {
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

inline int countOf(std::string_view record) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(record[CountOffset]) |
                                     (static_cast<unsigned char>(record[CountOffset + 1]) << 8));
}

inline bool isSound(std::string_view record) {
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

inline std::string bytesOf(const Vocabulary& vocabulary) {
    const auto bytes = wordguess::toBytes(vocabulary);
    return {bytes.data(), bytes.size()};
}

inline std::string_view slot(std::string_view record, int k) {
    return record.substr(SlotSize * static_cast<std::size_t>(k), SlotSize);
}

// Looks up loaded words and appends AddedWord, as word entry would; true when it was
// added. The search looks at every word up to the one it finds; looking each one up would
// cost the square of the count per input, so the first, a middle and the last stand for all.
inline bool findWordsAndAdd(Vocabulary& vocabulary, int count) {
    for (const int k : {1, (count + 1) / 2, count}) {
        if (k < 1 || k > count) continue;
        const std::string_view word = vocabulary.slots[static_cast<std::size_t>(k)].word();
        require(wordguess::containsWord(vocabulary, word), "every loaded word is found");
    }
    const bool added = !wordguess::containsWord(vocabulary, AddedWord) &&
                       wordguess::appendWord(vocabulary, AddedWord);
    require(added || count == MaxWords || wordguess::containsWord(vocabulary, AddedWord),
            "a new word finds room below 200 words");
    return added;
}

// What a save after adding AddedWord to `loaded` must leave: every old slot as it was, the
// word behind them when there was room, every free slot blank, the new count.
inline void checkSavedRecord(std::string_view loaded, std::string_view saved, bool added) {
    require(saved.size() == VocabularyRecordSize, "a save writes one whole record");
    const int count = countOf(loaded);
    const int newCount = count + (added ? 1 : 0);
    require(countOf(saved) == newCount, "the save stores the new word count");
    // Slots compared in runs, not one at a time: a record has 201 of them.
    const std::size_t kept = SlotSize * static_cast<std::size_t>(count + 1);
    require(saved.substr(0, kept) == loaded.substr(0, kept),
            "a save keeps slot 0 and every loaded word");
    if (added) {
        const std::string_view newSlot = slot(saved, newCount);
        require(static_cast<unsigned char>(newSlot[0]) == AddedWord.size() &&
                    newSlot.substr(1, AddedWord.size()) == AddedWord,
                "the added word is stored behind the loaded ones");
    }
    const std::size_t used = SlotSize * static_cast<std::size_t>(newCount + 1);
    require(saved.substr(used, CountOffset - used) ==
                std::string_view(blankRecord()).substr(used, CountOffset - used),
            "every free slot is saved blank");
}

}  // namespace fuzz::vocabulary
