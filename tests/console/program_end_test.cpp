// How programs end (break key, hang-up, run-time errors), tones, the random generator.
#include <cerrno>
#include <new>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/memory_host.h"
#include "console/random.h"
#include "console/renderer.h"
#include "terminal_view.h"

namespace console {
namespace {

// The bytes that hand a terminal with default traits back to the shell. The tests that look for it
// leave the host's traits at their defaults, since other traits could give another sequence and
// the search in the raw output would then miss it.
const std::string Leave = leaveSequence(TerminalTraits{});

// Presses Ctrl-C once the virtual clock reaches a moment, as during a tune.
class BreakAt : public MemoryHost {
public:
    // The moment is compared with the host's virtual clock, so the test takes no real time and
    // gives the same result on each run.
    explicit BreakAt(std::uint64_t ms) : atMs_(ms) {}
    void sleepMs(int milliseconds) override {
        // The base class moves the clock on first, so the check below sees the time at the end of
        // the sleep. The break therefore comes when a sleep has passed the moment, not in the
        // middle of it: with 150 and sleeps of 100 ms it is requested at 200.
        MemoryHost::sleepMs(milliseconds);
        if (nowMs() >= atMs_) requestStop(StopRequest::Break);
    }

private:
    std::uint64_t atMs_;
};

// A host whose wait ends with Stop although no request is pending.
class StopsWithoutReason : public MemoryHost {
public:
    // No requestStop goes with this Stop, so the console has to choose an exit code without a
    // reason to go by. HangUpTerminateAndLostInputEndWithoutWriting expects ExitHangUp for it.
    InputEvent readTerminal(std::string&, int) override { return InputEvent::Stop; }
};

TEST(ProgramEnd, TheBreakKeyAtAReadWritesCtrlCAndEndsWith255) {
    // There is no Enter after "An", so readLine has taken both letters and is still waiting when
    // the keys run out and the break arrives.
    MemoryHost host("An");
    host.stopWhenKeysRunOut(StopRequest::Break);
    std::string report;
    const int code = runProgram(
        host, {&host},
        [](Console& console) {
            console.writeText("NIMI ? ");
            console.readLine();
            console.writeLine("never");
        },
        report);
    EXPECT_EQ(code, ExitBreak);
    EXPECT_EQ(host.exitCode(), ExitBreak);
    // A break is an ordinary end: the report is kept for run-time errors and stays empty.
    EXPECT_EQ(report, "");
    EXPECT_EQ(host.finalScreen().text(), "NIMI ? An^C");
    // A line end follows the ^C, which leaves the cursor at the start of row 2, and the transcript
    // closes its line in the same way.
    EXPECT_EQ(host.finalScreen().cursorX, 1);
    EXPECT_EQ(host.finalScreen().cursorY, 2);
    EXPECT_EQ(host.transcriptText(), "NIMI ? An^C\n");
}

TEST(ProgramEnd, TheBreakKeyEndsTheProgramAtItsNextWrite) {
    MemoryHost host;
    // The request is pending before the program starts, so the first console call has to notice
    // it. The text of that call is not drawn: the screen holds ^C alone.
    host.requestStop(StopRequest::Break);
    std::string report;
    EXPECT_EQ(
        runProgram(host, {&host}, [](Console& console) { console.writeLine("never"); }, report), ExitBreak);
    EXPECT_EQ(host.finalScreen().text(), "^C");
}

TEST(ProgramEnd, TheBreakKeyDuringATuneStopsTheTone) {
    // The moment lies inside the second note, which lasts from 100 to 200 ms.
    BreakAt host(150);
    std::string report;
    const int code = runProgram(
        host, {&host},
        [](Console& console) {
            const Note tune[] = {{440, 100}, {660, 100}, {880, 100}};
            console.playTune(tune);
            console.writeLine("never");
        },
        report);
    EXPECT_EQ(code, ExitBreak);
    using Tone = MemoryHost::ToneEvent;
    // The first sleep ends at 100, before the 150 asked for, so 660 Hz still starts. The second
    // ends at 200 and brings the break: the tone is switched off there and 880 Hz does not start.
    // Between two notes there is no silence event, as one tone replaces the other.
    EXPECT_EQ(host.toneEvents(), (std::vector<Tone>{{0, 440}, {100, 660}, {200, 0}}));
    EXPECT_EQ(host.finalScreen().text(), "^C");
}

// What a listener is told beside the screen: "(" a tone starting, ")" it stopped, then the
// end with its exit code.
class ToneListener : public ConsoleListener {
public:
    void toneStarting() override { told += '('; }
    void toneStopped() override { told += ')'; }
    // The end is added to the same string as the tones, so a test can check that the tone stopped
    // before the program was reported as ended.
    void programEnded(const Screen&, int exitCode) override {
        told += "end " + std::to_string(exitCode);
    }
    std::string told;
};

// Speech holds back while a tone sounds: a tune cut short must still end for every listener,
// or the voice would wait for it for good.
TEST(ProgramEnd, TheBreakKeyDuringATuneEndsTheToneForEveryListener) {
    BreakAt host(150);
    // Two listeners, because a break that unwinds while the first is being told could leave the
    // second without its stop.
    ToneListener first;
    ToneListener second;
    std::string report;
    const int code = runProgram(
        host, {&first, &second},
        [](Console& console) {
            const Note tune[] = {{440, 100}, {660, 100}, {880, 100}};
            console.playTune(tune);
        },
        report);
    EXPECT_EQ(code, ExitBreak);
    EXPECT_TRUE(first.told.starts_with("(")) << first.told;
    EXPECT_TRUE(first.told.ends_with(")end 255")) << first.told;
    // ")end 255" is 8 characters long, so the first ")" stands where the ending begins: the stop
    // is told once, at the end, and not between the notes.
    EXPECT_EQ(first.told.find(')'), first.told.size() - 8) << first.told;
    EXPECT_EQ(second.told, first.told);
}

TEST(ProgramEnd, HangUpTerminateAndLostInputEndWithoutWriting) {
    struct Case {
        const char* what;
        // A function rather than a host, since each case needs a fresh host with its requests
        // already set, and one of them is of a derived class.
        std::function<std::unique_ptr<MemoryHost>()> makeHost;
        int code;
    };
    // The first case sets no stop request: keys that run out without an Enter count as a hang-up
    // by default. The SIGTERM case has its request pending from the start, while the hang-up in
    // the second case arises when the read finds no keys.
    const Case cases[] = {
        {"keys run out", [] { return std::make_unique<MemoryHost>("abc"); }, ExitHangUp},
        {"hang-up at the next read",
         [] {
             auto host = std::make_unique<MemoryHost>();
             host->stopWhenKeysRunOut(StopRequest::HangUp);
             return host;
         },
         ExitHangUp},
        {"SIGTERM",
         [] {
             auto host = std::make_unique<MemoryHost>();
             host->requestStop(StopRequest::Terminate);
             return host;
         },
         ExitTerminate},
        {"a wait stopped without a request", [] { return std::make_unique<StopsWithoutReason>(); },
         ExitHangUp},
    };
    for (const Case& c : cases) {
        auto host = c.makeHost();
        std::string report;
        const int code = runProgram(
            *host, {host.get()},
            [](Console& console) {
                console.readLine();
                console.writeLine("never");
            },
            report);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(host->exitCode(), c.code) << c.what;
        EXPECT_EQ(report, "") << c.what;
        // Only the break key leaves ^C behind. In these cases there may be nobody at the terminal,
        // so the screen must show neither that nor the text after the read.
        EXPECT_EQ(host->finalScreen().text().find("^C"), std::string::npos) << c.what;
        EXPECT_EQ(host->finalScreen().text().find("never"), std::string::npos) << c.what;
    }
}

TEST(ProgramEnd, RuntimeErrorReportNamesTheNumberAndAStableLocation) {
    // The number has three decimal digits, padded with zeros, and the location is two groups of
    // four upper-case hex digits. The whole report has to match, its line end included.
    const std::regex format("Runtime error (\\d{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\\.\n");
    std::vector<std::string> reports;
    std::set<std::string> segments;
    // 2 comes twice so that two reports from one call site can be compared; 101 takes the branch
    // with a call site of its own.
    for (int number : {2, 106, 2, 101}) {
        MemoryHost host;
        std::string report = "before\n";
        unsigned line = 0;
        const int code = runProgram(
            host, {&host},
            [&](Console& console) {
                if (number == 101) {
                    // __LINE__ + 1 is the line of the runtimeError call, so the two statements
                    // must stay on neighbouring lines. A line put between them, even a comment,
                    // makes the offset check fail.
                    line = __LINE__ + 1;
                    console.runtimeError(number);
                }
                line = __LINE__ + 1;
                console.runtimeError(number);
            },
            report);
        EXPECT_EQ(code, number);
        EXPECT_EQ(host.exitCode(), number);
        ASSERT_TRUE(report.starts_with("before\n")) << "the report is appended";
        // Cuts off the 7 characters of "before\n", leaving the part that runProgram appended.
        reports.push_back(report.substr(7));
        std::smatch match;
        // The match points into the string held by reports, not into a copy, so it is used up
        // before the next round's push_back can move the strings.
        ASSERT_TRUE(std::regex_match(reports.back(), match, format)) << reports.back();
        EXPECT_EQ(std::stoi(match[1]), number);
        segments.insert(match[2]);
        EXPECT_EQ(std::stoul(match[3], nullptr, 16), line) << "the offset is the line";
    }
    // "Runtime error 002" is 17 characters long, so substr(17) is the location with its " at " and
    // the full stop. Comparing from there leaves the number out, which matters below, where 2 and
    // 101 differ anyway.
    EXPECT_EQ(reports[0], "Runtime error 002" + reports[0].substr(17));
    EXPECT_EQ(reports[0], reports[2]) << "the same call site gives the same location";
    EXPECT_NE(reports[2].substr(17), reports[3].substr(17)) << "another call site, another place";
    EXPECT_EQ(segments.size(), 1u) << "one source file, one segment";
}

TEST(ProgramEnd, UnexpectedExceptionsEndWithARuntimeErrorAndARestoredTerminal) {
    struct Case {
        std::function<void()> fail;
        int code;
        const char* report;
    };
    // These exceptions carry no call site, so the location is all zeros. Running out of memory has
    // its own number, 203; the int shows that a thrown value need not derive from std::exception
    // to be caught.
    const Case cases[] = {
        {[] { throw std::runtime_error("oops"); }, 217, "Runtime error 217 at 0000:0000.\n"},
        {[] { throw 42; }, 217, "Runtime error 217 at 0000:0000.\n"},
        {[] { throw std::bad_alloc(); }, 203, "Runtime error 203 at 0000:0000.\n"},
    };
    for (const Case& c : cases) {
        MemoryHost host;
        std::string report;
        const int code = runProgram(
            host, {&host},
            [&](Console& console) {
                // Something has to be written before the failure: a program that shows nothing
                // sends nothing, and there would be no leave sequence to find.
                console.writeText("x");
                c.fail();
            },
            report);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(report, c.report);
        EXPECT_NE(host.terminalOutput().find(Leave), std::string::npos);
        EXPECT_EQ(host.exitCode(), c.code);
    }
}

TEST(ProgramEnd, TheTerminalIsHandedBackWithTheCursorBelowTheText) {
    struct Case {
        int x, y;
        int terminalRows;
        int cursorRow;  // where the shell goes on
        int textRow;    // where "text" is then: row 1, unless the terminal scrolled
    };
    // A cursor in column 1 stays on its row, any other goes to the start of the next one. From
    // 5,25 that is row 26 when the window has 30 rows; with 25 rows the line end scrolls instead,
    // and "text" leaves row 1 at the top.
    const Case cases[] = {
        {1, 4, 25, 4, 1},  // already at the start of a fresh line
        {5, 3, 25, 4, 1},  // after text: the next line
        {1, 25, 25, 25, 1},
        {5, 25, 25, 25, 0},  // below the last row: the terminal scrolls
        {5, 25, 30, 26, 1},
    };
    for (const Case& c : cases) {
        MemoryHost host;
        host.size = {80, c.terminalRows};
        std::string report;
        runProgram(
            host, {&host},
            [&](Console& console) {
                console.clearScreen();
                console.writeText("text");
                console.gotoXY(c.x, c.y);
                console.sound(440);  // left on: runProgram silences it
            },
            report);
        const std::string& out = host.terminalOutput();
        EXPECT_NE(out.rfind(Leave), std::string::npos);
        // The position is read from an emulator fed with all the output, since what counts is
        // where the terminal's cursor ends up and not which sequences took it there.
        console_test::TerminalView view(80, c.terminalRows);
        view.feed(out);
        EXPECT_EQ(view.cursorX(), 1) << c.x << "," << c.y;
        EXPECT_EQ(view.cursorY(), c.cursorRow) << c.x << "," << c.y;
        EXPECT_TRUE(view.cursorVisible());
        if (c.textRow == 0) continue;
        EXPECT_EQ(view.rowText(c.textRow), "text");
        // Column 5 is the first cell after the four letters, a blank that must still have the
        // black of the clear.
        EXPECT_EQ(view.cell(5, c.textRow).background, Black) << "the rows with text stay";
        // Below the text the shell gets its own colours back, not the black area.
        for (int y = c.textRow + 1; y <= 25; ++y) {
            // The first and the last column stand for the row: an erase that stopped short of
            // either edge would show here.
            EXPECT_EQ(view.cell(1, y).background, DefaultColor) << "row " << y;
            EXPECT_EQ(view.cell(80, y).background, DefaultColor) << "row " << y;
        }
        ASSERT_FALSE(host.toneEvents().empty());
        EXPECT_EQ(host.toneEvents().back().frequencyHz, 0);
    }

    MemoryHost untouched;
    std::string report;
    EXPECT_EQ(runProgram(untouched, {&untouched}, [](Console&) {}, report), 0);
    EXPECT_EQ(untouched.terminalOutput(), "") << "a program that showed nothing sends nothing";
    EXPECT_EQ(untouched.exitCode(), 0);
}

TEST(Tones, PlayTuneSoundsEachNoteForItsTimeThenFallsSilent) {
    MemoryHost host;
    Console console(host, {&host});
    // A frequency of 0 is a rest. It takes its 50 ms but is not among the played notes, so the
    // clock ends at 150 + 50 + 150 + 300 = 650.
    const Note tune[] = {{523, 150}, {0, 50}, {659, 150}, {784, 300}};
    console.playTune(tune);
    using Played = MemoryHost::PlayedNote;
    EXPECT_EQ(host.playedNotes(), (std::vector<Played>{{523, 150}, {659, 150}, {784, 300}}));
    EXPECT_EQ(host.nowMs(), 650u);
    EXPECT_EQ(host.toneEvents().back(), (MemoryHost::ToneEvent{650, 0}));
}

TEST(Tones, OutputIsSentBeforeEveryWait) {
    class Watching : public MemoryHost {
    public:
        std::vector<std::string> seenAtSleep;
        std::vector<std::string> seenAtTone;
        void sleepMs(int ms) override {
            // The output is noted before the base class sleeps, so it shows what the player would
            // already see while waiting. Text still held in the console's buffer at this point
            // would be missing from it.
            seenAtSleep.push_back(terminalOutput());
            MemoryHost::sleepMs(ms);
        }
        void startTone(int hz) override {
            seenAtTone.push_back(terminalOutput());
            MemoryHost::startTone(hz);
        }
    } host;
    Console console(host, {&host});
    console.writeText("first");
    console.delayMs(10);
    console.writeText("second");
    // No delay comes between the text and the tone, so "second" can have been sent only because
    // starting a tone sends the buffer too.
    console.sound(440);
    ASSERT_EQ(host.seenAtSleep.size(), 1u);
    EXPECT_NE(host.seenAtSleep[0].find("first"), std::string::npos);
    ASSERT_EQ(host.seenAtTone.size(), 1u);
    EXPECT_NE(host.seenAtTone[0].find("second"), std::string::npos);
}

TEST(Random, RandomBelowStaysInRangeAndReachesEveryValue) {
    MemoryHost host;
    Console console(host, {&host});
    console.reseedRandom();
    int counts[10] = {};
    for (int i = 0; i < 10000; ++i) {
        const int value = console.randomBelow(10);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 10);
        ++counts[value];
    }
    for (int value = 0; value < 10; ++value) {
        // With 10000 draws the standard deviation of each count is about 30, so the limits lie
        // more than six of them away and a sound generator practically does not fail here,
        // whatever its seed.
        EXPECT_GT(counts[value], 800) << value;  // about 1000 each
        EXPECT_LT(counts[value], 1200) << value;
    }
    // A range with no choice in it gives 0, and so do zero and negative ranges; INT_MIN is there
    // because negating it would overflow.
    for (int n : {1, 0, -1, INT_MIN}) EXPECT_EQ(console.randomBelow(n), 0) << n;
    for (int i = 0; i < 1000; ++i) {
        const int value = console.randomBelow(INT_MAX);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, INT_MAX);
    }
}

TEST(Random, EachReseedStartsAnotherSequence) {
    MemoryHost host;
    Console console(host, {&host});
    std::set<std::vector<int>> sequences;
    for (int seed = 0; seed < 20; ++seed) {
        console.reseedRandom();
        std::vector<int> draws;
        // Eight draws below 1000 allow 10^24 sequences, so two equal ones among the 20 would mean
        // a repeated seed and not chance.
        for (int i = 0; i < 8; ++i) draws.push_back(console.randomBelow(1000));
        sequences.insert(draws);
    }
    EXPECT_EQ(sequences.size(), 20u);

    // The engine is tried by itself here, because reseedRandom takes no seed and so cannot show
    // that equal seeds give equal sequences.
    RandomEngine a;
    RandomEngine b;
    a.seed(12345);
    b.seed(12345);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next(), b.next()) << "the same seed repeats";
}

}  // namespace
}  // namespace console
