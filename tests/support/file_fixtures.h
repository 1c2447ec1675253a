// The data files' bytes as the programs write them, built for tests to start from and
// compare against. Names and words are code page 437.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A 23-byte player record: the count little-endian, the name's length, the name (at most
// 20 bytes kept) and zeros.
std::string playerRecord(std::int16_t count, std::string_view name);

// A used `sanat` slot: the length byte, the word, spaces up to 30.
std::string usedSlot(std::string_view word);
// A free slot: length 30 and 30 spaces.
std::string blankSlot();
// A whole `sanat`: slot 0 all zero, the words, blank slots up to slot 200, then the count
// little-endian.
std::string vocabularyFile(std::initializer_list<std::string_view> words);
std::string vocabularyFile(const std::vector<std::string>& words);

}  // namespace test_support
