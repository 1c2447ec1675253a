// The random pick: load `sanat` of 200 words, report the count and draw, with the real clock.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/support/real_clock_host.h"
#include "console/console.h"
#include "tests/support/scratch_directory.h"
#include "wordguess/menus.h"
#include "wordguess/vocabulary.h"

namespace {

using bench::RealClockHost;

// A directory of its own holding a full `sanat`, the working directory while it lives.
class FullVocabularyDirectory {
public:
    FullVocabularyDirectory() {
        wordguess::Vocabulary vocabulary = wordguess::emptyVocabulary();
        for (int k = 1; k <= wordguess::MaxWords; ++k) {
            wordguess::appendWord(vocabulary, "SANA NUMERO " + std::to_string(k));
        }
        const auto bytes = wordguess::toBytes(vocabulary);
        test_support::writeFile(wordguess::VocabularyFileName,
                                std::string_view(bytes.data(), bytes.size()));
    }

private:
    test_support::ScratchDirectory directory_{test_support::ScratchDirectory::Current::Enter};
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
