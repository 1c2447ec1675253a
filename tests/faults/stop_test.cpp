// Ctrl-C, a hang-up and SIGTERM at every prompt of the three programs and in the middle of
// their tunes: the exit code, the terminal handed back, nothing drawn after the stop, and the
// files exactly as they stood when it came, every excellent result rated before it included.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "text/cp437.h"
#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

using namespace text::cp437::literals;

namespace faults {
namespace {

using harness::PtySession;
using Files = std::map<std::string, std::string>;

struct Prompt {
    const char* name;
    const char* program;
    Files files;                             // the directory before the program starts
    std::function<void(PtySession&)> reach;  // keys that bring the program there
    std::optional<Files> filesAtStop = {};   // what the program has written by then
};

const Files Anna = {{"Anna", playerRecord(4, "Anna")}};
// An excellent set is stored as soon as it is rated.
const Files AnnaAfterAnExcellentSet = {{"Anna", playerRecord(5, "Anna")}};
const Files Words = {{"sanat", vocabularyFile({"KISSA", "KOIRA", "LOPPU"})}};

// The cursor stands in column 1 below a row that shows text.
void waitForEcho(PtySession& session, const std::string& text) {
    waitUntil(
        session,
        [&] {
            const auto cursor = session.cursor();
            return cursor.x == 1 && cursor.y > 1 && session.rowText(cursor.y - 1) == text;
        },
        "the echo of " + text);
}

// The row of the cursor shows text, and the cursor stands right behind it.
void waitForTyped(PtySession& session, const std::string& text) {
    waitUntil(
        session,
        [&] {
            const std::string row = session.rowText(session.cursor().y);
            return row.ends_with(text);
        },
        "typed " + text);
}

void mathdrillLevel(PtySession& drill) {
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    waitFor(drill, "ja paina \"enter\"");
}

void mathdrillProblem(PtySession& drill) {
    mathdrillLevel(drill);
    drill.type("2\r");
    if (!drill_test::waitForProblem(drill)) throw std::runtime_error("no problem came");
}

void mathdrillTryAgain(PtySession& drill) {
    mathdrillLevel(drill);
    drill.type("1\r");
    for (int problem = 1; problem <= 5; ++problem) answer(drill);
    waitFor(drill, "yritätkö uudestaan? K/E ?");
    waitForEcho(drill, "yritätkö uudestaan? K/E ?");
}

void finnishProblem(PtySession& drill) {
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    if (!drill_test::waitForProblem(drill)) throw std::runtime_error("no problem came");
}

void finnishQuestion(PtySession& drill) {
    finnishProblem(drill);
    for (int problem = 1; problem <= 5; ++problem) answer(drill);
    waitFor(drill, "VIELÄKÖ JATKAT? K/E ?");
    waitForEcho(drill, "VIELÄKÖ JATKAT? K/E ?");
}

void playMenu(PtySession& game) {
    waitForMainMenu(game);
    typeAndCount(game, "P", "\"L\"= paluu alkuvalikkoon", 1);
}

void secretWordPrompt(PtySession& game) {
    playMenu(game);
    typeAndCount(game, "K", "joku pelaajista kirjoittakoon nyt ajattelemansa sanan", 1);
}

const std::vector<Prompt>& prompts() {
    static const std::vector<Prompt> all = {
        {"MathdrillName", "mathdrill", Anna, [](PtySession& s) { waitFor(s, "anna NIMESI"); }},
        {"MathdrillEnglishNameHalfTyped", "mathdrill", Anna,
         [](PtySession& s) {
             waitFor(s, "anna NIMESI");
             s.type("e\r");
             waitFor(s, "type your name");
             s.type("An");
             waitForTyped(s, "An");
         }},
        {"MathdrillLevel", "mathdrill", Anna, mathdrillLevel},
        {"MathdrillLevelOfANewChild",
         "mathdrill",
         {},
         [](PtySession& s) {
             waitFor(s, "anna NIMESI");
             s.type("Bert\r");
             waitFor(s, "ja paina \"enter\"");
         },
         Files{{"Bert", playerRecord(0, "Bert")}}},
        {"MathdrillAnswerHalfTyped", "mathdrill", Anna,
         [](PtySession& s) {
             mathdrillProblem(s);
             s.type("1");
             waitForTyped(s, "=? 1");
         }},
        {"MathdrillRightTune", "mathdrill", Anna,
         [](PtySession& s) {
             mathdrillProblem(s);
             answer(s);
             waitFor(s, "OIKEIN !!");
         }},
        {"MathdrillWrongTune", "mathdrill", Anna,
         [](PtySession& s) {
             mathdrillProblem(s);
             answer(s, false);
             waitFor(s, "väärin,oikea vastaus on");
         }},
        {"MathdrillTryAgainAfterAnExcellentSet", "mathdrill", Anna, mathdrillTryAgain,
         AnnaAfterAnExcellentSet},
        {"MathdrillAgainTune", "mathdrill", Anna,
         [](PtySession& s) {
             mathdrillTryAgain(s);
             s.type("k\r");
             waitForEcho(s, "k");
         },
         AnnaAfterAnExcellentSet},
        {"MathdrillFarewellTune", "mathdrill", Anna,
         [](PtySession& s) {
             mathdrillTryAgain(s);
             s.type("n\r");
             waitFor(s, "imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !");
         },
         AnnaAfterAnExcellentSet},

        {"FinnishDrillName", "mathdrill-fi", Anna,
         [](PtySession& s) { waitFor(s, "anna NIMESI"); }},
        {"FinnishDrillAnswer", "mathdrill-fi", Anna, finnishProblem},
        {"FinnishDrillRightTune", "mathdrill-fi", Anna,
         [](PtySession& s) {
             finnishProblem(s);
             answer(s);
             waitFor(s, "OIKEIN !!");
         }},
        {"FinnishDrillQuestionAfterAnExcellentSet", "mathdrill-fi", Anna, finnishQuestion,
         AnnaAfterAnExcellentSet},
        {"FinnishDrillClosingTune", "mathdrill-fi", Anna,
         [](PtySession& s) {
             finnishQuestion(s);
             s.type("e\r");
             waitFor(s, "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?");
         },
         AnnaAfterAnExcellentSet},

        {"WordGuessMainMenu", "wordguess", Words, waitForMainMenu},
        {"WordGuessWordEntryWithNewWords", "wordguess", Words,
         [](PtySession& s) {
             waitForMainMenu(s);
             typeAndCount(s, "L", "\"loppu\" lopettaa", 1);
             typeAndCount(s, "hevonen", "\"loppu\" lopettaa", 2);
             typeAndCount(s, "lehmä", "\"loppu\" lopettaa", 3);
         },
         // Each accepted word is saved at once, so the stop keeps them.
         Files{{"sanat",
                vocabularyFile({"KISSA", "KOIRA", "LOPPU", "HEVONEN", std::string("LEHMÄ"_cp)})}}},
        {"WordGuessPlayMenu", "wordguess", Words, playMenu},
        {"WordGuessSecretWordHalfTyped", "wordguess", Words,
         [](PtySession& s) {
             secretWordPrompt(s);
             s.type("sala");
             waitForTyped(s, "sala");
         }},
        {"WordGuessGuess", "wordguess", Words,
         [](PtySession& s) {
             secretWordPrompt(s);
             s.type("kissa\r");
             waitFor(s, "*****arvaa kirjain:");
         }},
        {"WordGuessEndTune", "wordguess", Words,
         [](PtySession& s) {
             secretWordPrompt(s);
             s.type("ab\r");
             waitFor(s, "**arvaa kirjain:");
             s.type("a\r");
             waitFor(s, "A*");
             s.type("b\r");
             waitUntil(
                 s, [&] { return s.cursor().x == 1 && s.rowText(s.cursor().y - 1) == "AB"; },
                 "the solved word");
         }},
    };
    return all;
}

enum class Stop { CtrlC, HangUp, Terminate };

struct StopCase {
    Prompt prompt;
    Stop stop;
};

std::string caseName(const StopCase& c) {
    constexpr const char* Names[] = {"CtrlC", "HangUp", "Terminate"};
    return std::string(c.prompt.name) + "_" + Names[static_cast<int>(c.stop)];
}
std::string testName(const ::testing::TestParamInfo<StopCase>& info) {
    return caseName(info.param);
}
void PrintTo(const StopCase& c, std::ostream* out) { *out << caseName(c); }

std::vector<StopCase> allCases() {
    std::vector<StopCase> cases;
    for (const Prompt& prompt : prompts()) {
        for (const Stop stop : {Stop::CtrlC, Stop::HangUp, Stop::Terminate})
            cases.push_back({prompt, stop});
    }
    return cases;
}

std::vector<std::string> screenRows(const PtySession& session) {
    std::vector<std::string> rows;
    for (int y = 1; y <= 25; ++y) rows.push_back(session.rowText(y));
    return rows;
}

// The screen as it must look after the break: "^C" at the cursor and a line end, which
// scrolls the screen when the cursor is on the last row.
std::vector<std::string> withBreakShown(std::vector<std::string> rows,
                                        PtySession::CursorInfo cursor) {
    std::string& row = rows[static_cast<std::size_t>(cursor.y - 1)];
    // rowText drops trailing blanks; the cursor may stand behind some of them.
    const std::size_t column = static_cast<std::size_t>(cursor.x - 1);
    if (row.size() < column) row.append(column - row.size(), ' ');
    row.replace(column, std::min<std::size_t>(2, row.size() - column), "^C");
    if (cursor.y == 25) {
        rows.erase(rows.begin());
        rows.push_back("");
    }
    return rows;
}

class StopAtAPrompt : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAtAPrompt, EndsAtOnceAndLeavesTheFilesAsTheyStood) {
    const Prompt& prompt = GetParam().prompt;
    const Stop stop = GetParam().stop;
    Directory directory;
    for (const auto& [name, bytes] : prompt.files) directory.write(name, bytes);

    PtySession session(programPath(prompt.program), in(directory));
    prompt.reach(session);

    const Snapshot atStop = directory.snapshot();
    // A finished set and each answer are in the logs too; the records are what this test is
    // about.
    Files written;
    for (const auto& [name, entry] : test_support::withoutLogs(atStop)) {
        written[name] = entry.content;
    }
    EXPECT_EQ(written, prompt.filesAtStop.value_or(prompt.files)) << "before the stop";
    const auto rows = screenRows(session);
    const auto cursor = session.cursor();

    switch (stop) {
        case Stop::CtrlC:
            session.type("\x03");
            break;
        case Stop::HangUp:
            session.hangUp();
            break;
        case Stop::Terminate:
            session.signal(SIGTERM);
            break;
    }
    constexpr int ExitCodes[] = {255, 129, 143};
    ASSERT_EQ(session.waitExit(), ExitCodes[static_cast<int>(stop)]) << session.standardError();
    EXPECT_EQ(session.standardOutput(), "");
    EXPECT_EQ(session.standardError(), "");
    EXPECT_EQ(directory.snapshot(), atStop);

    // A hung-up terminal has nothing left to restore or to show.
    if (stop == Stop::HangUp) return;
    EXPECT_EQ(screenRows(session), stop == Stop::CtrlC ? withBreakShown(rows, cursor) : rows)
        << "nothing is drawn after the stop, not even what a tune would have been followed by";
    expectTerminalHandedBack(session);
}

INSTANTIATE_TEST_SUITE_P(EveryPrompt, StopAtAPrompt, ::testing::ValuesIn(allCases()), testName);

const Prompt& promptNamed(std::string_view name) {
    for (const Prompt& prompt : prompts()) {
        if (prompt.name == name) return prompt;
    }
    throw std::runtime_error("no prompt " + std::string(name));
}

PtySession startUnderAShell(const Prompt& prompt, const Directory& directory) {
    for (const auto& [name, bytes] : prompt.files) directory.write(name, bytes);
    harness::Options options = in(directory);
    options.jobControl = true;
    return PtySession(programPath(prompt.program), options);
}

// The lowest row that shows text, 0 if none.
int lowestTextRow(const std::vector<std::string>& rows) {
    for (int y = static_cast<int>(rows.size()); y >= 1; --y) {
        if (!rows[static_cast<std::size_t>(y - 1)].empty()) return y;
    }
    return 0;
}

// Signals from outside that would kill a program on the spot (kill -USR1, timeout -s ALRM,
// ulimit -t, the real-time signals) end it as SIGTERM does: at a prompt or in a tune, the
// files as they stood, the terminal handed back, and the status a shell expects for a death
// by the signal.
TEST(EndingSignal, EndsAsSigtermDoesWithTheShellsStatus) {
    std::vector<int> signals = {SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,      SIGXCPU,
                                SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMIN + 5, SIGRTMAX};
    const char* const where[] = {"MathdrillLevelOfANewChild", "MathdrillRightTune",
                                 "WordGuessWordEntryWithNewWords"};
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const int signo = signals[i];
        const Prompt& prompt = promptNamed(where[i % std::size(where)]);
        SCOPED_TRACE(std::string(prompt.name) + ", signal " + std::to_string(signo));
        Directory directory;
        for (const auto& [name, bytes] : prompt.files) directory.write(name, bytes);
        PtySession session(programPath(prompt.program), in(directory));
        prompt.reach(session);
        const Snapshot atStop = directory.snapshot();
        const auto rows = screenRows(session);

        session.signal(signo);
        ASSERT_EQ(session.waitExit(), 128 + signo) << session.standardError();
        EXPECT_EQ(session.standardOutput(), "");
        EXPECT_EQ(session.standardError(), "");
        EXPECT_EQ(directory.snapshot(), atStop);
        EXPECT_EQ(screenRows(session), rows);
        expectTerminalHandedBack(session);
    }
}

// Ctrl-Z hands the terminal over as an end does: the shell's "Stopped" line and prompt, and
// what is typed at it, go below the program's text and in the terminal's own colours; fg
// brings the screen back and the program goes on.
TEST(CtrlZ, LeavesTheShellACleanLineBelowTheScreenAndFgRepaints) {
    for (const char* name :
         {"MathdrillLevel", "MathdrillRightTune", "FinnishDrillAnswer", "WordGuessGuess"}) {
        SCOPED_TRACE(name);
        const Prompt& prompt = promptNamed(name);
        Directory directory;
        PtySession session = startUnderAShell(prompt, directory);
        prompt.reach(session);
        const auto rows = screenRows(session);

        session.type("\x1a");
        waitUntil(session, [&] { return session.isStopped(); }, "the stop");
        // What the program wrote just before it stopped may not have been read yet.
        session.waitUntil([&] { return session.cursor().visible && session.cursor().x == 1; }, 1s);
        const termios modes = session.terminalModes();
        EXPECT_TRUE(modes.c_lflag & ICANON);
        EXPECT_TRUE(modes.c_lflag & ECHO);
        const auto cursor = session.cursor();
        EXPECT_TRUE(cursor.visible);
        EXPECT_EQ(cursor.x, 1);
        EXPECT_GT(cursor.y, lowestTextRow(rows)) << session.screenText();

        // What a shell writes then, and what is typed at its prompt.
        session.writeToTerminal("\r\n[1]+  Stopped                 " + std::string(prompt.program) +
                                "\r\n$ ls");
        waitFor(session, "$ ls");
        const auto shown = screenRows(session);
        for (int y = 1; y <= lowestTextRow(rows); ++y) {
            EXPECT_EQ(shown[static_cast<std::size_t>(y - 1)], rows[static_cast<std::size_t>(y - 1)])
                << "row " << y;
        }
        const auto prompted = session.cursor();
        EXPECT_EQ(session.cell(prompted.x - 1, prompted.y).foreground, harness::DefaultColor);
        EXPECT_EQ(session.cell(prompted.x - 1, prompted.y).background, harness::DefaultColor);

        session.writeToTerminal("\r\n$ fg\r\n");
        session.signal(SIGCONT);
        waitUntil(
            session, [&] { return session.screenText().find("Stopped") == std::string::npos; },
            "the repaint");
        waitUntil(session, [&] { return !(session.terminalModes().c_lflag & ICANON); }, "raw mode");
        session.type("\x03");
        EXPECT_EQ(session.waitExit(), 255);
        expectTerminalHandedBack(session);
    }
}

// Stops and continues sent in a burst must not leave a stop over for after the next fg.
TEST(CtrlZ, OneFgContinuesAfterAStormOfStopsAndContinues) {
    const Prompt& prompt = promptNamed("MathdrillLevel");
    Directory directory;
    PtySession session = startUnderAShell(prompt, directory);
    prompt.reach(session);
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        // Stops alone, and stops mixed with continues, the last of them a stop.
        for (int i = 0; i < 100; ++i) {
            session.signal(SIGTSTP);
            if (round % 2 == 0) session.signal(SIGCONT);
        }
        session.signal(SIGTSTP);
        waitUntil(session, [&] { return session.isStopped(); }, "the stop");
        session.signal(SIGCONT);  // fg, once
        waitUntil(session, [&] { return !(session.terminalModes().c_lflag & ICANON); }, "raw mode");
        std::this_thread::sleep_for(300ms);
        ASSERT_FALSE(session.isStopped());
    }
    session.type("2\r");
    ASSERT_TRUE(drill_test::waitForProblem(session)) << session.screenText();
    session.type("\x03");
    EXPECT_EQ(session.waitExit(), 255);
    expectTerminalHandedBack(session);
}

}  // namespace
}  // namespace faults
