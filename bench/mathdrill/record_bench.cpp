// The record's file steps that a child waits for: the save now made right after an excellent
// set is rated, and the create after a new name. Both end with an fsync, so the figure depends
// on the disk; run it in the directory the drills are used in (the current one by default).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "player_record/player_record.h"

namespace {

// A fresh folder below the current one, left again afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::current_path() / "record-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

void SaveAnExcellentResult(benchmark::State& state) {
    ScratchFolder folder;
    player_record::PlayerFile file;
    if (!player_record::createPlayerRecord(file, "Anna").done()) std::abort();
    for (auto _ : state) {
        file.addExcellentResult();
        if (!player_record::savePlayerRecord(file, [] {}).done()) std::abort();
    }
}
BENCHMARK(SaveAnExcellentResult)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void CreateANewRecord(benchmark::State& state) {
    ScratchFolder folder;
    int child = 0;
    for (auto _ : state) {
        player_record::PlayerFile file;
        const std::string name = "Lapsi" + std::to_string(child++);
        if (!player_record::createPlayerRecord(file, name).done()) std::abort();
    }
}
BENCHMARK(CreateANewRecord)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
