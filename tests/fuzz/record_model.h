// What both player record targets check: the record's bytes, the soundness rule and the
// balance, against a model written out from the file layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "player_record/player_record.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz::record {

using player_record::RecordSize;

inline std::int16_t countOf(std::string_view bytes) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) |
                                     (static_cast<unsigned char>(bytes[1]) << 8));
}

// Whether a file of at least a record's size holds a record a drill could have written: a
// count that is not negative, a name of 1 … 20 bytes without a control character.
inline bool isSound(std::string_view file) {
    const std::size_t nameLength = static_cast<unsigned char>(file[2]);
    bool sound = nameLength >= 1 && nameLength <= player_record::NameCapacity && countOf(file) >= 0;
    for (std::size_t i = 0; sound && i < nameLength; ++i) {
        const auto byte = static_cast<unsigned char>(file[3 + i]);
        sound = byte >= 0x20 && byte != 0x7F;
    }
    return sound;
}

// The balance as the drills write it: pennies = count × 20, two decimals, at least 4 columns.
inline void checkBalance(std::int16_t count) {
    const std::string text = player_record::balanceText(count);
    const int pennies = count * 20;
    std::string expected = pennies < 0 ? "-" : "";
    expected += std::to_string(std::abs(pennies) / 100) + '.';
    expected += static_cast<char>('0' + std::abs(pennies) % 100 / 10);
    expected += static_cast<char>('0' + std::abs(pennies) % 10);
    if (expected.size() < 4) expected.insert(0, 4 - expected.size(), ' ');
    require(text == expected, "the balance is count × 0.20 with two decimals, never cut");
}

// The decode of a file's first 23 bytes, and its encode back.
inline void checkRecordBytes(std::string_view file) {
    std::array<unsigned char, RecordSize> bytes{};
    for (std::size_t i = 0; i < RecordSize; ++i) bytes[i] = static_cast<unsigned char>(file[i]);
    const player_record::PlayerRecord record = player_record::decodeRecord(bytes);
    require(player_record::encodeRecord(record) == bytes, "a record encodes back to its bytes");
    require(record.playerName().size() <= player_record::NameCapacity,
            "a stored name is never read beyond its 20 bytes");
    require(player_record::isSoundRecord(record) == isSound(file),
            "a record is sound exactly when a drill could have written it");
    checkBalance(record.excellentCount);
}

// The record holds exactly the file's first 23 bytes.
inline void checkHoldsFileStart(const player_record::PlayerRecord& record, std::string_view file) {
    require(record.excellentCount == countOf(file) &&
                record.nameLength == static_cast<unsigned char>(file[2]) &&
                std::string_view(record.nameBytes.data(), record.nameBytes.size()) ==
                    file.substr(3, player_record::NameCapacity),
            "the loaded record holds the file's first 23 bytes");
}

}  // namespace fuzz::record
