// SIGKILL in the middle of word entry, at random moments, hundreds of times: `sanat` is
// always the old file or a newer sound one, and holds every word the screen confirmed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_support.h"

namespace faults {
namespace {

using harness::PtySession;

constexpr std::string_view Prompt = "\"loppu\" lopettaa";
constexpr int Runs = 200;
constexpr std::size_t RecordSize = 6233;

// The words of a sound record, or nothing for one that is not.
std::optional<std::vector<std::string>> wordsOf(const std::string& file) {
    if (file.size() != RecordSize) return std::nullopt;
    const int count =
        static_cast<unsigned char>(file[6231]) | (static_cast<unsigned char>(file[6232]) << 8);
    if (count > 200) return std::nullopt;
    std::vector<std::string> words;
    for (int k = 1; k <= count; ++k) {
        const std::size_t slot = 31 * static_cast<std::size_t>(k);
        const auto length = static_cast<unsigned char>(file[slot]);
        if (length > 30) return std::nullopt;
        words.push_back(file.substr(slot + 1, length));
    }
    return words;
}

bool holds(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

TEST(KilledWordEntry, LeavesTheOldFileOrANewerSoundOneWithEveryConfirmedWord) {
    std::mt19937 random(20261222);
    const std::string old = vocabularyFile({"KISSA", "LOPPU"});
    const std::vector<std::string> candidates = {"HEVONEN", "LEHMA", "SIKA",
                                                 "KANA",    "APINA", "KOIRA"};

    for (int run = 1; run <= Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Directory directory;
        directory.write("sanat", old);
        PtySession game(programPath("wordguess"), in(directory));
        waitForMainMenu(game);
        typeAndCount(game, "L", Prompt, 1);

        // Some words confirmed by the next prompt, then one more typed and the kill after a
        // random moment: before, during or after its save.
        const int confirmed = std::uniform_int_distribution<int>(0, 3)(random);
        std::vector<std::string> typed;
        for (int k = 0; k < confirmed; ++k) {
            typed.push_back(candidates[static_cast<std::size_t>(k + run) % candidates.size()]);
            typeAndCount(game, typed.back(), Prompt, k + 2);
        }
        // Every third run ends the visit instead, so the kill meets its closing save.
        const std::string last =
            run % 3 == 0
                ? "loppu"
                : candidates[static_cast<std::size_t>(confirmed + run) % candidates.size()];
        game.type(last + "\r");
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
        game.signal(SIGKILL);
        ASSERT_EQ(game.waitExit(), 128 + SIGKILL);

        for (const auto& [name, entry] : directory.snapshot()) {
            // A killed save may leave its complete temporary file behind, never a partial one.
            ASSERT_EQ(entry.kind, Entry::Kind::File) << name;
            const auto words = wordsOf(entry.content);
            ASSERT_TRUE(words.has_value()) << name << " is not a sound record";
            if (name != "sanat") continue;
            if (entry.content == old) {
                EXPECT_EQ(confirmed, 0) << "words the screen confirmed are missing";
                continue;
            }
            EXPECT_TRUE(holds(*words, "KISSA") && holds(*words, "LOPPU"));
            for (const std::string& word : typed) EXPECT_TRUE(holds(*words, word)) << word;
        }
        ASSERT_TRUE(directory.has("sanat"));
    }
}

}  // namespace
}  // namespace faults
