// xoshiro256** (Blackman and Vigna) and Lemire's multiply-and-reject bounded draw.
#include "console/random.h"

namespace console {

namespace {

std::uint64_t rotateLeft(std::uint64_t value, int shift) {
    return (value << shift) | (value >> (64 - shift));
}

std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

void RandomEngine::seed(std::uint64_t value) {
    // splitmix64 never yields four zero words in a row, the one state xoshiro must avoid.
    for (auto& word : state_) word = splitMix64(value);
}

std::uint64_t RandomEngine::next() {
    const std::uint64_t result = rotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t shifted = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= shifted;
    state_[3] = rotateLeft(state_[3], 45);
    return result;
}

std::uint32_t RandomEngine::below(std::uint32_t bound) {
    if (bound == 0) return 0;
    // The high 32 bits are the strongest of xoshiro256**'s output.
    std::uint64_t product = (next() >> 32) * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
        while (low < threshold) {
            product = (next() >> 32) * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace console
