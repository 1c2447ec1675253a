// The real programs started with options: the texts a parent reads at the shell, a terminal
// left alone by a command line that is not understood, -C and -q in a game, and the line
// that says which file in which folder failed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "harness/pty_session.h"
#include "tests/command_line/tool_run.h"

namespace {

using command_line_test::readBytes;
using command_line_test::runTool;
using command_line_test::ScratchFolder;
using harness::PtySession;
using namespace std::chrono_literals;

// What each program says of itself at the shell, as its manual page and README show it.
struct ProgramTexts {
    std::string_view name;
    // Has no newline at its end. The tests and the help texts add it, so one put here would break
    // the exact comparisons.
    std::string usage;
    // The whole standard output of --help, final newline included, compared byte for byte.
    std::string help;
};

// Builds the help that the two drills share. Just the name, the summary and the usage differ, so a
// change to an option's line here changes what is expected of both programs.
std::string drillHelp(std::string_view name, std::string_view summary, std::string_view usage) {
    const std::string program(name);
    return program + ": " + std::string(summary) + ".\n" + std::string(usage) + "\n" +
           "\n"
           "Without options the drill starts in the terminal.\n"
           "\n"
           "  -C DIR, --directory=DIR  keep and look for the files in DIR\n"
           "      --user-folder        keep the files in the user's own folder (see below)\n"
           "  -q, --quiet              no sound at all; tunes keep their timing as silence\n"
           "      --pause-on-error     after an error, wait for Enter before ending\n"
           "  -s, --speak              read aloud what the program writes\n"
           "      --speak-with ENGINE  with --speak: speech-dispatcher or espeak-ng\n"
           "      --speak-rate N       with --speak: N words a minute (80 to 450)\n"
           "      --plain              plain lines in reading order, for screen readers\n"
           "      --list               print each child's name, excellent results and bank\n"
           "      --report             print what each child did in both drills\n"
           "      --since DATE         with --report: only sets from DATE (YYYY-MM-DD) on\n"
           "      --until DATE         with --report: only sets up to DATE (YYYY-MM-DD)\n"
           "      --csv                with --report: the table as CSV, for a spreadsheet\n"
           "      --html               with --report: a web page with charts\n"
           "      --child NAME         with --report: one child's sets and missed problems\n"
           "  -h, --help               print this help and exit\n"
           "      --version            print the version and exit\n"
           "\n"
           "Several -C go each into the folder inside the last.\n"
           "The user's own folder is $XDG_DATA_HOME/lasten-oppimisohjelmat, by default\n"
           "~/.local/share/lasten-oppimisohjelmat, made on first use, private to the user;\n"
           "a -C goes on from there. A class folder shared by several logins takes its\n"
           "place when lasten-oppimisohjelmat/asetukset, in $XDG_CONFIG_HOME or\n"
           "$XDG_CONFIG_DIRS (~/.config, /etc/xdg), holds the line kansio=/PATH.\n"
           "The menu starts the programs with --user-folder --pause-on-error.\n"
           "With --speak, Tab says again what the program asks and the balance; it is never\n"
           "part of an answer. speech-dispatcher speaks where one runs, else eSpeak NG.\n"
           "Exit status: 0 when all went well, 1 when a tool could not do all it was asked,\n"
           "2 for options that are not understood or a folder that cannot be used.\n"
           "The drill's own exit codes are in the manual page " +
           program + "(6).\n";
}

// Used twice in the table below, as the usage after a refused option and inside the help, so the
// two expectations cannot drift apart. The continuation lines are indented to stand under the
// first option, which is why each drill has its own text.
constexpr std::string_view MathdrillUsage =
    "usage: mathdrill [-hqs] [-C DIR] [--user-folder] [--pause-on-error]\n"
    "                 [--speak-with ENGINE] [--speak-rate N] [--plain] [--since DATE]\n"
    "                 [--until DATE] [--csv] [--html] [--child NAME]\n"
    "                 [--list | --report]";
constexpr std::string_view FinnishDrillUsage =
    "usage: mathdrill-fi [-hqs] [-C DIR] [--user-folder] [--pause-on-error]\n"
    "                    [--speak-with ENGINE] [--speak-rate N] [--plain]\n"
    "                    [--since DATE] [--until DATE] [--csv] [--html]\n"
    "                    [--child NAME] [--list | --report]";

// The tests that loop over this table run each of their cases against all three programs, so an
// entry added here is at once held to the same rules for help, version, refused options and
// unusable folders.
const ProgramTexts Programs[] = {
    {"mathdrill", std::string(MathdrillUsage),
     drillHelp("mathdrill", "an addition and subtraction drill for children in Finnish or English",
               MathdrillUsage)},
    {"mathdrill-fi", std::string(FinnishDrillUsage),
     drillHelp("mathdrill-fi", "a Finnish addition and subtraction drill with the numbers 2 to 6",
               FinnishDrillUsage)},
    {"wordguess",
     "usage: wordguess [-hqs] [-C DIR] [--user-folder] [--pause-on-error]\n"
     "                 [--speak-with ENGINE] [--speak-rate N] [--plain]\n"
     "                 [--list | --add FILE | --remove WORD...]",
     "wordguess: a word-guessing game whose words the players add themselves.\n"
     "usage: wordguess [-hqs] [-C DIR] [--user-folder] [--pause-on-error]\n"
     "                 [--speak-with ENGINE] [--speak-rate N] [--plain]\n"
     "                 [--list | --add FILE | --remove WORD...]\n"
     "\n"
     "Without options the game starts in the terminal.\n"
     "\n"
     "  -C DIR, --directory=DIR  keep and look for the files in DIR\n"
     "      --user-folder        keep the files in the user's own folder (see below)\n"
     "  -q, --quiet              no sound at all; tunes keep their timing as silence\n"
     "      --pause-on-error     after an error, wait for Enter before ending\n"
     "  -s, --speak              read aloud what the program writes\n"
     "      --speak-with ENGINE  with --speak: speech-dispatcher or espeak-ng\n"
     "      --speak-rate N       with --speak: N words a minute (80 to 450)\n"
     "      --plain              plain lines in reading order, for screen readers\n"
     "      --list               print the words of 'sanat', one per line\n"
     "      --add FILE           add each line of FILE as a word; - is standard input\n"
     "      --remove WORD...     remove each WORD from 'sanat'\n"
     "  -h, --help               print this help and exit\n"
     "      --version            print the version and exit\n"
     "\n"
     "Several -C go each into the folder inside the last; a FILE is read from there.\n"
     "--add skips blank lines and exits with 1 when a line was refused or did not fit.\n"
     "The user's own folder is $XDG_DATA_HOME/lasten-oppimisohjelmat, by default\n"
     "~/.local/share/lasten-oppimisohjelmat, made on first use, private to the user;\n"
     "a -C goes on from there. A class folder shared by several logins takes its\n"
     "place when lasten-oppimisohjelmat/asetukset, in $XDG_CONFIG_HOME or\n"
     "$XDG_CONFIG_DIRS (~/.config, /etc/xdg), holds the line kansio=/PATH.\n"
     "The menu starts the programs with --user-folder --pause-on-error.\n"
     "With --speak, Tab says again what the program asks and the balance; it is never\n"
     "part of an answer. speech-dispatcher speaks where one runs, else eSpeak NG.\n"
     "Exit status: 0 when all went well, 1 when a tool could not do all it was asked,\n"
     "2 for options that are not understood or a folder that cannot be used.\n"
     "The game's own exit codes are in the manual page wordguess(6).\n"},
};

std::string programPath(std::string_view name) {
    return test_support::programPath(std::string(name));
}

// The 23 bytes of a record that a first run with this name makes.
std::string newRecord(std::string_view name) {
    // Two zero bytes, one byte with the name's length, the name itself, then zeros up to 23. For
    // Anna that is 0, 0, 4, the four letters and 16 zeros. The layout leaves room for 20 bytes of
    // name; a longer one would be cut by the resize while the length byte still gave the full
    // size.
    std::string record(2, '\0');
    record += static_cast<char>(name.size());
    record += name;
    record.resize(23, '\0');
    return record;
}

// Runs the programs without a terminal, so a program that tried to set one up before looking at
// these options would fail here. Standard error must stay empty as well, since a warning would
// spoil the output for a script.
TEST(ProgramOptions, HelpAndVersionNeedNoTerminal) {
    for (const ProgramTexts& program : Programs) {
        SCOPED_TRACE(program.name);
        const std::string name(program.name);
        for (const char* help : {"--help", "-h"}) {
            const auto run = runTool(name, {help});
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.standardOutput, program.help);
            EXPECT_EQ(run.standardError, "");
        }
        const auto version = runTool(name, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.standardOutput, name + " 1.0.0\nMIT licence\n");
        EXPECT_EQ(version.standardError, "");
        // Each line fits the terminal it is read in.
        std::istringstream lines(program.help);
        // The length is counted in bytes without the newline, and exactly 80 is still allowed.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
}

// Every write to /dev/full fails with "no space left on device". Because output is usually
// buffered, the error may not show until the buffer is flushed, so a program has to check the
// flush too before it can report success.
TEST(ProgramOptions, AFullStandardOutputIsAFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScratchFolder folder;
    // Gives mathdrill --list a child to print. With an empty folder there might be no output, and
    // then no write that could fail.
    command_line_test::writeBytes(folder / "Anna", newRecord("Anna"));
    // In the same way puts one word into the list for wordguess --list; the lone dash makes --add
    // read it from standard input.
    ASSERT_EQ(command_line_test::runTool("wordguess", {"-C", folder.path(), "--add", "-"},
                                         {.input = "kissa\n", .workingDirectory = {}, .userId = {}})
                  .exitCode,
              0);
    for (const std::string command : {"wordguess --help", "mathdrill --list", "wordguess --list"}) {
        SCOPED_TRACE(command);
        // The programs get no -C here, so the shell changes to the folder first. The exec replaces
        // the shell with the program, so the status that system returns is the program's own.
        const std::string shell = "cd " + folder.path() + " && exec " + harness::binaryDirectory() +
                                  "/" + command + " >/dev/full 2>/dev/null";
        const int status = std::system(shell.c_str());
        // The exit code can be taken from the status only after a normal end; after a signal
        // WEXITSTATUS would give a meaningless number.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), command_line::ExitToolFailed);
    }
}

// A program started with its input, or all three standard descriptors, closed sees the end
// of its input and ends, where its own pipe would otherwise have been taken for the keyboard.
TEST(ProgramOptions, AClosedStandardInputIsTheEndOfInput) {
    ScratchFolder folder;
    // Redirections in shell syntax: the first closes descriptor 0 alone, the second 0, 1 and 2.
    // With them closed, the next files or pipes that a program opens get these low numbers, which
    // is how its own pipe could end up as its input.
    for (const std::string closed : {"<&-", "<&- >&- 2>&-"}) {
        for (const std::string program : {"mathdrill", "mathdrill-fi", "wordguess"}) {
            SCOPED_TRACE(program + " " + closed);
            // The shell is needed because it can start a program with descriptors really closed,
            // not merely empty. The arguments after the script become $0 and $1, so the paths need
            // no quoting of their own, while the redirection is part of the script text and is
            // acted on.
            const auto run = harness::runWithoutTerminal(
                "/bin/sh",
                {"-c", "exec \"$0\" -C \"$1\" --plain -q " + closed,
                 test_support::programPath(program), folder.path()},
                {.input = {}, .workingDirectory = {}, .environment = {}, .userId = {},
                 .groupId = {}, .timeout = std::chrono::seconds(10)});
            // The exit code is empty when the run did not end by itself within the ten seconds.
            // Which code it ends with is left open here.
            EXPECT_TRUE(run.exitCode.has_value()) << "still waiting for its input";
        }
    }
}

// Covers each way a command line can be wrong: an unknown long or short option, a stray word, a
// missing value and a value where none belongs. The expected error is exact, for example
// "mathdrill: unknown option '-x'", a newline, the usage and another newline.
TEST(ProgramOptions, WhatIsNotUnderstoodGetsTheUsageAndExit2) {
    ScratchFolder folder;
    command_line_test::writeBytes(folder / "plain", "x");
    const struct {
        std::vector<std::string> arguments;
        std::string message;  // after "<program>: "
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"Anna"}, "unexpected argument 'Anna'"},
        {{"-q", "-C"}, "option '-C' needs a folder"},
        {{"--quiet=1"}, "option '--quiet' takes no value"},
    };
    for (const ProgramTexts& program : Programs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + " " + c.arguments.front());
            const auto run = runTool(std::string(program.name), c.arguments);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.standardOutput, "");
            EXPECT_EQ(run.standardError,
                      std::string(program.name) + ": " + c.message + "\n" + program.usage + "\n");
        }
    }
}

// A speech engine or rate that is not understood is said before any terminal is opened.
TEST(ProgramOptions, TheSpeechChoicesAreCheckedFirst) {
    // The rates 79 and 451 lie just outside the range of 80 to 450 on either side, and 150wpm
    // shows that a number with text after it is refused as a whole. The last case has no --speak,
    // so the value is checked even when nothing would be read aloud.
    const struct {
        std::vector<std::string> arguments;
        std::string message;  // after "<program>: "
    } cases[] = {
        {{"-s", "--speak-with", "festival"},
         "'--speak-with' takes speech-dispatcher or espeak-ng, not 'festival'"},
        {{"-s", "--speak-rate=79"}, "'--speak-rate' takes words a minute from 80 to 450, not '79'"},
        {{"-s", "--speak-rate", "451"},
         "'--speak-rate' takes words a minute from 80 to 450, not '451'"},
        {{"--speak-rate", "150wpm"},
         "'--speak-rate' takes words a minute from 80 to 450, not '150wpm'"},
    };
    for (const ProgramTexts& program : Programs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + " " + c.arguments.back());
            const auto run = runTool(std::string(program.name), c.arguments);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.standardOutput, "");
            // Unlike an option that is not understood, a bad value gets its one line without the
            // usage after it.
            EXPECT_EQ(run.standardError, std::string(program.name) + ": " + c.message + "\n");
        }
    }
}

// Expects the folder in the message just as it was typed: after two -C the second is named as
// "missing", not joined to the first. An empty -C is an error too and does not mean the current
// folder.
TEST(ProgramOptions, AFolderThatCannotBeUsedIsNamedWithTheReason) {
    ScratchFolder folder;
    command_line_test::writeBytes(folder / "plain", "x");
    std::filesystem::create_directory(folder / "closed");
    // Gives all rights to the owner and none to group or others, so the user of the last case
    // cannot enter.
    std::filesystem::permissions(folder / "closed", std::filesystem::perms::owner_all);
    struct Case {
        std::vector<std::string> arguments;
        std::string folder;
        std::string reason;
        // True for the case that must run without root's rights, since root passes permission
        // checks.
        bool asOtherUser;
    };
    std::vector<Case> cases = {
        {{"-C", folder / "missing"}, folder / "missing", "No such file or directory", false},
        {{"--directory=" + folder / "plain"}, folder / "plain", "Not a directory", false},
        {{"-C", folder.path(), "-C", "missing"}, "missing", "No such file or directory", false},
        {{"-C", ""}, "", "No such file or directory", false},
    };
    // Root may enter any folder; the last case needs another user.
    if (::geteuid() == 0)
        cases.push_back({{"-C" + folder / "closed"}, folder / "closed", "Permission denied", true});
    for (const ProgramTexts& program : Programs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.name) + " " + c.arguments.front());
            command_line_test::ToolOptions options;
            // An ID that is neither root nor the owner of the folder, so the owner's rights on it
            // do not apply.
            if (c.asOtherUser) options.userId = 65534;
            const auto run = runTool(std::string(program.name), c.arguments, options);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.standardOutput, "");
            EXPECT_EQ(run.standardError, std::string(program.name) + ": cannot use folder '" +
                                             c.folder + "': " + c.reason + "\n");
        }
    }
}

// Here the programs do have a terminal, so they could draw on it or change its settings, but must
// not. The session keeps the terminal's output apart from the two standard streams, which lets the
// test ask for silence on the one and some text on the others.
TEST(ProgramOptions, ARefusedCommandLineLeavesTheTerminalAlone) {
    ScratchFolder folder;
    for (const ProgramTexts& program : Programs) {
        // One refusal by the option parser, one by the folder check, and the help, which ends with
        // 0 instead of 2 but must leave the terminal alone just the same.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--bogus"}, {"-C", folder / "missing"}, {"--help"}}) {
            SCOPED_TRACE(std::string(program.name) + " " + arguments.front());
            harness::Options options;
            options.args = arguments;
            PtySession session(programPath(program.name), options);
            const auto exitCode = session.waitExit();
            EXPECT_EQ(exitCode, arguments.front() == "--help" ? 0 : 2);
            EXPECT_EQ(session.rawOutput(), "") << "nothing reaches the terminal";
            EXPECT_NE(session.standardOutput() + session.standardError(), "");
        }
    }
}

// A drill started with -C keeps the child's record in that folder, each -C inside the last.
TEST(ProgramOptions, TheDrillsKeepTheRecordInTheFolderGiven) {
    for (const char* drill : {"mathdrill", "mathdrill-fi"}) {
        SCOPED_TRACE(drill);
        ScratchFolder folder;
        std::filesystem::create_directories(folder / "luokka/anna");
        harness::Options options;
        options.workingDirectory = folder.path();
        // Both are relative, so they lead from the working directory to luokka and from there to
        // luokka/anna. The short form with a separate value and the long form with = are mixed on
        // purpose, to show that they add up in order.
        options.args = {"-C", "luokka", "--directory=anna"};
        PtySession session(programPath(drill), options);
        ASSERT_TRUE(session.waitForText("anna NIMESI"));
        session.type("Anna\r");
        // The record must be on disk before the interrupt below is sent, or the program could end
        // before making it.
        ASSERT_TRUE(session.waitUntil(
            [&] { return std::filesystem::exists(folder / "luokka/anna/Anna"); }));
        // The byte that Ctrl-C sends. The drill ends with 255 on it, and the record must still be
        // that of a first run.
        session.type("\x03");
        EXPECT_EQ(session.waitExit(), 255);
        EXPECT_EQ(readBytes(folder / "luokka/anna/Anna"), newRecord("Anna"));
        // These two would exist if both -C had been ignored, or if just the first had been
        // followed.
        EXPECT_FALSE(std::filesystem::exists(folder / "Anna"));
        EXPECT_FALSE(std::filesystem::exists(folder / "luokka/Anna"));
    }
}

TEST(ProgramOptions, TheWordGameKeepsSanatInTheFolderGiven) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "sanasto");
    harness::Options options;
    options.workingDirectory = folder.path();
    // The value is attached to the short option without a space, the form not used by the drills'
    // test above.
    options.args = {"-Csanasto"};
    PtySession session(programPath("wordguess"), options);
    ASSERT_TRUE(session.waitForText("english ?"));
    session.type("L\r");
    ASSERT_TRUE(session.waitForText("\"loppu\" lopettaa"));
    session.type("loppu\r");
    // Waits for the complete list by its size, because the file may be seen while it is still
    // being written. Quitting before that could leave a shorter one.
    ASSERT_TRUE(
        session.waitUntil([&] { return readBytes(folder / "sanasto/sanat").size() == 6233; }));
    session.type("q\r");
    EXPECT_EQ(session.waitExit(), 0) << session.standardError();
    EXPECT_FALSE(std::filesystem::exists(folder / "sanat"));
}

// Counts the screen rows, numbered from 1, that hold an unanswered or answered problem's "=?". A
// comparison adds 0 or 1, so two problems on one row would count once.
int problemsShown(const PtySession& drill) {
    int problems = 0;
    for (int row = 1; row <= drill.rows(); ++row) {
        problems += drill.rowText(row).find("=?") != std::string::npos;
    }
    return problems;
}

// With -q the speaker is never opened: SDL's disk driver, which records every tone into a
// file, then never makes that file. Without -q the same run does.
TEST(ProgramOptions, QuietOpensNoSpeakerAtAll) {
    // The run without -q is the control: it proves that the driver does write the file in this
    // setup, so that its absence with -q means something.
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-q" : "without -q");
        ScratchFolder folder;
        harness::Options options;
        options.workingDirectory = folder.path();
        options.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder / "tones.raw"};
        if (quiet) options.args = {"-q"};
        PtySession drill(programPath("mathdrill"), options);
        ASSERT_TRUE(drill.waitForText("anna NIMESI"));
        drill.type("Anna\r");
        ASSERT_TRUE(drill.waitForText("ja paina \"enter\""));
        drill.type("1\r");
        // The first tune may come before the device is ready; the second is heard.
        for (int problem = 1; problem <= 2; ++problem) {
            // Waits for the exact number before answering, so each answer goes to its own problem
            // and is not typed ahead while a tune plays.
            ASSERT_TRUE(drill.waitUntil([&] { return problemsShown(drill) == problem; }));
            drill.type("0\r");
        }
        // The third problem shows that both answers were taken and the drill has gone on past the
        // second tune.
        ASSERT_TRUE(drill.waitUntil([&] { return problemsShown(drill) == 3; }, 10s));
        if (!quiet) {
            EXPECT_TRUE(drill.waitUntil([&] {
                // The file existing is not enough, since silence is recorded as zero bytes; one
                // byte other than zero shows that a tone was played.
                return readBytes(folder / "tones.raw").find_first_not_of('\0') != std::string::npos;
            })) << "the tune was heard";
        }
        drill.type("\x03");
        EXPECT_EQ(drill.waitExit(), 255);
        EXPECT_EQ(drill.standardError(), "");
        if (quiet) {
            // Looked for after the program has ended, so the file cannot turn up later and be
            // missed.
            EXPECT_FALSE(std::filesystem::exists(folder / "tones.raw"));
        }
    }
}

// A file step that fails ends the program with the run-time error report on standard output
// as always, and after it a line on standard error that names the file, the folder and the
// reason. A folder the program may not write shows it; root may write anywhere, so the
// program runs as another user.
void expectTheFailedStepNamed(const char* program, const char* firstPrompt, const char* keys,
                              const char* file) {
    // The skip, like the ASSERT lines below, returns from this helper alone and not from the test
    // that called it, so a second call in the same test still runs.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    ScratchFolder folder;  // root's, and only root may write in it
    harness::Options options;
    options.args = {"-C", folder.path()};
    // User and group are both changed, so that neither root's own rights nor those of its group
    // let the program write in the folder.
    options.userId = 65534;
    options.groupId = 65534;
    PtySession session(programPath(program), options);
    ASSERT_TRUE(session.waitForText(firstPrompt));
    session.type(keys);
    EXPECT_EQ(session.waitExit(), 5);
    // The whole output must match, so nothing may stand before or after the report. The two parts
    // of the address can be any four upper-case hexadecimal digits, as in 0000:1A2B, because they
    // are not what is tested.
    EXPECT_TRUE(std::regex_match(session.standardOutput(),
                                 std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
        << session.standardOutput();
    EXPECT_EQ(session.standardError(), std::string(program) + ": cannot create '" + file + "' in " +
                                           folder.path() + ": Permission denied\n");
}

// The name typed at the first prompt is also the name of the file, so Anna is both the keys and
// the file expected in the message.
TEST(ProgramOptions, ARecordThatCannotBeMadeIsNamedWithItsFolder) {
    expectTheFailedStepNamed("mathdrill", "anna NIMESI", "Anna\r", "Anna");
    expectTheFailedStepNamed("mathdrill-fi", "anna NIMESI", "Anna\r", "Anna");
}

// The L alone is enough: the list is created before any word is typed, so the failure comes at
// that step.
TEST(ProgramOptions, AWordListThatCannotBeMadeIsNamedWithItsFolder) {
    expectTheFailedStepNamed("wordguess", "english ?", "L\r", "sanat");
}

}  // namespace
