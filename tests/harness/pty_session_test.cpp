// The harness itself, checked against system tools whose behaviour is known.
#include "harness/pty_session.h"
#include "tests/support/scratch_directory.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using harness::Options;
using harness::PtySession;

// Runs small system tools and shell scripts through the pty harness and compares what comes back
// over separate channels: the emulated screen, the standard output and error pipes, and the exit
// status. The helpers here start a shell with a script and hand back the live session. waitExit
// comes before the final comparisons because it returns only once everything the program wrote has
// been read. Tests that act on a program set up by its own script first wait for a sign that the
// setup is done. The closing test feeds programs that have no terminal at all.
Options withArgs(std::vector<std::string> args) {
    Options options;
    options.args = std::move(args);
    return options;
}

// Runs printf with bytes, its output on the terminal.
PtySession drawOnTerminal(const std::string& bytes) {
    // The bytes travel as $1 and are printed with %s, so neither the shell nor printf interprets
    // them; "sh" only fills $0. /dev/tty is needed because standard output is a pipe here.
    // PtySession cannot be copied or moved, so it must be returned as a temporary, built directly
    // in the caller's variable.
    return PtySession("/bin/sh", withArgs({"-c", "printf '%s' \"$1\" >/dev/tty", "sh", bytes}));
}

// Replaces whatever options.args held; the other options reach the session unchanged.
PtySession runShell(const std::string& script, Options options = {}) {
    options.args = {"-c", script};
    return PtySession("/bin/sh", std::move(options));
}

// Escape sequences count red as 1 and blue as 4, console numbers the other way round, so 31 must
// read back as 4 and 34 as 1. Bright colours add 8: 91 gives 12.
TEST(PtySession, ColoursReadBackAsConsoleNumbers) {
    struct Case {
        const char* sequence;
        int foreground;
        int background;
    };
    // A palette index below 16 still maps to a console number (38;5;9 is 12, like 91), while index
    // 200 and direct RGB have none and read back as OtherColor. -1 stands for a colour the program
    // left unset.
    const Case cases[] = {
        {"\033[30m", 0, -1},
        {"\033[31m", 4, -1},
        {"\033[32m", 2, -1},
        {"\033[33m", 6, -1},
        {"\033[34m", 1, -1},
        {"\033[35m", 5, -1},
        {"\033[36m", 3, -1},
        {"\033[37m", 7, -1},
        {"\033[90m", 8, -1},
        {"\033[91m", 12, -1},
        {"\033[93m", 14, -1},
        {"\033[97m", 15, -1},
        {"\033[38;5;9m", 12, -1},
        {"\033[38;5;200m", harness::OtherColor, -1},
        {"\033[38;2;1;2;3m", harness::OtherColor, -1},
        {"\033[39;44m", -1, 1},
        {"\033[47m", -1, 7},
        {"\033[0m", -1, -1},
    };
    std::string script;
    // Each case draws one '#' and then resets, so its colours cannot leak into the next. The 18
    // cells fit on the first row, which puts case i in column i + 1.
    for (const Case& c : cases) script += std::string(c.sequence) + "#\033[0m";
    auto session = drawOnTerminal(script);
    ASSERT_EQ(session.waitExit(), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto cell = session.cell(static_cast<int>(i) + 1, 1);
        SCOPED_TRACE(testing::Message() << "case " << i);
        EXPECT_EQ(cell.text, "#");
        EXPECT_EQ(cell.foreground, cases[i].foreground);
        EXPECT_EQ(cell.background, cases[i].background);
    }
}

TEST(PtySession, ChosenDefaultColorsShowWhereNoColorIsSet) {
    Options options = withArgs({"-c", "printf '%s' \"$1\" >/dev/tty", "sh",
                                "a\033[30;47mb\033[0mc\033[7md\033[0m\033[44;2H"});
    options.defaultColors = harness::BlackOnWhite;
    PtySession session("/bin/sh", std::move(options));
    ASSERT_EQ(session.waitExit(), 0);
    const harness::Rgb black{0, 0, 0};
    const harness::Rgb white{255, 255, 255};
    // Reverse video swaps only the colours shown: the cell at column 4 still reports DefaultColor
    // as its background, yet shows white on black. Column 81 lies past the 80 columns and must
    // answer with the defaults instead of failing.
    struct Case {
        int x;
        int y;
        int background;
        harness::Rgb foregroundShown;
        harness::Rgb backgroundShown;
    };
    const Case cases[] = {
        {1, 1, harness::DefaultColor, black, white},  // written in the default colours
        {3, 1, harness::DefaultColor, black, white},
        {4, 1, harness::DefaultColor, white, black},    // reverse video
        {80, 25, harness::DefaultColor, black, white},  // never written
        {81, 1, harness::DefaultColor, black, white},   // off the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.x << ", " << c.y);
        const auto cell = session.cell(c.x, c.y);
        EXPECT_EQ(cell.background, c.background);
        EXPECT_EQ(cell.shownForeground, c.foregroundShown);
        EXPECT_EQ(cell.shownBackground, c.backgroundShown);
    }
    // A console colour set by the program is still its number, and shown from the palette.
    const auto set = session.cell(2, 1);
    EXPECT_EQ(set.foreground, 0);
    EXPECT_EQ(set.background, 7);
    // Number 7 comes from the palette, whose shade differs from the chosen 255, 255, 255. Equality
    // here would mean that the cell had fallen back to the default background.
    EXPECT_NE(set.shownBackground, white);
    EXPECT_EQ(set.shownForeground, black);
}

TEST(PtySession, TextRowsAndCursorState) {
    // The escape puts the row first, so 5;10 is read back as y 5 and x 10. ?25l hides the cursor
    // and "4 q" asks for an underline.
    auto session = drawOnTerminal("h\xC3\xA4n\r\n  \xE2\x96\x92 x  \033[5;10H\033[?25l\033[4 q");
    ASSERT_EQ(session.waitExit(), 0);
    EXPECT_EQ(session.rowText(1), "hän");
    EXPECT_EQ(session.rowText(2), "  ▒ x");
    EXPECT_EQ(session.screenText(), "hän\n  ▒ x");
    EXPECT_EQ(session.cell(3, 2).text, "▒");
    EXPECT_EQ(session.cell(80, 25).text, " ");
    const auto cursor = session.cursor();
    EXPECT_EQ(cursor.x, 10);
    EXPECT_EQ(cursor.y, 5);
    EXPECT_FALSE(cursor.visible);
    EXPECT_EQ(cursor.shape, PtySession::CursorShape::Underline);
    EXPECT_FALSE(session.usedAlternateScreen());
    // Four bytes for three letters, as ä takes two in UTF-8. The comparison stops before the line
    // end, which the pty's output processing may rewrite.
    EXPECT_EQ(session.rawOutput().substr(0, 4), "h\xC3\xA4n");
}

TEST(PtySession, NoticesTheAlternateScreen) {
    // The program leaves the alternate screen again before it ends, so the accessor has to
    // remember the switch rather than report the present state.
    auto session = drawOnTerminal("\033[?1049hx\033[?1049l");
    ASSERT_EQ(session.waitExit(), 0);
    EXPECT_TRUE(session.usedAlternateScreen());
}

TEST(PtySession, KeepsStandardOutputAndErrorApartFromTheScreen) {
    auto session = runShell("echo out; echo err >&2; echo screen >/dev/tty; exit 3");
    EXPECT_EQ(session.waitExit(), 3);
    EXPECT_EQ(session.standardOutput(), "out\n");
    EXPECT_EQ(session.standardError(), "err\n");
    EXPECT_EQ(session.screenText(), "screen");
}

TEST(PtySession, TypedKeysReachStandardInputThroughTheLineDiscipline) {
    PtySession session("/bin/cat");
    // The line discipline turns the typed CR into LF, which completes the line; only then does cat
    // get "hello\n" to read.
    session.type("hello\r");
    EXPECT_TRUE(session.waitForText("hello"));  // the pty's own echo
    EXPECT_TRUE(session.waitUntil([&] { return session.standardOutput() == "hello\n"; }));
    // Ctrl-D at the start of a line makes cat's read return nothing, which it takes as the end of
    // input. After a half-typed line it would only hand over that part.
    session.type("\x04");
    EXPECT_EQ(session.waitExit(), 0);
}

TEST(PtySession, SizeGivenToThePty) {
    struct Case {
        int columns;
        int rows;
        const char* reported;
    };
    // stty prints rows before columns, so 80 columns by 25 rows is reported as "25 80".
    for (const Case& c :
         {Case{80, 25, "25 80\n"}, Case{100, 30, "30 100\n"}, Case{0, 0, "0 0\n"}}) {
        Options options;
        options.columns = c.columns;
        options.rows = c.rows;
        options.args = {"size"};
        PtySession session("/bin/stty", options);
        EXPECT_EQ(session.waitExit(), 0);
        EXPECT_EQ(session.standardOutput(), c.reported);
    }
}

TEST(PtySession, ResizeReachesTheProgramAndTheEmulator) {
    auto session = runShell(
        "trap 'stty size; exit 0' WINCH; echo ready >/dev/tty; "
        "while :; do sleep 0.05; done");
    // "ready" is written after the trap is set. A resize before that could be lost, because
    // SIGWINCH is ignored by default and the loop would then run on. The short sleep bounds the
    // delay, as the shell runs a trap between commands.
    ASSERT_TRUE(session.waitForText("ready"));
    session.resize(100, 30);
    EXPECT_EQ(session.waitExit(), 0);
    EXPECT_EQ(session.standardOutput(), "30 100\n");
    EXPECT_EQ(session.columns(), 100);
    EXPECT_EQ(session.rows(), 30);
}

TEST(PtySession, EndingsGiveExitCodesAndSignals) {
    {
        // Losing the terminal sends SIGHUP, signal 1, which cat does not catch: 128 + 1 = 129.
        PtySession session("/bin/cat");
        session.hangUp();
        EXPECT_EQ(session.waitExit(), 128 + SIGHUP);
    }
    {
        PtySession session("/bin/sleep", withArgs({"30"}));
        session.signal(SIGTERM);
        EXPECT_EQ(session.waitExit(), 128 + SIGTERM);
    }
    {
        // A program that cannot be started does not make the constructor throw. It shows up as
        // exit code 127, with the reason on the program's standard error.
        PtySession session("/nonexistent/program");
        EXPECT_EQ(session.waitExit(), 127);
        EXPECT_NE(session.standardError().find("cannot run"), std::string::npos);
    }
}

TEST(PtySession, WaitsGiveUpAtTheirTimeout) {
    // sleep prints nothing and outlives both waits, so each can end only by its timeout. A
    // waitExit that gives up leaves the program running.
    PtySession session("/bin/sleep", withArgs({"30"}));
    EXPECT_FALSE(session.waitForText("never", std::chrono::milliseconds(50)));
    EXPECT_EQ(session.waitExit(std::chrono::milliseconds(50)), std::nullopt);
}  // the destructor kills the program

TEST(PtySession, OnlyJobControlLetsSigtstpStopTheProgram) {
    for (const bool jobControl : {false, true}) {
        SCOPED_TRACE(jobControl ? "job control" : "session leader");
        Options options;
        options.args = {"30"};
        options.jobControl = jobControl;
        PtySession session("/bin/sleep", options);
        session.signal(SIGTSTP);
        if (jobControl) {
            // The stop takes effect some time after the signal is sent, so the state is polled
            // rather than read once.
            EXPECT_TRUE(session.waitUntil([&] { return session.isStopped(); }));
            // Without SIGCONT the SIGTERM below would stay pending on the stopped program, and
            // waitExit would run into its timeout.
            session.signal(SIGCONT);
            EXPECT_TRUE(session.waitUntil([&] { return !session.isStopped(); }));
        } else {
            // Orphaned: the kernel drops the stop. Its absence can only be sampled.
            EXPECT_FALSE(session.waitUntil([&] { return session.isStopped(); },
                                           std::chrono::milliseconds(200)));
        }
        session.signal(SIGTERM);
        EXPECT_EQ(session.waitExit(), 128 + SIGTERM);
    }
}

// Raw mode lets dd read the reply although no line end follows it. For row 3, column 7 the reply
// is ESC [ 3 ; 7 R, exactly the six bytes dd asks for; od then prints ESC as 033 and pads each
// character to four columns.
TEST(PtySession, AnswersTheProgramsCursorQueries) {
    // A program that asks where the cursor is gets the answer a terminal would give.
    auto session = runShell(
        "stty raw -echo; printf '\\033[3;7H\\033[6n' >/dev/tty; "
        "dd bs=6 count=1 2>/dev/null | od -An -c; stty sane");
    EXPECT_EQ(session.waitExit(), 0);
    EXPECT_NE(session.standardOutput().find("033   [   3   ;   7   R"), std::string::npos)
        << session.standardOutput();
}

TEST(PtySession, LimitsAndAnotherUserApplyToTheProgramAlone) {
    Options options;
    // A file size limit of 0 stops writes to regular files but not to pipes, so the script's
    // output still arrives.
    options.resourceLimits = {{RLIMIT_FSIZE, 0}, {RLIMIT_NOFILE, 32}};
    // Without root the program can only be run as the test's own user, who keeps the
    // supplementary groups; root's change of user drops root's.
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    options.userId = user;
    options.groupId = group;
    std::string groups = std::to_string(group) + "\n";
    // The user's own group list depends on the machine, so it is taken from a run without the
    // options. For root the list must be the new group alone.
    if (!root) {
        auto own = runShell("id -G");
        ASSERT_EQ(own.waitExit(), 0) << own.standardError();
        groups = own.standardOutput();
    }
    auto session = runShell("ulimit -f; ulimit -n; id -u; id -G", options);
    EXPECT_EQ(session.waitExit(), 0) << session.standardError();
    EXPECT_EQ(session.standardOutput(), "0\n32\n" + std::to_string(user) + "\n" + groups);
}

// Root's home is closed to others, and root's clone of the project lies there: the other
// user runs the program all the same, with a terminal and without one.
TEST(PtySession, AnotherUserRunsAProgramInAFolderClosedToThatUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run a program as another user";
    const test_support::ScratchDirectory scratch;
    const std::string closed = scratch / "closed";
    std::filesystem::create_directory(closed);
    const std::string program = closed + "/id";
    // The copy itself may be run by anyone, so the mode 0700 of its folder is the only thing in
    // the other user's way. Starting it by path after the change of user would be refused.
    std::filesystem::copy_file("/usr/bin/id", program);
    ::chmod(program.c_str(), 0755);
    ::chmod(closed.c_str(), 0700);

    Options options = withArgs({"-u"});
    options.userId = 65534;
    options.groupId = 65534;
    // The other user can enter the root folder, which need not hold for the test's own working
    // directory.
    options.workingDirectory = "/";
    PtySession session(program, options);
    EXPECT_EQ(session.waitExit(), 0) << session.standardError();
    EXPECT_EQ(session.standardOutput(), "65534\n");

    harness::DetachedOptions detached;
    detached.userId = 65534;
    detached.groupId = 65534;
    detached.workingDirectory = "/";
    const auto run = harness::runWithoutTerminal(program, {"-u"}, detached);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "65534\n");
}

TEST(PtySession, TypingAMegabyteKeepsPaceWithAReader) {
    // The pty takes a few kilobytes at a time; the rest goes in as fast as cat reads it.
    auto session =
        runShell("stty raw -echo; dd bs=64k count=16 iflag=fullblock 2>/dev/null | wc -c");
    // While ICANON is set the terminal gathers whole lines of limited length, and a megabyte
    // without a line end would not get through. Typing therefore waits until stty has switched it
    // off.
    ASSERT_TRUE(session.waitUntil([&] { return !(session.terminalModes().c_lflag & ICANON); }));
    // 16 blocks of 64 KiB make 1048576 bytes, exactly what is typed, so dd ends by its count and
    // needs no end of input. fullblock keeps it from counting a short read as a whole block.
    session.type(std::string(1 << 20, 'x'));
    EXPECT_EQ(session.waitExit(), 0);
    EXPECT_EQ(session.standardOutput(), std::to_string(1 << 20) + "\n");
}

// Without a terminal: the input fed while both outputs are read, whatever the program does
// with it, and the program's place and user as asked.
TEST(RunWithoutTerminal, FeedsInputAndKeepsBothOutputsWhateverTheProgramReads) {
    const std::string megabyte(1 << 20, 'x');
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    struct Case {
        const char* script;
        std::optional<std::string> input;
        std::string standardOutput;
        std::string standardError;
    };
    // An empty string and nullopt both give wc nothing to count, but the first is a pipe closed at
    // once and the second is /dev/null, as readlink shows. Opening /dev/tty fails in a session
    // without a controlling terminal, hence "no tty".
    const Case cases[] = {
        // A megabyte each way at once: neither the input nor the output may block the other.
        {"cat; echo done >&2", megabyte, megabyte, "done\n"},
        // Stops reading at once: the rest of the input is dropped, the test goes on.
        {"head -c 2; echo", megabyte, "xx\n", ""},
        {"wc -c; [ -t 0 ] || echo 'no terminal' >&2", std::string(), "0\n", "no terminal\n"},
        {"wc -c; readlink /proc/self/fd/0 >&2", std::nullopt, "0\n", "/dev/null\n"},
        {"pwd; id -u; (: </dev/tty) 2>/dev/null || echo 'no tty' >&2", std::nullopt,
         "/\n" + std::to_string(user) + "\n", "no tty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        harness::DetachedOptions options;
        options.input = c.input;
        options.workingDirectory = "/";
        options.userId = user;
        options.groupId = ::geteuid() == 0 ? 65534 : ::getegid();
        const auto run = harness::runWithoutTerminal("/bin/sh", {"-c", c.script}, options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.standardOutput.size(), c.standardOutput.size());
        // EXPECT_TRUE with the first 80 characters keeps a mismatch from printing two megabyte
        // strings, as EXPECT_EQ would.
        EXPECT_TRUE(run.standardOutput == c.standardOutput) << run.standardOutput.substr(0, 80);
        EXPECT_EQ(run.standardError, c.standardError);
    }
}

}  // namespace
