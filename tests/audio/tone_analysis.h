// Reads a rendered tone stream back as notes: frequency by zero crossings, length in frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <vector>

#include "console/console.h"

namespace audio_test {

struct HeardNote {
    double frequencyHz;
    std::int64_t firstFrame;
    std::int64_t frames;
};

// The notes of a square-wave stream: silence separates notes, and so does a change in the
// length of the half-waves. The frequency comes from the whole half-waves alone; the cut
// half-waves at a note's ends and at a change of frequency count towards its length.
std::vector<HeardNote> splitIntoNotes(std::span<const std::int16_t> samples, int sampleRate);

// Signed 16-bit mono samples in native byte order, as SDL's disk driver writes them.
std::vector<std::int16_t> readSamples(const std::filesystem::path& file);

// The tunes of the programs, as they are written.
const std::vector<console::NamedTune>& programTunes();

}  // namespace audio_test

namespace console {
// Names a tune in test output.
inline void PrintTo(const NamedTune& tune, std::ostream* out) { *out << tune.name; }
}  // namespace console
