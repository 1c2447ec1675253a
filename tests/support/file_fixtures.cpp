// The data files' bytes.
#include "tests/support/file_fixtures.h"

namespace test_support {

namespace {

constexpr std::size_t NameCapacity = 20;
constexpr std::size_t WordCapacity = 30;
constexpr std::size_t Slots = 200;

// The low byte goes first whatever the machine's own byte order: 0x0102 becomes 02 01.
void appendLittleEndian(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

template <typename Words>
std::string vocabularyOf(const Words& words) {
    std::string file(1 + WordCapacity, '\0');
    for (const std::string_view word : words) file += usedSlot(word);
    // Slots are numbered from 1 after the zero slot, so three words are followed by 197 blank
    // ones. The file is then 201 slots of 31 bytes and the two-byte count, 6233 bytes.
    for (std::size_t k = words.size() + 1; k <= Slots; ++k) file += blankSlot();
    appendLittleEndian(file, static_cast<std::uint16_t>(words.size()));
    return file;
}

}  // namespace

std::string playerRecord(std::int16_t count, std::string_view name) {
    std::string record;
    appendLittleEndian(record, static_cast<std::uint16_t>(count));
    record += static_cast<char>(name.size());
    record += name.substr(0, NameCapacity);
    // Zeros fill the name's field: Anna takes 2 + 1 + 4 bytes and gets 16 zeros, 23 in all.
    record.resize(3 + NameCapacity, '\0');
    return record;
}

std::string usedSlot(std::string_view word) {
    std::string slot(1, static_cast<char>(word.size()));
    slot += word.substr(0, WordCapacity);
    // Padding here is spaces, unlike the zeros of a player record.
    slot.resize(1 + WordCapacity, ' ');
    return slot;
}

std::string blankSlot() { return static_cast<char>(WordCapacity) + std::string(WordCapacity, ' '); }

std::string vocabularyFile(std::initializer_list<std::string_view> words) {
    return vocabularyOf(words);
}

std::string vocabularyFile(const std::vector<std::string>& words) { return vocabularyOf(words); }

}  // namespace test_support
