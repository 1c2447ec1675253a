// The input layout that both keyboard targets read.
//
// Byte 0 gives the number of reads in a round (low 3 bits, plus 1); one byte per read follows
// (the read is byte % 5, the length limit of a readString or readLine is picked from
// ReadLimits by byte / 5); then one byte whose bits say after which typed bytes the decoder,
// fed on its own, is told that a pause has passed; the rest is what is typed. Missing
// header bytes count as 0. The target without a console reads only the pauses and the
// typed bytes, so the two share their seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace fuzz {

inline constexpr char CarriageReturn = '\r';
inline constexpr char LineFeed = '\n';
inline constexpr char Escape = '\x1b';

enum class Read { Char, String, SkipLine, Line, Integer };
inline constexpr int ReadKinds = 5;
inline constexpr std::size_t ReadLimits[] = {0, 1, 5, 20, 30, 126, 127, 255};
inline constexpr std::size_t LongestToken = 32;

struct Step {
    Read read = Read::Char;
    std::size_t limit = 0;
};

struct Input {
    std::vector<Step> round;
    std::uint8_t pauseMask = 0;
    std::string typed;
};

inline Input parse(std::span<const std::uint8_t> data) {
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < data.size() ? data[at++] : 0; };
    Input input;
    const int reads = (next() & 7) + 1;
    for (int i = 0; i < reads; ++i) {
        const std::uint8_t byte = next();
        input.round.push_back({static_cast<Read>(byte % ReadKinds),
                               ReadLimits[(byte / ReadKinds) % std::size(ReadLimits)]});
    }
    input.pauseMask = next();
    if (at < data.size())
        input.typed.assign(reinterpret_cast<const char*>(data.data()) + at, data.size() - at);
    return input;
}

// The pauses and the typed bytes alone, without the reads: where the typed bytes start.
struct Typing {
    std::uint8_t pauseMask = 0;
    std::string_view typed;
};
inline Typing parseTyping(std::span<const std::uint8_t> data) {
    const std::size_t reads = data.empty() ? 1 : (data[0] & 7) + 1;
    const std::size_t header = 1 + reads + 1;
    Typing typing;
    if (data.size() >= header) typing.pauseMask = data[header - 1];
    if (data.size() > header) {
        typing.typed = {reinterpret_cast<const char*>(data.data()) + header, data.size() - header};
    }
    return typing;
}

inline bool isDelimiter(char byte) { return static_cast<unsigned char>(byte) <= 32; }

}  // namespace fuzz
