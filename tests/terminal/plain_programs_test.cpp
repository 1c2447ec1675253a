// The three programs on the plain display: whole runs read back through a terminal emulator
// and compared with the same runs on the screen, the same runs through pipes, and the ends.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/support/transcripts.h"

namespace {

using faults::Directory;
using faults::programPath;
using harness::PtySession;
using namespace std::chrono_literals;

using Lines = std::vector<std::string>;

// One typed line of a scripted run, typed once the program has written marker once more than
// it had when the line before was typed.
struct Step {
    // Steps in a row may share a marker: with five "=?" steps, each answer waits for a question
    // newer than the one answered before it. A marker must fit in one row, as rows are joined with
    // line ends before the search.
    std::string marker;
    std::string keys;     // without the Enter
    bool clears = false;  // the program clears the screen once it has the line
    bool secret = false;  // shown on the screen only
};

// The steps have to lead the program to its normal end, because play expects exit code 0 after the
// last of them.
struct Script {
    std::string program;
    std::vector<Step> steps;
};

// E at the Finnish name prompt switches to English, so the markers after it are English. The
// answer is 5 whatever the question: the runs are compared with one another, and right or wrong
// does not matter as long as it is the same in all.
const Script Mathdrill{"mathdrill",
                       {{"anna NIMESI", "E", true},
                        {"type your name", "Anna", true},
                        {"and press Enter", "1"},
                        {"=?", "5"},
                        {"=?", "5"},
                        {"=?", "5"},
                        {"=?", "5"},
                        {"=?", "5"},
                        {"Try again ? Y/N", "n"}}};
// No step clears the screen here, so screenRun collects this run in one go at its end, from the
// rows scrolled off and those still showing.
const Script MathdrillFi{"mathdrill-fi",
                         {{"anna NIMESI", "Anna"},
                          {"=?", "5"},
                          {"=?", "5"},
                          {"=?", "5"},
                          {"=?", "5"},
                          {"=?", "5"},
                          {"VIELÄKÖ JATKAT? K/E ?", "e"}}};
// Four guesses complete the five letters of "kissa", since s fills two places. The quit marker
// comes twice, for the first menu and for the return to it.
const Script Wordguess{"wordguess",
                       {{"english ?", "E", true},
                        {"\"Q\"-quit ?", "P"},
                        {"\"L\"-back to the main menu ?", "K"},
                        {"let someone type the secret word", "kissa", true, true},
                        {"guess a letter", "k"},
                        {"guess a letter", "i"},
                        {"guess a letter", "s"},
                        {"guess a letter", "a"},
                        {"\"L\"-back to the main menu ?", "L", true},
                        {"\"Q\"-quit ?", "x"}}};

// The same seeds in every run, and a sanitizer that lets the clock come first.
std::vector<std::string> sameSeeds() {
    std::string asan = "verify_asan_link_order=0";
    // Options already in the environment are kept, and ours is added behind them. It stops
    // AddressSanitizer from refusing to start when another library is loaded ahead of it, which
    // the preloaded clock is.
    if (const char* given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
    return {"LD_PRELOAD=" FIXED_CLOCK_PATH, "ASAN_OPTIONS=" + asan};
}

harness::Options options(const Directory& directory, bool plain) {
    harness::Options options = faults::in(directory);
    // The piped run passes -q as well, so all three runs of a script start alike and their output
    // can be compared.
    options.args = {"-q"};
    options.environment = sameSeeds();
    if (plain) {
        // This reaches the plain display through the terminal type, while pipedRun asks for it
        // with --plain, so both ways in are covered.
        options.environment.push_back("TERM=dumb");
        options.outputOnTerminal = true;
    }
    return options;
}

// Every row the terminal has shown: those scrolled off, then the screen's down to the cursor.
Lines shownLines(const PtySession& session) {
    Lines lines = session.scrolledOff();
    const auto cursor = session.cursor();
    for (int y = 1; y < cursor.y; ++y) lines.push_back(session.rowText(y));
    // After a line end the cursor waits on an empty row, which is not a line of output yet. With
    // the cursor on an empty row 3, rows 1 and 2 are taken; a row with a prompt in it counts.
    if (!session.rowText(cursor.y).empty()) lines.push_back(session.rowText(cursor.y));
    return lines;
}

std::string joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Runs the script, typing each line once its marker has come.
void play(PtySession& session, const Script& script,
          const std::function<void(const Step&)>& beforeTyping = {}) {
    // Nothing has been typed yet, so the first marker needs to be seen just once.
    int before = 0;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        SCOPED_TRACE(step.keys);
        faults::waitUntil(
            session,
            [&] {
                return test_support::countOf(joined(shownLines(session)), step.marker) > before;
            },
            step.marker);
        if (beforeTyping) beforeTyping(step);
        if (i + 1 < script.steps.size()) {
            // The next marker is counted before the keys go out; counted later, a quick answer
            // could be included and then waited for in vain. The count is taken afresh because a
            // clear lowers it: at wordguess's last step the first menu still counts on the plain
            // display but is gone from the screen.
            before = test_support::countOf(joined(shownLines(session)), script.steps[i + 1].marker);
        }
        session.type(step.keys + "\r");
    }
    EXPECT_EQ(session.waitExit(), 0) << session.standardError();
}

bool isBalance(const std::string& line) {
    // The whole line must match: "12.50 !" and "  3.00 MARKKAA !" are balances, while "3.5 !" or a
    // sentence with a sum in it is not.
    static const std::regex balance(R"(\s*\d+\.\d\d( MARKKAA)? !)");
    return std::regex_match(line, balance);
}

// The run on the screen, as lines in the order written: each screen's rows up to the cursor
// (the typed line included) before it is cleared, an empty line for each clear. The drills'
// balance box, from column 60 of row 2 on, is left out.
Lines screenRun(const Script& script) {
    // Each run gets a directory of its own, so files that one run saves cannot change what the
    // next one shows.
    Directory directory;
    PtySession session(programPath(script.program), options(directory, false));
    const bool drill = script.program != "wordguess";
    Lines lines{""};  // every program starts with a clear
    // How many of the scrolled-off rows have been taken already; the session's list keeps growing,
    // and without this they would be added again at the next clear.
    std::size_t scrolled = 0;
    const auto withoutBox = [drill](std::string row) {
        // Column 60 is index 59. The row is cut there and the blanks between its text and the box
        // go too. A row that held nothing but the box becomes empty, which is the case of no other
        // character being found.
        if (drill && row.size() > 59 && isBalance(row.substr(59))) {
            row.resize(59);
            const std::size_t end = row.find_last_not_of(' ');
            row.erase(end == std::string::npos ? 0 : end + 1);
        }
        return row;
    };
    const auto takeScreen = [&](const std::string& typed) {
        // Rows that scrolled off are older than those on the screen, so they go first.
        const Lines& off = session.scrolledOff();
        for (std::size_t i = scrolled; i < off.size(); ++i) lines.push_back(withoutBox(off[i]));
        scrolled = off.size();
        const auto cursor = session.cursor();
        for (int y = 1; y <= cursor.y; ++y) {
            std::string row = withoutBox(session.rowText(y));
            if (y == cursor.y) {
                // This runs before the keys are sent, so the terminal does not show them yet and
                // they are added by hand. At the end of the run nothing is typed, and an empty
                // cursor row is no line.
                row += typed;
                if (row.empty()) continue;
            }
            lines.push_back(row);
        }
    };
    play(session, script, [&](const Step& step) {
        // Without a clear the rows stay on the screen or scroll off, and a later call collects
        // them. Taking them at this step as well would double them.
        if (!step.clears) return;
        // The plain display does not show a secret word, so nothing is added for it and the two
        // runs stay comparable.
        takeScreen(step.secret ? "" : step.keys);
        lines.push_back("");
    });
    takeScreen("");
    return lines;
}

Lines plainRun(const Script& script) {
    Directory directory;
    PtySession session(programPath(script.program), options(directory, true));
    play(session, script);
    // Nothing but text and line ends, from the program and from the terminal's echo.
    const std::string raw = session.rawOutput();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        // A carriage return is accepted just before a newline, as the terminal's line end; alone
        // it would move back over the line.
        if (byte == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        if (byte == '\n') continue;
        // The byte is unsigned here because the UTF-8 bytes of ä and ö are above 0x7F and would be
        // negative in a signed char. An escape, 0x1B, fails.
        EXPECT_GE(byte, 0x20) << "byte " << i << " of:\n" << raw;
        EXPECT_NE(byte, 0x7F) << "byte " << i << " of:\n" << raw;
    }
    EXPECT_EQ(session.standardError(), "");
    return shownLines(session);
}

Lines pipedRun(const Script& script) {
    Directory directory;
    harness::DetachedOptions run;
    run.workingDirectory = directory.path();
    run.environment = sameSeeds();
    // The input is an optional and must hold a string before the loop can append to it.
    run.input = "";
    // No terminal stands between to turn a carriage return into a newline, so the lines end in
    // newlines here, unlike the \r that play types.
    for (const Step& step : script.steps) *run.input += step.keys + "\n";
    const harness::DetachedRun ended =
        harness::runWithoutTerminal(programPath(script.program), {"-q", "--plain"}, run);
    EXPECT_EQ(ended.exitCode, 0) << ended.standardError;
    EXPECT_EQ(ended.standardError, "");
    Lines lines;
    std::string line;
    for (const char byte : ended.standardOutput) {
        if (byte != '\n') {
            EXPECT_GE(static_cast<unsigned char>(byte), 0x20);
            line += byte;
            continue;
        }
        // Rows read back from the terminal have no trailing blanks, so they are cut here for the
        // comparison. A line of blanks alone becomes empty.
        line.erase(
            line.find_last_not_of(' ') == std::string::npos ? 0 : line.find_last_not_of(' ') + 1);
        // The finished line is moved out and an empty one left in its place for the next.
        lines.push_back(std::exchange(line, {}));
    }
    EXPECT_EQ(line, "") << "the output ends with a line end";
    return lines;
}

// GoogleTest finds this by the type's namespace, so it must stay in the same one as Script.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Script& script, std::ostream* out) { *out << script.program; }

class PlainRuns : public ::testing::TestWithParam<Script> {};

TEST_P(PlainRuns, WriteTheScreensTextsInTheirOrderWithTheBalanceOnItsOwnLine) {
    const Script& script = GetParam();
    const Lines screen = screenRun(script);
    const Lines plain = plainRun(script);

    // The plain run is split in two because screenRun leaves the balance box out: the text must
    // equal the screen's, and the balances are checked on their own below.
    Lines text;
    Lines balances;
    std::size_t firstBalance = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (!isBalance(plain[i])) {
            text.push_back(plain[i]);
            continue;
        }
        if (balances.empty()) firstBalance = i;
        balances.push_back(plain[i]);
    }
    EXPECT_EQ(joined(text), joined(screen));

    if (script.program == "wordguess") {
        EXPECT_TRUE(balances.empty());
    } else {
        // First drawn after the first answer's verdict, then only when it changed.
        ASSERT_FALSE(balances.empty()) << joined(plain);
        // Two lines above the first balance is the answered question, "=? 5", with the verdict
        // between them.
        EXPECT_TRUE(plain[firstBalance - 2].find("=? 5") != std::string::npos) << joined(plain);
        // Neighbours must differ, but a sum may come back later: 1.00, 2.00, 1.00 passes, 1.00,
        // 1.00 does not.
        for (std::size_t i = 1; i < balances.size(); ++i) EXPECT_NE(balances[i], balances[i - 1]);
    }

    // A pipe echoes nothing, so this holds only if the program itself writes each typed line where
    // a terminal would have shown it.
    EXPECT_EQ(joined(pipedRun(script)), joined(plain));
}

INSTANTIATE_TEST_SUITE_P(EachProgram, PlainRuns,
                         ::testing::Values(Mathdrill, MathdrillFi, Wordguess),
                         [](const ::testing::TestParamInfo<Script>& param) {
                             std::string name = param.param.program;
                             // GoogleTest does not allow a hyphen in a test's name, so
                             // mathdrill-fi becomes mathdrillfi.
                             std::erase(name, '-');
                             return name;
                         });

// Neither the fixed clock nor -q is given here: the tests that use this look at how a program ends
// or echoes, not at whole runs.
harness::Options plainOn(const Directory& directory) {
    harness::Options options = faults::in(directory);
    options.args = {"--plain"};
    options.outputOnTerminal = true;
    return options;
}

std::string lastRow(const PtySession& session) {
    const Lines lines = shownLines(session);
    return lines.empty() ? "" : lines.back();
}

TEST(PlainEnds, CtrlCShowsItOnceAndEndsWith255) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), plainOn(directory));
    faults::waitFor(drill, "anna NIMESI");
    drill.type("Ann\x03");
    EXPECT_EQ(drill.waitExit(), 255);
    // The terminal's echo has shown ^C behind the typed letters already, so the program must not
    // write another.
    EXPECT_EQ(lastRow(drill), "Ann^C");
    EXPECT_EQ(drill.cursor().x, 1) << "the line is ended";
    EXPECT_EQ(drill.rawOutput().find('\x1b'), std::string::npos);
    faults::expectTerminalHandedBack(drill);
    // The break came before a name was entered, so no file may have been left behind.
    EXPECT_TRUE(directory.snapshot().empty());
}

TEST(PlainEnds, ABreakSentByAnotherProgramIsShownByTheProgram) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), plainOn(directory));
    faults::waitFor(drill, "anna NIMESI");
    // No key is pressed, so the terminal has nothing to echo and the ^C has to come from the
    // program.
    drill.signal(SIGINT);
    EXPECT_EQ(drill.waitExit(), 255);
    EXPECT_EQ(lastRow(drill), "^C");
}

TEST(PlainEnds, AHangUpKeepsTheWordsAlreadyAdded) {
    Directory directory;
    PtySession game(programPath("wordguess"), plainOn(directory));
    faults::waitFor(game, "HALUATKO:");
    game.type("L\r");
    faults::waitFor(game, "\"loppu\" lopettaa");
    game.type("koira\r");
    game.type("kis");
    // The condition never holds, so this is a plain pause of 200 ms. It gives the program time to
    // take the finished word before the hang-up.
    game.waitUntil([] { return false; }, 200ms);
    game.hangUp();
    EXPECT_EQ(game.waitExit(), 129);
    // The word that Enter had finished is in the file, in capitals; the unfinished "kis" is not.
    EXPECT_EQ(test_support::readFile(directory.path() + "/sanat"),
              faults::vocabularyFile({"KOIRA"}));
}

TEST(PlainEnds, TheEndOfInputEndsWith129AfterAllTextBeforeIt) {
    Directory directory;
    harness::DetachedOptions run;
    run.workingDirectory = directory.path();
    run.input = "Anna\n";
    const harness::DetachedRun ended =
        harness::runWithoutTerminal(programPath("mathdrill"), {"-q", "--plain"}, run);
    // The end of input gives the same code as a hang-up, 129, and the text written before it must
    // still come out complete.
    EXPECT_EQ(ended.exitCode, 129);
    EXPECT_TRUE(
        ended.standardOutput.ends_with("Anna\n\n\n\nSAAT NYT viisi LASKUTEHTÄVÄÄ ,\n"
                                       "vaikeusaste: \"1\"=1...5  \"2\"=1...10   \"3\"=1...30   "
                                       "\"4\"=1..60\nja paina \"enter\"\n"))
        << ended.standardOutput;
}

TEST(PlainEnds, CtrlDOnAnEmptyLineEndsWith129) {
    Directory directory;
    PtySession drill(programPath("mathdrill-fi"), plainOn(directory));
    faults::waitFor(drill, "anna NIMESI");
    // In line mode Ctrl-D on an empty line makes the read return nothing, which a program sees as
    // the end of input.
    drill.type("\x04");
    EXPECT_EQ(drill.waitExit(), 129);
    faults::expectTerminalHandedBack(drill);
}

TEST(PlainEnds, AWindowOfAnySizePlays) {
    Directory directory;
    harness::Options options = plainOn(directory);
    // Far below the 80 x 24 that the screen console asks for; the plain display has to start and
    // ask its questions all the same.
    options.columns = 30;
    options.rows = 8;
    PtySession drill(programPath("mathdrill-fi"), options);
    faults::waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    EXPECT_TRUE(drill.waitForText("=?")) << drill.screenText();
    EXPECT_EQ(joined(shownLines(drill)).find("80 x 25"), std::string::npos);
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
}

// A terminal whose echo is off at the start (an editor's shell buffer shows the typed text
// itself) gets none written back: each typed line is shown once, by its front end.
TEST(PlainTyping, AnEchoOffTerminalKeepsItsEchoOff) {
    Directory directory;
    harness::Options options = plainOn(directory);
    options.echo = false;
    PtySession drill(programPath("mathdrill-fi"), options);
    faults::waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    faults::waitFor(drill, "=?");
    drill.type("4\r");
    // A second question shows that the 4 was read, so the modes below are those of a program in
    // the middle of its input.
    ASSERT_TRUE(drill.waitUntil([&] { return test_support::countOf(drill.screenText(), "=?") == 2; }))
        << drill.screenText();
    const termios during = drill.terminalModes();
    EXPECT_FALSE(during.c_lflag & ECHO);
    // Line editing stays on while the echo is off: the program still reads whole lines from the
    // terminal.
    EXPECT_TRUE(during.c_lflag & ICANON);
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255);
    // The raw output holds what the program and the terminal's echo wrote, so typed text found in
    // it would be an echo from one of them.
    EXPECT_EQ(drill.rawOutput().find("Anna"), std::string::npos) << drill.rawOutput();
    EXPECT_EQ(drill.rawOutput().find("=?4"), std::string::npos) << drill.rawOutput();
    EXPECT_EQ(drill.rawOutput().find("=? 4"), std::string::npos) << drill.rawOutput();
    // The state to restore is the one found at the start, so turning the echo on here would be as
    // wrong as leaving it off elsewhere.
    EXPECT_FALSE(drill.terminalModesAfterExit().c_lflag & ECHO) << "handed back as it was";
}

// The secret word typed for the others: read with the echo off on a terminal, not written
// back through a pipe; the guesses after it are shown again.
TEST(PlainTyping, TheSecretWordIsNeverShown) {
    // These lines are for the piped run further down; the terminal run types the same ones step by
    // step, waiting for each prompt.
    const std::string keys = "E\nP\nK\napina\n";
    {
        Directory directory;
        PtySession game(programPath("wordguess"), plainOn(directory));
        faults::waitFor(game, "english ?");
        game.type("E\r");
        faults::waitFor(game, "\"Q\"-quit ?");
        game.type("P\r");
        faults::waitFor(game, "\"L\"-back to the main menu ?");
        game.type("K\r");
        faults::waitFor(game, "let someone type the secret word");
        game.type("apina\r");
        faults::waitFor(game, "guess a letter");
        EXPECT_TRUE(game.terminalModes().c_lflag & ECHO) << "the echo is back for the guesses";
        game.type("p\r");
        // P is the second of the five letters in "apina", so the guess opens one place. This shows
        // that the word was taken although it was not displayed.
        ASSERT_TRUE(game.waitForText("*P***")) << game.screenText();
        game.type("\x03");
        EXPECT_EQ(game.waitExit(), 255);
        EXPECT_EQ(game.rawOutput().find("apina"), std::string::npos) << game.rawOutput();
        EXPECT_NE(game.rawOutput().find("p\r\n"), std::string::npos) << "the guess is echoed";
        faults::expectTerminalHandedBack(game);
    }
    Directory directory;
    harness::DetachedOptions run;
    run.workingDirectory = directory.path();
    run.input = keys + "p\n";
    const harness::DetachedRun ended =
        harness::runWithoutTerminal(programPath("wordguess"), {"-q", "--plain"}, run);
    // The input ends in the middle of the game, so the run ends as at any end of input.
    EXPECT_EQ(ended.exitCode, 129);
    EXPECT_EQ(ended.standardOutput.find("apina"), std::string::npos) << ended.standardOutput;
    // The game shows letters in capitals, as in *P***, so the word is looked for in that form as
    // well.
    EXPECT_EQ(ended.standardOutput.find("APINA"), std::string::npos) << ended.standardOutput;
    // The prompt is followed directly by two line ends, with nothing where a written-back word
    // would stand.
    EXPECT_NE(ended.standardOutput.find("let someone type the secret word\n\n"),
              std::string::npos)
        << ended.standardOutput;
    EXPECT_NE(ended.standardOutput.find("*P***"), std::string::npos) << ended.standardOutput;
}

// Without --plain, no terminal is still no game.
TEST(PlainEnds, WithoutPlainAProgramWithoutATerminalSaysSo) {
    // No arguments at all: being without a terminal must not switch to the plain display by
    // itself.
    const harness::DetachedRun ended = harness::runWithoutTerminal(programPath("mathdrill"));
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(ended.standardError, "mathdrill: needs a terminal to run in\n");
    EXPECT_EQ(ended.standardOutput, "");
}

}  // namespace
