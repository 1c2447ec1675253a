// What one save costs, fsyncs included, in a folder given on the command line: the
// player record written in place and created, the vocabulary saved by rename and in place.
// Prints the median, the 99th percentile and the slowest of each, in milliseconds.
//
//   build/bench/fileio_save_bench [--saves N] DIRECTORY...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fileio/fileio.h"
#include "wordguess/vocabulary.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t RecordSize = 23;

struct Figures {
    double median;
    double percentile99;
    double slowest;
};

// Runs `save` `count` times, each after `prepare` (which is not timed).
Figures measure(int count, const std::function<void(int)>& prepare,
                const std::function<bool(int)>& save) {
    std::vector<double> milliseconds;
    milliseconds.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        prepare(k);
        const auto start = Clock::now();
        if (!save(k)) {
            std::fprintf(stderr, "fileio_save_bench: a save failed\n");
            std::exit(1);
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double share) {
        const auto index =
            static_cast<std::size_t>(share * static_cast<double>(milliseconds.size() - 1));
        return milliseconds[index];
    };
    return {at(0.5), at(0.99), milliseconds.back()};
}

void print(std::string_view what, const Figures& figures) {
    std::printf("  %-28.*s p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n",
                static_cast<int>(what.size()), what.data(), figures.median, figures.percentile99,
                figures.slowest);
}

void benchmarkIn(const fs::path& parent, int saves) {
    const fs::path folder = parent / ("fileio-save-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    std::printf("%s (%d saves each)\n", parent.c_str(), saves);

    auto directory = fileio::openDirectory(".");
    if (!directory) {
        std::fprintf(stderr, "fileio_save_bench: %s\n", directory.error().describe().c_str());
        std::exit(1);
    }
    const int folderDescriptor = directory->get();
    const std::string record(RecordSize, 'r');

    // The record of a child, rewritten in place after each excellent result.
    (void)fileio::createComplete(folderDescriptor, "Anna", record);
    auto anna = fileio::openRegularFile(folderDescriptor, "Anna", O_RDWR);
    print("record in place",
          measure(
              saves, [](int) {},
              [&](int) { return fileio::writeInPlace(anna->get(), record, 0, "Anna").ok(); }));

    // A new child's record; the previous one is removed untimed.
    print("record create",
          measure(
              saves, [&](int k) { ::unlink(("lapsi" + std::to_string(k - 1)).c_str()); },
              [&](int k) {
                  return fileio::createComplete(folderDescriptor, "lapsi" + std::to_string(k),
                                                record)
                      .ok();
              }));

    // One accepted word, saved through the merging save of word entry.
    wordguess::Vocabulary vocabulary = wordguess::emptyVocabulary();
    ::unlink("sanat");
    const auto saveOneWord = [&](int k) {
        if (vocabulary.wordCount() >= wordguess::MaxWords)
            vocabulary = wordguess::emptyVocabulary();
        const int before = vocabulary.wordCount();
        wordguess::appendWord(vocabulary, "SANA" + std::to_string(k));
        return wordguess::saveVocabulary(vocabulary, before + 1).done();
    };
    const auto restartWhenFull = [&](int) {
        if (vocabulary.wordCount() >= wordguess::MaxWords) {
            vocabulary = wordguess::emptyVocabulary();
            ::unlink("sanat");
        }
    };
    print("vocabulary by rename", measure(saves, restartWhenFull, saveOneWord));

    // The same with a second link to `sanat`, which makes the save write in place.
    ::unlink("sanat");
    vocabulary = wordguess::emptyVocabulary();
    (void)wordguess::saveVocabulary(vocabulary, 1);
    if (::link("sanat", "toinen") != 0) {
        std::perror("fileio_save_bench: link");
        std::exit(1);
    }
    const auto keepTheLink = [&](int) {
        if (vocabulary.wordCount() >= wordguess::MaxWords) {
            vocabulary = wordguess::emptyVocabulary();
            (void)fileio::writeInPlace(
                fileio::openRegularFile(folderDescriptor, "sanat", O_RDWR)->get(),
                std::string(wordguess::toBytes(vocabulary).data(), wordguess::VocabularyRecordSize),
                0, "sanat");
        }
    };
    print("vocabulary in place", measure(saves, keepTheLink, saveOneWord));

    fs::current_path(previous);
    fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    int saves = 500;
    std::vector<fs::path> folders;
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        if (argument == "--saves" && k + 1 < argc) {
            saves = std::max(1, std::atoi(argv[++k]));
        } else {
            folders.emplace_back(argument);
        }
    }
    if (folders.empty()) {
        std::fprintf(stderr, "usage: fileio_save_bench [--saves N] DIRECTORY...\n");
        return 2;
    }
    for (const fs::path& folder : folders) benchmarkIn(folder, saves);
    return 0;
}
