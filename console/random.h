// The console's pseudo-random generator: xoshiro256** seeded through splitmix64.
#pragma once

#include <array>
#include <cstdint>

namespace console {

class RandomEngine {
public:
    // A fixed seed until reseeded, so that a program that never reseeds is repeatable.
    RandomEngine() { seed(0); }
    // Any 64-bit value is a good seed: splitmix64 spreads it over the whole state.
    void seed(std::uint64_t value);
    std::uint64_t next();
    // A uniform integer in 0 … bound − 1 for bound ≥ 1, without modulo bias; 0 otherwise.
    std::uint32_t below(std::uint32_t bound);

private:
    std::array<std::uint64_t, 4> state_{};
};

}  // namespace console
