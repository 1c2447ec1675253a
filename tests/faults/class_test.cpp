// A class on one computer: 40 copies of the word game adding words at once, some through
// word entry at a terminal and some through --add, and 40 drills of 40 children finishing
// sets into the same folder. Afterwards every word, every excellent result and every line of
// the results log is there.
#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "results_log/results_log.h"
#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

namespace faults {
namespace {

using harness::PtySession;
using namespace std::chrono_literals;

// Starts a thread for each copy, all working in one folder, and checks the files once every thread
// has ended. Each thread drives its program through a pseudo-terminal or a piped run, waiting for
// the screen before it types, and throws when something goes wrong; the exception's text is kept
// for the main thread to report. Words, names, levels and numbers of right answers are computed
// from the copy's index alone, so the final checks can work out afresh what each copy must have
// left behind.
constexpr int WordGames = 40;  // half at a terminal, half through --add
// With the two words the file starts with, 40 games of 4 make 162, within the 200 that wordsIn
// reads. The words of a game differ by a letter from 'A' on, which also bounds this number.
constexpr int WordsEach = 4;
constexpr int Drills = 40;
// Each wait only bounds how long a copy may take among 80 others; none is measured.
constexpr auto Patience = 120s;
constexpr std::string_view Prompt = "\"loppu\" lopettaa";

std::string childName(int child) { return "Lapsi" + std::to_string(child); }
// Game 12, word 2 gives "SANA12C". The closing letter ends the game's number, so no two pairs give
// the same word.
std::string wordOf(int game, int word) {
    return "SANA" + std::to_string(game) + static_cast<char>('A' + word);
}
// Children with an even number get five right, the others three.
int rightAnswersOf(int child) { return child % 2 == 0 ? 5 : 3; }
// Every third child plays mathdrill-fi: 14 of the 40. As the number of right answers goes by even
// and odd, both programs get sets of five right and of three.
bool playsMathdrill(int child) { return child % 3 != 0; }

// What went wrong in a copy's thread, said after all have ended.
class Failures {
public:
    void add(const std::string& what) {
        const std::lock_guard lock(mutex_);
        failures_.push_back(what);
    }
    // Takes no lock, so it may be called only after the threads that add have been joined.
    const std::vector<std::string>& all() const { return failures_; }

private:
    std::mutex mutex_;
    std::vector<std::string> failures_;
};

void answerSet(PtySession& drill, int right) {
    for (int problem = 1; problem <= 5; ++problem) {
        std::optional<int> value;
        // The condition leaves the value it found in the variable outside, where the answer below
        // takes it from.
        waitUntil(
            drill,
            [&] {
                value = drill_test::waitingProblem(drill);
                return value.has_value();
            },
            "problem " + std::to_string(problem), Patience);
        drill.type(std::to_string(problem <= right ? *value : *value + 1) + "\r");
        // The cursor back in column 1 shows that the line was taken. Without this wait the next
        // round could find the same problem still standing and answer it twice.
        waitUntil(
            drill, [&] { return drill.cursor().x == 1; }, "the answer taken", Patience);
    }
}

void playDrill(const Directory& directory, int child) {
    const std::string program = playsMathdrill(child) ? "mathdrill" : "mathdrill-fi";
    harness::Options options = in(directory);
    options.args = {"-q"};
    PtySession drill(programPath(program), options);
    waitFor(drill, "anna NIMESI", Patience);
    drill.type(childName(child) + "\r");
    if (program == "mathdrill") {
        waitFor(drill, "ja paina \"enter\"", Patience);
        // Levels run from 1 to 4: child 5 takes level 2. The log check repeats this formula, so
        // the two must change together.
        drill.type(std::to_string(1 + child % 4) + "\r");
    }
    answerSet(drill, rightAnswersOf(child));
    waitFor(drill, program == "mathdrill" ? "yritätkö uudestaan? K/E ?" : "VIELÄKÖ JATKAT? K/E ?",
            Patience);
    drill.type("e\r");
    const std::optional<int> exitCode = drill.waitExit(Patience);
    // An empty exit code also compares unequal to 0, so a copy that has not ended in time counts
    // as failed and is reported as -1.
    if (exitCode != 0 || !drill.standardError().empty()) {
        throw std::runtime_error(program + " ended with " + std::to_string(exitCode.value_or(-1)) +
                                 ": " + drill.standardError());
    }
}

void enterWordsAtTheTerminal(const Directory& directory, int game) {
    harness::Options options = in(directory);
    options.args = {"-q"};
    PtySession session(programPath("wordguess"), options);
    waitUntil(
        session,
        [&] {
            const std::string screen = session.screenText();
            return screen.starts_with("\nHALUATKO:") && screen.ends_with("english ?");
        },
        "the main menu", Patience);
    session.type("L\r");
    waitUntil(
        session, [&] { return countOnScreen(session, Prompt) >= 1; }, "word entry", Patience);
    for (int word = 0; word < WordsEach; ++word) {
        // Counted before typing; counted afterwards, it might already include the new prompt, and
        // the wait would then never be met.
        const int shown = countOnScreen(session, Prompt);
        session.type(wordOf(game, word) + "\r");
        // Each word is saved when it is accepted, before the next prompt.
        waitUntil(
            session, [&] { return countOnScreen(session, Prompt) > shown; }, wordOf(game, word),
            Patience);
    }
    // Ends word entry and adds no word, so a game still accounts for exactly four.
    session.type("loppu\r");
    waitUntil(
        session, [&] { return session.screenText().starts_with("\nHALUATKO:"); },
        "the main menu again", Patience);
    session.type("q\r");
    const std::optional<int> exitCode = session.waitExit(Patience);
    if (exitCode != 0) {
        throw std::runtime_error("wordguess ended with " + std::to_string(exitCode.value_or(-1)));
    }
}

void addWordsThroughTheTool(const Directory& directory, int game) {
    std::string list;
    for (int word = 0; word < WordsEach; ++word) list += wordOf(game, word) + "\n";
    harness::DetachedOptions options;
    options.input = list;
    options.workingDirectory = directory.path();
    options.timeout = Patience;
    const auto run =
        harness::runWithoutTerminal(programPath("wordguess"), {"--add", "-"}, options);
    if (run.exitCode != 0) {
        throw std::runtime_error("--add ended with " + std::to_string(run.exitCode.value_or(-1)) + ": " +
                                 run.standardError);
    }
}

// The file is read as slots of 31 bytes, a length byte and then the text, with the count in the
// last two bytes, low byte first. Word 1 has its length at 31 and its text from 32; slot 200 ends
// just before the count at 6231. Slot 0 is passed over. A file of another size gives no words,
// which the test's count then shows as a failure.
std::vector<std::string> wordsIn(const std::string& file) {
    std::vector<std::string> words;
    if (file.size() != 6233) return words;
    const int count =
        static_cast<unsigned char>(file[6231]) | (static_cast<unsigned char>(file[6232]) << 8);
    for (int k = 1; k <= count && k <= 200; ++k) {
        const std::size_t slot = 31 * static_cast<std::size_t>(k);
        words.push_back(file.substr(slot + 1, static_cast<unsigned char>(file[slot])));
    }
    return words;
}

TEST(AClassOnOneComputer, EveryWordEveryExcellentResultAndEveryLogLineIsKept) {
    // Many sessions start and end on threads of their own: a write to one that has just
    // ended must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));

    Failures failures;
    std::vector<std::thread> copies;
    const auto start = [&](std::string what, std::function<void()> run) {
        // The texts and functions are moved into the thread because start's own parameters are
        // gone once it returns. An exception leaving a thread would end the whole test program, so
        // it is caught here.
        copies.emplace_back([&failures, what = std::move(what), run = std::move(run)] {
            try {
                run();
            } catch (const std::exception& error) {
                failures.add(what + ": " + error.what());
            }
        });
    };
    for (int copy = 0; copy < std::max(WordGames, Drills); ++copy) {
        if (copy < Drills) {
            start(childName(copy), [&directory, copy] { playDrill(directory, copy); });
        }
        if (copy < WordGames) {
            start("word game " + std::to_string(copy), [&directory, copy] {
                if (copy % 2 == 0) {
                    enterWordsAtTheTerminal(directory, copy);
                } else {
                    addWordsThroughTheTool(directory, copy);
                }
            });
        }
    }
    // Everything below reads what the threads wrote, and they hold references to locals of this
    // test, so all are joined before any check can return early.
    for (std::thread& copy : copies) copy.join();
    for (const std::string& failure : failures.all()) ADD_FAILURE() << failure;

    const std::vector<std::string> words = wordsIn(directory.read("sanat"));
    const std::set<std::string> kept(words.begin(), words.end());
    EXPECT_EQ(kept.size(), words.size()) << "a word is in the list twice";
    EXPECT_EQ(words.size(), 2u + WordGames * WordsEach);
    for (int game = 0; game < WordGames; ++game) {
        for (int word = 0; word < WordsEach; ++word) {
            EXPECT_TRUE(kept.contains(wordOf(game, word))) << wordOf(game, word);
        }
    }

    // A multiset, so that a result logged twice counts as 2 and fails instead of vanishing.
    std::multiset<std::string> logged;
    const std::string log = directory.read("tulokset.csv");
    ASSERT_TRUE(log.starts_with("time,utc_offset,program,name,level,right\r\n"));
    // This also guarantees that the loop below finds a line end for every line it starts.
    ASSERT_TRUE(log.ends_with("\r\n"));
    for (std::size_t at = log.find("\r\n") + 2; at < log.size();) {
        const std::size_t end = log.find("\r\n", at);
        const auto entry = results_log::parseLine(log.substr(at, end - at));
        at = end + 2;
        ASSERT_TRUE(entry.has_value()) << "an unreadable line";
        // Time and offset are left out because they differ from run to run. Child 5 gives
        // "mathdrill,Lapsi5,2,3"; child 6, whose drill has no level, gives
        // "mathdrill-fi,Lapsi6,,5".
        logged.insert(entry->program + "," + entry->name + "," +
                      (entry->level ? std::to_string(*entry->level) : "") + "," +
                      std::to_string(entry->right));
    }
    EXPECT_EQ(logged.size(), static_cast<std::size_t>(Drills));
    for (int child = 0; child < Drills; ++child) {
        const bool mathdrill = playsMathdrill(child);
        const std::string line = std::string(mathdrill ? "mathdrill," : "mathdrill-fi,") +
                                 childName(child) + "," +
                                 (mathdrill ? std::to_string(1 + child % 4) : "") + "," +
                                 std::to_string(rightAnswersOf(child));
        EXPECT_EQ(logged.count(line), 1u) << line;
        // Four right or more make a set excellent, so the record of an even child holds 1 and that
        // of an odd child 0.
        EXPECT_EQ(directory.read(childName(child)),
                  playerRecord(rightAnswersOf(child) >= 4 ? 1 : 0, childName(child)))
            << childName(child);
    }
}

}  // namespace
}  // namespace faults
