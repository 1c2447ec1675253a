// The installed package as a family meets it: the programs in /usr/games, answering on the
// command line and playing in a terminal, and the files their runs leave. The installed
// files are looked for under $LEARNING_INSTALLED_ROOT (unset: this machine's own /), so
// that a package unpacked with dpkg -x is tested the same way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "tests/mathdrill/pty_child.h"
#include "tests/support/scratch_directory.h"

namespace {

using harness::PtySession;

// The version and menu tests run through this list, so a name added here needs a program in
// /usr/games and a desktop entry, and the menu test has to know its opening screen.
const std::vector<std::string> Programs = {"mathdrill", "mathdrill-fi", "wordguess"};

// An unset variable gives an empty string, and the callers append paths that begin with a slash:
// "" leads to /usr/games/mathdrill, and "/tmp/x" to /tmp/x/usr/games/mathdrill. The value
// therefore needs no slash at its end.
std::string installedRoot() {
    const char* root = std::getenv("LEARNING_INSTALLED_ROOT");
    return root == nullptr ? std::string() : std::string(root);
}

std::string installedProgram(const std::string& name) {
    return installedRoot() + "/usr/games/" + name;
}

harness::Options inFolder(const test_support::ScratchDirectory& folder) {
    harness::Options options;
    options.workingDirectory = folder.path();
    return options;
}

// Runs a program's command-line form without a terminal, in the same folder as the game sessions,
// so that --add and --list work on the files those sessions use.
harness::DetachedRun runTool(const std::string& program, const std::vector<std::string>& args,
                             const test_support::ScratchDirectory& folder,
                             std::optional<std::string> input = std::nullopt) {
    harness::DetachedOptions options;
    options.workingDirectory = folder.path();
    options.input = std::move(input);
    return harness::runWithoutTerminal(installedProgram(program), args, options);
}

TEST(InstalledPrograms, AnswerVersionAndHelpFromUsrGames) {
    for (const std::string& program : Programs) {
        SCOPED_TRACE(program);
        const harness::DetachedRun version = harness::runWithoutTerminal(
            installedProgram(program), {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        // Only the start is compared, so more lines may follow the version. The line break after
        // it rules out a longer version number.
        EXPECT_TRUE(version.standardOutput.starts_with(program + " 1.0.0\n"))
            << version.standardOutput;
        EXPECT_EQ(version.standardError, "");

        const harness::DetachedRun help =
            harness::runWithoutTerminal(installedProgram(program), {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        // The blank behind the name tells the programs apart: "usage: mathdrill " doesn't match
        // the usage line of mathdrill-fi.
        EXPECT_NE(help.standardOutput.find("usage: " + program + " "), std::string::npos)
            << help.standardOutput;
        EXPECT_EQ(help.standardError, "");
    }
}

// An excellent set in each drill adds up in one record, which --list then shows.
TEST(InstalledPrograms, BothDrillsPlayASetAndListTheRecord) {
    // One folder serves both drills, as the second has to find the record that the first one
    // wrote.
    test_support::ScratchDirectory folder;
    {
        PtySession drill(installedProgram("mathdrill"), inFolder(folder));
        ASSERT_TRUE(drill.waitForText("anna NIMESI")) << drill.screenText();
        drill.type("Anna\r");
        ASSERT_TRUE(drill.waitForText("ja paina \"enter\"")) << drill.screenText();
        drill.type("1\r");
        // answerProblem gives the right answer unless told otherwise, and five right answers make
        // an excellent set.
        for (int problem = 1; problem <= 5; ++problem) ASSERT_TRUE(drill_test::answerProblem(drill));
        ASSERT_TRUE(drill.waitForText("yritätkö uudestaan? K/E ?")) << drill.screenText();
        drill.type("e\r");
        // The exit is awaited before the second drill starts, so the first has finished with the
        // record by then.
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    }
    {
        PtySession drill(installedProgram("mathdrill-fi"), inFolder(folder));
        ASSERT_TRUE(drill.waitForText("anna NIMESI")) << drill.screenText();
        drill.type("Anna\r");
        // The 1 in the greeting shows that this drill read the other one's result. Problems follow
        // at once here, with no choice to type first.
        ASSERT_TRUE(drill.waitForText("Anna, sinulla on jo: 1 hienoa tulosta!"))
            << drill.screenText();
        for (int problem = 1; problem <= 5; ++problem) ASSERT_TRUE(drill_test::answerProblem(drill));
        ASSERT_TRUE(drill.waitForText("VIELÄKÖ JATKAT? K/E ?")) << drill.screenText();
        drill.type("e\r");
        EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    }
    for (const std::string program : {"mathdrill", "mathdrill-fi"}) {
        const harness::DetachedRun list = runTool(program, {"--list"}, folder);
        EXPECT_EQ(list.exitCode, 0) << program << ": " << list.standardError;
        // One set in each drill makes 2, worth 2 × 0.20 = 0.40. Both programs must print the same
        // line from the same file.
        EXPECT_EQ(list.standardOutput, "Anna  2  0.40 mk\n") << program;
    }
}

// Words added with --add are drawn by the game, which is won letter by letter; --list then
// shows the word list the runs made.
TEST(InstalledPrograms, WordguessIsWonWithAnAddedWordAndListsIt) {
    test_support::ScratchDirectory folder;
    // With "-" the word comes from standard input. It goes in as "kissa" and is shown and listed
    // as "KISSA".
    const harness::DetachedRun add = runTool("wordguess", {"--add", "-"}, folder, "kissa\n");
    ASSERT_EQ(add.exitCode, 0) << add.standardError;

    PtySession game(installedProgram("wordguess"), inFolder(folder));
    ASSERT_TRUE(game.waitForText("english ?")) << game.screenText();
    game.type("P\r");
    ASSERT_TRUE(game.waitForText("\"A\"-ARVOTAANKO SANA TIEDOSTOSTA")) << game.screenText();
    // The folder started without a word list, so the word drawn from the file has to be the one
    // just added.
    game.type("A\r");
    ASSERT_TRUE(game.waitForText("*****arvaa kirjain:")) << game.screenText();
    // Four letters win a word of five, because one guess of "s" uncovers both. They are typed
    // ahead, without waiting for the prompt in between.
    for (const std::string letter : {"k", "i", "s", "a"}) game.type(letter + "\r");
    ASSERT_TRUE(game.waitForText("KISSA")) << game.screenText();
    ASSERT_TRUE(game.waitUntil([&] {
        return game.screenText().find("KISSA") <
               game.screenText().rfind("\"A\"-ARVOTAANKO SANA TIEDOSTOSTA");
    })) << game.screenText();
    // L leaves the word menu for the language question, where Q ends the program.
    game.type("L\r");
    ASSERT_TRUE(game.waitForText("english ?")) << game.screenText();
    game.type("Q\r");
    EXPECT_EQ(game.waitExit(), 0) << game.standardError();

    const harness::DetachedRun list = runTool("wordguess", {"--list"}, folder);
    EXPECT_EQ(list.exitCode, 0) << list.standardError;
    EXPECT_EQ(list.standardOutput, "KISSA\n");
}

// The command of a desktop entry's Exec line, split at blanks (the entries quote nothing).
std::vector<std::string> execLine(const std::string& program) {
    // A missing file makes the first getline fail, and the result is then empty, the same as for
    // an entry without an Exec line. The caller checks for that before it uses front().
    std::ifstream entry(installedRoot() + "/usr/share/applications/" + program + ".desktop");
    std::string line;
    while (std::getline(entry, line)) {
        // The first Exec line decides; any further ones are not looked at.
        if (!line.starts_with("Exec=")) continue;
        // "Exec=" is 5 characters long, and the command starts behind it.
        std::istringstream words(line.substr(5));
        std::vector<std::string> command;
        for (std::string word; words >> word;) command.push_back(word);
        return command;
    }
    return {};
}

// The starter word lists, loaded as the manual page says: each adds every word it holds to a
// word list that did not exist yet.
TEST(InstalledPrograms, EachStarterWordListAddsWhole) {
    for (const std::string list : {"sanat-fi.txt", "words-en.txt"}) {
        SCOPED_TRACE(list);
        test_support::ScratchDirectory folder;
        const std::string path =
            installedRoot() + "/usr/share/games/lasten-oppimisohjelmat/" + list;
        const harness::DetachedRun added = runTool("wordguess", {"--add", path}, folder);
        EXPECT_EQ(added.exitCode, 0) << added.standardError;
        EXPECT_TRUE(added.standardError.ends_with(" words added, 0 already there\n"))
            << added.standardError;
        const harness::DetachedRun listed = runTool("wordguess", {"--list"}, folder);
        EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
        EXPECT_NE(listed.standardOutput, "");
    }
}

// Each menu entry's command, run in a terminal as the desktop would: the program starts and
// keeps its files in the user's private folder, not in the folder it was started in.
TEST(MenuEntries, StartTheProgramsWithTheFilesInTheUsersFolder) {
    for (const std::string& program : Programs) {
        SCOPED_TRACE(program);
        std::vector<std::string> command = execLine(program);
        ASSERT_GE(command.size(), 1U);
        // The entry must name the final path, without the test's root. The root is put in front
        // only when the program is started below.
        ASSERT_EQ(command.front(), "/usr/games/" + program);
        test_support::ScratchDirectory home;
        harness::Options options = inFolder(home);
        // The entry's own arguments are passed on unchanged, since they are part of what is
        // tested.
        options.args.assign(command.begin() + 1, command.end());
        // The scratch folder is both HOME and the working directory. Files in the right place and
        // files dropped where the program was started can then be told apart by path alone.
        options.environment = {"HOME=" + home.path()};
        PtySession session(installedRoot() + command.front(), options);
        const std::string folder = home.path() + "/.local/share/lasten-oppimisohjelmat";
        // The programs make their files at different points. The word game has one after its list
        // of words is closed with "loppu", a drill as soon as a name is typed.
        if (program == "wordguess") {
            ASSERT_TRUE(session.waitForText("english ?")) << session.screenText();
            session.type("L\r");
            ASSERT_TRUE(session.waitForText("\"loppu\" lopettaa")) << session.screenText();
            session.type("loppu\r");
            // Waits for the file itself, so that Ctrl-C below can't come before it is made.
            ASSERT_TRUE(session.waitUntil([&] { return test_support::exists(folder + "/sanat"); }));
        } else {
            ASSERT_TRUE(session.waitForText("anna NIMESI")) << session.screenText();
            session.type("Anna\r");
            ASSERT_TRUE(session.waitUntil([&] { return test_support::exists(folder + "/Anna"); }));
        }
        session.type("\x03");
        EXPECT_EQ(session.waitExit(), 255) << session.standardError();
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        // The mask drops the file type bits. 0700 leaves the folder to its owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0700U);
        // These two would be in the folder the program was started in.
        EXPECT_FALSE(test_support::exists(home / "Anna"));
        EXPECT_FALSE(test_support::exists(home / "sanat"));
    }
}

}  // namespace
