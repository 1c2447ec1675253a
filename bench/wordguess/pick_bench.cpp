// The random pick: load `sanat` of 200 words, report the count and draw, with the real clock.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "bench/support/real_clock_host.h"
#include "console/console.h"
#include "wordguess/menus.h"
#include "wordguess/vocabulary.h"

namespace {

using bench::RealClockHost;

// A directory of its own holding a full `sanat`, the working directory while it lives.
class FullVocabularyDirectory {
public:
    FullVocabularyDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wordguess-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        directory_ = pattern;
        std::filesystem::current_path(directory_);

        wordguess::Vocabulary vocabulary = wordguess::emptyVocabulary();
        for (int k = 1; k <= wordguess::MaxWords; ++k) {
            wordguess::appendWord(vocabulary, "SANA NUMERO " + std::to_string(k));
        }
        const auto bytes = wordguess::toBytes(vocabulary);
        std::ofstream(wordguess::VocabularyFileName, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~FullVocabularyDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

void PickRandomWordFromFullVocabulary(benchmark::State& state) {
    FullVocabularyDirectory directory;
    RealClockHost host;
    console::Console console(host);
    wordguess::Session session;
    for (auto _ : state) {
        // Every report on the same rows, so that the screen never scrolls.
        console.gotoXY(1, 1);
        if (!wordguess::pickRandomWord(console, session)) {
            state.SkipWithError("no word drawn");
            break;
        }
        benchmark::DoNotOptimize(session.secretWord.data());
    }
}
BENCHMARK(PickRandomWordFromFullVocabulary)->Unit(benchmark::kMicrosecond);

}  // namespace
