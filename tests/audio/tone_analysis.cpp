#include "tests/audio/tone_analysis.h"

#include <cstdlib>
#include <fstream>

#include "drill/tunes.h"
#include "wordguess/tunes.h"

namespace audio_test {
namespace {

struct Run {
    int sign;  // +1, -1, or 0 for silence
    std::int64_t first;
    std::int64_t length;
};

std::vector<Run> runsOf(std::span<const std::int16_t> samples) {
    std::vector<Run> runs;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const int sign = (samples[index] > 0) - (samples[index] < 0);
        if (runs.empty() || runs.back().sign != sign) {
            runs.push_back({sign, static_cast<std::int64_t>(index), 0});
        }
        ++runs.back().length;
    }
    return runs;
}

// Half-waves of one frequency, allowing for the one-frame wobble of a rate that the
// frequency does not divide.
bool sameFrequency(std::int64_t a, std::int64_t b) {
    return std::llabs(a - b) <= std::max<std::int64_t>(2, std::min(a, b) / 20);
}

}  // namespace

std::vector<HeardNote> splitIntoNotes(std::span<const std::int16_t> samples, int sampleRate) {
    const std::vector<Run> runs = runsOf(samples);
    auto endOf = [&](std::size_t at) { return runs[at].first + runs[at].length; };
    std::vector<HeardNote> notes;
    std::size_t index = 0;
    while (index < runs.size()) {
        if (runs[index].sign == 0) {
            ++index;
            continue;
        }
        // A stretch of wave between silences. Its whole half-waves are those as long as a
        // neighbour; each group of equal whole ones is a note, and the cut ones before a
        // group (or after the last) belong to it.
        std::size_t end = index;
        while (end < runs.size() && runs[end].sign != 0) ++end;
        auto whole = [&](std::size_t at) {
            return (at > index && sameFrequency(runs[at].length, runs[at - 1].length)) ||
                   (at + 1 < end && sameFrequency(runs[at].length, runs[at + 1].length));
        };
        struct Group {
            std::size_t begin;
            std::size_t end;
        };
        std::vector<Group> groups;
        for (std::size_t at = index; at < end; ++at) {
            if (!whole(at)) continue;
            if (!groups.empty() && groups.back().end == at &&
                sameFrequency(runs[at].length, runs[at - 1].length)) {
                groups.back().end = at + 1;
            } else {
                groups.push_back({at, at + 1});
            }
        }
        if (groups.empty()) {
            // Nothing but cut half-waves: kept as a note of no frequency, for a test to see.
            notes.push_back({0.0, runs[index].first, endOf(end - 1) - runs[index].first});
        }
        for (std::size_t group = 0; group < groups.size(); ++group) {
            const std::int64_t first =
                group == 0 ? runs[index].first : runs[groups[group - 1].end].first;
            const std::int64_t stop =
                group + 1 < groups.size() ? runs[groups[group].end].first : endOf(end - 1);
            std::int64_t wholeFrames = 0;
            for (std::size_t at = groups[group].begin; at < groups[group].end; ++at) {
                wholeFrames += runs[at].length;
            }
            const auto wholeCount = static_cast<double>(groups[group].end - groups[group].begin);
            notes.push_back({static_cast<double>(sampleRate) * wholeCount /
                                 (2.0 * static_cast<double>(wholeFrames)),
                             first, stop - first});
        }
        index = end;
    }
    return notes;
}

std::vector<std::int16_t> readSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
    return samples;
}

const std::vector<console::NamedTune>& programTunes() {
    static const std::vector<console::NamedTune> tunes = [] {
        std::vector<console::NamedTune> all(drill::Tunes.begin(), drill::Tunes.end());
        all.insert(all.end(), wordguess::Tunes.begin(), wordguess::Tunes.end());
        return all;
    }();
    return tunes;
}

}  // namespace audio_test
