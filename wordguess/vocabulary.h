// The vocabulary file `sanat`: its one 6233-byte record, its file operations and the
// normalisation every typed word, secret word and guess goes through.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fileio/fileio.h"

namespace wordguess {

inline constexpr int MaxWords = 200;  // slots 1 … 200
inline constexpr int MaxWordLength = 30;

// The file's name, in the current directory of the process.
inline constexpr const char* VocabularyFileName = "sanat";

// One word of the record: a length byte and room for 30 characters of code page 437.
// Only the first `length` characters belong to the word; the bytes behind them keep what
// the slot held before, which in every record the program writes is spaces.
struct WordSlot {
    std::uint8_t length = 0;
    std::array<char, MaxWordLength> characters{};

    // The word, never longer than 30 characters whatever the length byte says.
    std::string_view word() const;
    // True when the slot holds exactly `word` (the same length and characters).
    bool holds(std::string_view word) const;
    // Stores `word` cut to 30 characters, replacing only the length byte and the
    // characters it covers.
    void store(std::string_view word);
};
static_assert(sizeof(WordSlot) == 31);

// The record, byte for byte as it lies in the file: 201 slots of 31 bytes and the word
// count as a 16-bit little-endian signed integer at offset 6231. Slot 0 never holds a
// word; it is only carried along from load to save.
struct Vocabulary {
    std::array<WordSlot, MaxWords + 1> slots{};
    std::array<std::uint8_t, 2> wordCountBytes{};

    // The stored count; in a record that passed loadVocabulary it is 0 … 200.
    int wordCount() const;
    // Keeps the low 16 bits, as the file does.
    void setWordCount(int count);
};
static_assert(sizeof(Vocabulary) == 6233);

inline constexpr std::size_t VocabularyRecordSize = sizeof(Vocabulary);

// The record as it is written to the file, and back.
std::array<char, VocabularyRecordSize> toBytes(const Vocabulary& vocabulary);
Vocabulary fromBytes(const std::array<char, VocabularyRecordSize>& bytes);

// A record is sound when its count is 0 … 200 and every word slot in use has a length
// byte of at most 30. Free slots and slot 0 may hold anything.
bool isSoundRecord(const Vocabulary& vocabulary);
// The record of a file's first bytes, as the load and the save read it: nullopt when they
// are fewer than a record or do not hold a sound one. Only the first 6233 bytes count.
std::optional<Vocabulary> soundRecordFromBytes(std::span<const char> bytes);

// Slots first … 200 become the blank slot text (length 30, 30 spaces). Slot 0 is never
// touched: a first below 1 starts at 1, and a first above 200 changes nothing.
void blankSlots(Vocabulary& vocabulary, int first);

// The vocabulary of a run before any file is read: slot 0 all zero bytes, slots 1 … 200
// blank, no words.
Vocabulary emptyVocabulary();

// True when one of the slots 1 … wordCount holds `word`.
bool containsWord(const Vocabulary& vocabulary, std::string_view word);
// Stores `word` (cut to 30 characters) in the slot after the last word; false, with
// nothing changed, when all 200 slots are taken.
bool appendWord(Vocabulary& vocabulary, std::string_view word);

// The save's merge: the words of slots addedFrom … wordCount of `added` that `into` lacks
// are appended to it while there is room, after its free slots are made blank. Returns how
// many found no room.
int mergeWords(Vocabulary& into, const Vocabulary& added, int addedFrom);

// Takes `word` out of slots 1 … wordCount: the words behind it move up one slot each, in
// their order, and the slot freed at the end gets the blank slot text. False, with nothing
// changed, when no slot holds it.
bool removeWord(Vocabulary& vocabulary, std::string_view word);

// "a" … "z" become capitals, then "ä" becomes "Ä" and "ö" becomes "Ö"; every other
// character, "å" and the accented letters included, stays as it is.
char normaliseChar(char character);
void normaliseText(std::string& text);

// What a file operation came to. Failed carries the failed step, which ends the program;
// Damaged means the file is there but does not hold a sound record, and it has been left
// exactly as it was.
enum class VocabularyStatus { Done, Damaged, Failed };
struct FileResult : fileio::Outcome<VocabularyStatus> {
    FileResult() = default;
    FileResult(fileio::Outcome<VocabularyStatus> outcome)  // NOLINT: the same result
        : Outcome(std::move(outcome)) {}
    bool damaged() const { return status == Status::Damaged; }
};

// A save's result, and how many of the added words found no free slot.
struct SaveResult : FileResult {
    int wordsLeftOut = 0;
};

// True when `sanat` is a regular file that opens for reading and writing. Creates nothing
// and looks at neither size nor content.
bool vocabularyExists();

// Reads the record from `sanat` into vocabulary. An empty file loads as emptyVocabulary();
// a longer file loads from its first 6233 bytes. A file shorter than a record, a count
// outside 0 … 200 or a word longer than 30 characters gives Damaged and leaves
// vocabulary unchanged.
FileResult loadVocabulary(Vocabulary& vocabulary);

// loadVocabulary for a reader that changes nothing: a file that may be read but not
// written is read as well. A missing file gives Failed with ENOENT.
FileResult readVocabulary(Vocabulary& vocabulary);

// True when something named `sanat` is in the current directory, whatever may be done with it.
bool vocabularyPresent();

// Creates `sanat` as an empty file. Something already there is never emptied: a file
// that vocabularyExists accepts is left as it is, anything else gives Failed.
FileResult createVocabularyFile();

// Reads `sanat` again under an exclusive lock on the directory and on the file, lets
// change edit its record (the file's record with fromFile true; emptyVocabulary() for a
// missing or empty file), and saves the result as saveVocabulary does, unless change
// gives false. A damaged file is neither given to change nor written (Damaged).
FileResult changeVocabulary(const std::function<bool(Vocabulary& record, bool fromFile)>& change,
                            const std::function<void()>& betweenLockAttempts = {});

// Saves vocabulary over `sanat` without ever leaving a short file, and without losing the
// words another copy of the program saved in the meantime. Under an exclusive lock on the
// directory and on the file the current file is read again; when it holds a sound record,
// the words of slots addedFrom … wordCount (those this visit added) that it does not hold
// yet are appended to it while there is room, each into a blank slot, and that merged
// record is what is saved and what vocabulary becomes. A missing or empty file is replaced
// by vocabulary as it stands. A damaged file is not overwritten (Damaged).
// The record goes to a temporary file of this save in the same directory, synced and
// renamed over `sanat`. A `sanat` that a rename would replace by another file (a symbolic
// link, a file with more links, another owner or group) or that lies in a folder that may
// not be written is written in place instead, keeping that file. While a lock is held
// elsewhere, betweenLockAttempts runs; it may end the wait by throwing.
SaveResult saveVocabulary(Vocabulary& vocabulary, int addedFrom,
                          const std::function<void()>& betweenLockAttempts = {});

}  // namespace wordguess
