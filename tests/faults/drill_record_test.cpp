// The drills' record file under faults: names of blanks, a file replaced during play, a record
// locked by another program, and SIGKILL at random moments of the create and the save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

namespace faults {
namespace {

using harness::PtySession;

constexpr std::string_view Refusal = "tällä nimellä ei voi pelata, keksi toinen nimi!";
constexpr std::string_view SaveRefused = "tuloksiasi ei voi tallentaa tällä nimellä!";
constexpr std::string_view Farewell = "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?";
constexpr std::string_view SetSummary = "SAIT VIIDESTÄ TEHTÄVÄSTÄ 5 OIKEAA VASTAUSTA";

// The drill's question after a set.
std::string_view questionOf(const std::string& program) {
    return program == "mathdrill" ? "yritätkö uudestaan? K/E ?" : "VIELÄKÖ JATKAT? K/E ?";
}

// Types the name; mathdrill also gets level 1. Then the first problem waits.
void enterName(PtySession& drill, const std::string& program, std::string_view name) {
    waitFor(drill, "anna NIMESI");
    drill.type(std::string(name) + "\r");
    if (program == "mathdrill") {
        waitFor(drill, "ja paina \"enter\"");
        drill.type("1\r");
    }
}

void breakOff(PtySession& session) {
    session.type("\x03");
    EXPECT_EQ(session.waitExit(), 255) << session.standardError();
}

class EachDrill : public ::testing::TestWithParam<std::string> {};

TEST_P(EachDrill, ANameOfBlanksIsRefusedAndMakesNoFile) {
    const std::string& program = GetParam();
    Directory directory;
    PtySession drill(programPath(program), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("   \r");
    waitFor(drill, Refusal);
    waitUntil(
        drill,
        [&] { return countOnScreen(drill, "anna NIMESI") == (program == "mathdrill" ? 1 : 2); },
        "the name prompt again");
    enterName(drill, program, "Anna");
    answer(drill);
    breakOff(drill);
    Snapshot after = test_support::withoutLogs(directory.snapshot());
    EXPECT_EQ(after.size(), 1u) << after;
    EXPECT_EQ(after["Anna"].content, playerRecord(0, "Anna"));
}

TEST_P(EachDrill, ARecordReplacedDuringPlayIsNotWrittenAndTheChildIsTold) {
    const std::string& program = GetParam();
    const std::string words = vocabularyFile({"KISSA", "LOPPU"});
    struct Replacement {
        const char* what;
        std::function<void(const Directory&)> replace;
    };
    const std::vector<Replacement> replacements = {
        {"a copied sanat",
         [&](const Directory& directory) {
             directory.write("kopio", words);
             std::filesystem::rename(directory / "kopio", directory / "Anna");
         }},
        {"a FIFO",
         [](const Directory& directory) {
             std::filesystem::remove(directory / "Anna");
             ASSERT_EQ(::mkfifo((directory / "Anna").c_str(), 0666), 0);
         }},
    };
    for (const Replacement& replacement : replacements) {
        SCOPED_TRACE(replacement.what);
        Directory directory;
        directory.write("Anna", playerRecord(4, "Anna"));
        PtySession drill(programPath(program), in(directory));
        enterName(drill, program, "Anna");
        ASSERT_TRUE(drill_test::waitForProblem(drill));
        replacement.replace(directory);
        // The set is logged all the same; only the record's place is watched here.
        const Snapshot replaced = test_support::withoutLogs(directory.snapshot());
        for (int problem = 1; problem <= 5; ++problem) answer(drill);
        waitFor(drill, SaveRefused);
        waitFor(drill, questionOf(program));
        EXPECT_LT(drill_test::rowWith(drill, std::string(SaveRefused)),
                  drill_test::rowWith(drill, std::string(questionOf(program))));
        drill.type("e\r");
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
        EXPECT_EQ(drill.standardOutput(), "");
        EXPECT_EQ(test_support::withoutLogs(directory.snapshot()), replaced);
        // The farewell neither tries the lost record again nor says so a second time.
        EXPECT_EQ(countOnScreen(drill, Farewell), 1);
        EXPECT_EQ(countOnScreen(drill, SaveRefused), 1);
    }
}

// A new child's record is made under the folder's lock, which a word game's save also
// takes; Ctrl-C ends that wait at once too, and nothing is made.
TEST_P(EachDrill, CtrlCEndsTheWaitForTheFoldersLockAtANewName) {
    const std::string& program = GetParam();
    Directory directory;
    const int holder = ::open(directory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    PtySession drill(programPath(program), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("Uusi\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(std::chrono::milliseconds(2000)), 255);
    ::close(holder);
    EXPECT_FALSE(std::filesystem::exists(directory / "Uusi"));
}

TEST_P(EachDrill, AStopEndsTheWaitForALockedRecordAtOnce) {
    const std::string& program = GetParam();
    struct Stop {
        const char* what;
        std::function<void(PtySession&)> send;
        int exitCode;
    };
    const std::vector<Stop> stops = {
        {"Ctrl-C", [](PtySession& s) { s.type("\x03"); }, 255},
        {"SIGTERM", [](PtySession& s) { s.signal(SIGTERM); }, 143},
        {"a hang-up", [](PtySession& s) { s.hangUp(); }, 129},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.what);
        Directory directory;
        directory.write("Anna", playerRecord(4, "Anna"));
        // Another program holds the record, as `flock Anna sleep 600` would.
        const int holder = ::open((directory / "Anna").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);

        PtySession drill(programPath(program), in(directory));
        enterName(drill, program, "Anna");
        for (int problem = 1; problem <= 5; ++problem) answer(drill);
        waitFor(drill, SetSummary);
        // The save waits for the lock now; the question never comes.
        EXPECT_FALSE(drill.waitForText(questionOf(program), std::chrono::milliseconds(300)));
        stop.send(drill);
        EXPECT_EQ(drill.waitExit(std::chrono::milliseconds(2000)), stop.exitCode);
        ::close(holder);
        EXPECT_EQ(directory.read("Anna"), playerRecord(4, "Anna"));
    }
}

// --- SIGKILL at random moments -------------------------------------------------------------

// One run of a new child, Uusi, killed either while the record is made or around the save of
// the first excellent set.
struct KilledRun {
    std::unique_ptr<Directory> directory = std::make_unique<Directory>();
    std::unique_ptr<PtySession> drill;
    std::chrono::steady_clock::time_point killAt;
};

void kill(KilledRun& run) {
    run.drill->signal(SIGKILL);
    ASSERT_EQ(run.drill->waitExit(), 128 + SIGKILL);
}

// After the kill: no file, or exactly the new record, or the record with the excellent set;
// and what the screen showed before the kill is on disk.
void expectOldOrNewerSound(const KilledRun& run, int index) {
    SCOPED_TRACE("run " + std::to_string(index));
    const Snapshot after = test_support::withoutLogs(run.directory->snapshot());
    const std::string screen = run.drill->screenText();
    const bool created = screen.find("SAAT ") != std::string::npos;
    const bool excellent = screen.find("on jo 1kappaletta!") != std::string::npos;
    if (after.empty()) {
        EXPECT_FALSE(created) << "the screen had gone on past the create:\n" << screen;
        return;
    }
    ASSERT_EQ(after.size(), 1u) << after;
    ASSERT_TRUE(after.contains("Uusi")) << after;
    const std::string& content = after.at("Uusi").content;
    if (excellent) {
        EXPECT_EQ(content, playerRecord(1, "Uusi")) << "the screen had shown the result";
    } else {
        EXPECT_TRUE(content == playerRecord(0, "Uusi") || content == playerRecord(1, "Uusi"))
            << content.size() << " bytes";
    }
}

class KilledDrill : public ::testing::TestWithParam<std::string> {};

TEST_P(KilledDrill, EveryRunLeavesNoFileOrASoundOneWithWhatTheScreenShowed) {
    const std::string& program = GetParam();
    std::mt19937 random(20261222);
    constexpr int CreateRuns = 70;
    constexpr int SetRuns = 130;
    constexpr int SessionsAtOnce = 33;
    int index = 0;

    // Killed 0 … 8 ms after the name: before, during or after the create.
    std::uniform_int_distribution<int> createDelay(0, 8);
    for (int i = 0; i < CreateRuns; ++i, ++index) {
        KilledRun run;
        run.drill = std::make_unique<PtySession>(programPath(program), in(*run.directory));
        waitFor(*run.drill, "anna NIMESI");
        run.drill->type("Uusi\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(createDelay(random)));
        kill(run);
        expectOldOrNewerSound(run, index);
    }

    // Killed 0 … 1.2 s after the fifth right answer: in its tune, the rating and save, or at
    // the question; half of the runs near the end of the 0.8 s tune, where the save comes.
    // The sets of many runs go on side by side, so that the tunes overlap.
    std::uniform_int_distribution<int> anyDelay(0, 1200);
    std::uniform_int_distribution<int> nearTheSave(770, 850);
    const auto setDelay = [&](std::mt19937& engine) {
        return engine() % 2 == 0 ? anyDelay(engine) : nearTheSave(engine);
    };
    for (int first = 0; first < SetRuns; first += SessionsAtOnce) {
        std::vector<KilledRun> runs(
            static_cast<std::size_t>(std::min(SessionsAtOnce, SetRuns - first)));
        for (KilledRun& run : runs) {
            run.drill = std::make_unique<PtySession>(programPath(program), in(*run.directory));
        }
        for (KilledRun& run : runs) enterName(*run.drill, program, "Uusi");
        for (int problem = 1; problem <= 5; ++problem) {
            for (KilledRun& run : runs) {
                answer(*run.drill);
                if (problem == 5) {
                    run.killAt = std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(setDelay(random));
                }
            }
        }
        std::vector<KilledRun*> byKillTime;
        for (KilledRun& run : runs) byKillTime.push_back(&run);
        std::sort(byKillTime.begin(), byKillTime.end(),
                  [](const KilledRun* a, const KilledRun* b) { return a->killAt < b->killAt; });
        for (KilledRun* run : byKillTime) {
            std::this_thread::sleep_until(run->killAt);
            run->drill->signal(SIGKILL);
        }
        for (KilledRun& run : runs) {
            ASSERT_EQ(run.drill->waitExit(), 128 + SIGKILL);
            expectOldOrNewerSound(run, index++);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drills, EachDrill, ::testing::Values("mathdrill", "mathdrill-fi"),
                         [](const auto& drillInfo) {
                             return drillInfo.param == "mathdrill" ? "Mathdrill" : "FinnishDrill";
                         });
INSTANTIATE_TEST_SUITE_P(Drills, KilledDrill, ::testing::Values("mathdrill", "mathdrill-fi"),
                         [](const auto& drillInfo) {
                             return drillInfo.param == "mathdrill" ? "Mathdrill" : "FinnishDrill";
                         });

}  // namespace
}  // namespace faults
