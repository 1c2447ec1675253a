// The menu's way of starting the programs: --user-folder keeps every file in one private
// folder per user, shared by both drills and usable by the tools, and --pause-on-error keeps
// a run-time error's report on the screen until Enter.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "tests/command_line/tool_run.h"

namespace {

using command_line_test::readBytes;
using command_line_test::ScratchFolder;
using harness::PtySession;

// Gives the permission bits together with set-user-ID, set-group-ID and sticky. A path that cannot
// be looked up gives 0, which fails a comparison with 0700 instead of passing unseen.
unsigned modeOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// Runs a program with the variables that decide where its folder lies. No working directory is
// set, so the tests tell the program its place through --user-folder and the environment.
harness::DetachedRun runWith(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& environment,
                             const std::string& input = "") {
    harness::DetachedOptions options;
    options.environment = environment;
    options.input = input;
    return harness::runWithoutTerminal(test_support::programPath(program), args, options);
}

// Where the folder lands for each XDG_DATA_HOME; a relative one does not count.
TEST(UserFolder, IsMadePrivateUnderTheDataHomeOnFirstUse) {
    struct Case {
        const char* label;
        std::string dataHome;  // empty: unset
        std::string expected;  // below the scratch folder
        std::vector<std::string> madePrivate;
    };
    ScratchFolder scratch;
    // The absolute data home ends in a slash, which must not disturb the path built from it. The
    // relative one has to lead to the same place as none at all; its modes are not checked again.
    const std::vector<Case> cases = {
        {"unset", "", "/home/.local/share/lasten-oppimisohjelmat",
         {"/home/.local", "/home/.local/share", "/home/.local/share/lasten-oppimisohjelmat"}},
        {"absolute", scratch.path() + "/data/", "/data/lasten-oppimisohjelmat",
         {"/data", "/data/lasten-oppimisohjelmat"}},
        {"relative", "data", "/home/.local/share/lasten-oppimisohjelmat", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // Each case must be a first use, so what the case before it made goes away. The home
        // folder is put back but the data folder is not: the program has to make that one itself.
        std::filesystem::remove_all(scratch / "home");
        std::filesystem::remove_all(scratch / "data");
        std::filesystem::create_directory(scratch / "home");
        // The slash binds tighter than the plus, so the path is joined first and then put behind
        // the variable's name.
        std::vector<std::string> environment = {"HOME=" + scratch / "home"};
        if (!test.dataHome.empty()) environment.push_back("XDG_DATA_HOME=" + test.dataHome);

        const auto add = runWith("wordguess", {"--user-folder", "--add", "-"}, environment,
                                 "kissa\n");
        EXPECT_EQ(add.exitCode, 0) << add.standardError;
        // 6233 bytes is the size of a whole word file. Reading it at the expected path also proves
        // where the folder landed.
        EXPECT_EQ(readBytes(scratch.path() + test.expected + "/sanat").size(), 6233U);
        for (const std::string& folder : test.madePrivate) {
            // The folders made on the way down must be as private as the last one.
            EXPECT_EQ(modeOf(scratch.path() + folder), 0700U) << folder;
        }
        // A second run with the same environment must find the folder the first one made.
        const auto list = runWith("wordguess", {"--user-folder", "--list"}, environment);
        EXPECT_EQ(list.standardOutput, "KISSA\n");
        EXPECT_EQ(list.exitCode, 0) << list.standardError;
    }
}

// A folder that is there already is used as it is; a -C goes on inside it.
TEST(UserFolder, BothDrillsShareItAndAMinusCGoesOnFromThere) {
    ScratchFolder scratch;
    const std::string folder = scratch / "data/lasten-oppimisohjelmat";
    // The folder and its subfolder exist before the program starts. The mode 0750 set next differs
    // from the 0700 of a new folder, so the check further down can tell whether the program
    // changed it.
    std::filesystem::create_directories(folder + "/luokka");
    ::chmod(folder.c_str(), 0750);
    harness::Options options;
    options.environment = {"HOME=" + scratch / "home", "XDG_DATA_HOME=" + scratch / "data"};
    // luokka is a relative path and is to be taken from the user folder, not from where the test
    // runs.
    options.args = {"--user-folder", "--pause-on-error", "-C", "luokka"};
    PtySession drill(test_support::programPath("mathdrill"), options);
    ASSERT_TRUE(drill.waitForText("anna NIMESI"));
    drill.type("Anna\r");
    // The record has to be on the disk before the break key is typed; otherwise the program could
    // end before making it.
    ASSERT_TRUE(drill.waitUntil([&] { return std::filesystem::exists(folder + "/luokka/Anna"); }));
    drill.type("\x03");
    EXPECT_EQ(drill.waitExit(), 255) << "the break key does not wait for Enter";
    EXPECT_EQ(modeOf(folder), 0750U);

    // The record expected for a child who has just begun: the count 0 in two bytes, the name's
    // length 4, the name, and zeros up to 23 bytes. The literal is split after \x04 because the A
    // of Anna is a hexadecimal digit and would be read as part of the escape.
    std::string record(2, '\0');
    record += "\x04"
              "Anna";
    record.resize(23, '\0');
    // The other drill reads the record that mathdrill made, in the same subfolder. Listing must
    // leave its bytes as they were.
    const auto list = runWith("mathdrill-fi", {"--user-folder", "-C", "luokka", "--list"},
                              {"XDG_DATA_HOME=" + scratch / "data"});
    EXPECT_EQ(list.exitCode, 0) << list.standardError;
    EXPECT_EQ(list.standardOutput, "Anna  0  0.00 mk\n");
    EXPECT_EQ(readBytes(folder + "/luokka/Anna"), record);
}

TEST(UserFolder, OneThatCannotBeMadeIsNamedAndNothingStarts) {
    ScratchFolder scratch;
    // A plain file where a parent folder is needed makes the system answer with "Not a directory".
    scratch.write("data", "a file where the folder should be");
    const auto run = runWith("mathdrill", {"--user-folder", "--list"},
                             {"XDG_DATA_HOME=" + scratch / "data"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.standardError, "mathdrill: cannot use folder '" + scratch / "data" +
                                     "/lasten-oppimisohjelmat': Not a directory\n");
}

// A class folder named by the settings file stands in for the private one: the user's own
// settings first, then the system's; the first file found counts, with its folder or not.
TEST(UserFolder, TheSettingsFileCanNameAClassFolder) {
    ScratchFolder scratch;
    // The class folder holds one record, Anna's, while the private folder starts empty. The
    // listing therefore shows which of the two was used.
    const std::string classFolder = scratch / "luokka";
    std::filesystem::create_directory(classFolder);
    std::string record(2, '\0');
    record += "\x04"
              "Anna";
    record.resize(23, '\0');
    command_line_test::writeBytes(classFolder + "/Anna", record);
    // Writes a settings file under one base folder, which a case then names as the user's or the
    // system's place for settings.
    const auto settingsIn = [&](const std::string& base, const std::string& text) {
        std::filesystem::create_directories(scratch / base + "/lasten-oppimisohjelmat");
        command_line_test::writeBytes(scratch / base + "/lasten-oppimisohjelmat/asetukset", text);
    };
    settingsIn("user", "# the class of 2027\nkansio=" + classFolder + "\n");
    // This file ends its line with CR LF. The CR must not become part of the folder's name, or the
    // folder would not be found.
    settingsIn("system", "kansio=" + classFolder + "\r\n");
    settingsIn("plain", "# no folder of a class here\n");
    struct Case {
        const char* label;
        std::string configHome;  // empty: unset, so ~/.config
        std::string configDirs;  // empty: unset, so /etc/xdg
        bool inClassFolder;
    };
    // In the second case the system's list holds two folders parted by a colon, and the first has
    // no settings file, so the search must go on to the next. In the third the user's file exists
    // but names no folder, and that already ends the search, although the system's file names one.
    const std::vector<Case> cases = {
        {"the user's", scratch / "user", scratch / "none", true},
        {"the system's, second in the list", scratch / "none", scratch / "none:" + scratch / "system", true},
        {"the user's, with no folder, counts first", scratch / "plain", scratch / "system", false},
        {"none at all", scratch / "none", scratch / "none", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // With the data folder gone before the run, its being there afterwards means that the
        // private folder was made.
        std::filesystem::remove_all(scratch / "data");
        const auto list = runWith("mathdrill", {"--user-folder", "--list"},
                                  {"HOME=" + scratch / "home", "XDG_DATA_HOME=" + scratch / "data",
                                   "XDG_CONFIG_HOME=" + test.configHome,
                                   "XDG_CONFIG_DIRS=" + test.configDirs});
        EXPECT_EQ(list.exitCode, 0) << list.standardError;
        EXPECT_EQ(list.standardOutput, test.inClassFolder ? "Anna  0  0.00 mk\n" : "");
        // The private folder must not be made when the class folder is used, not even empty.
        EXPECT_EQ(std::filesystem::exists(scratch / "data/lasten-oppimisohjelmat"),
                  !test.inClassFolder);
    }
}

TEST(UserFolder, AClassFolderThatCannotBeUsedIsAnErrorNamingTheSettingsFile) {
    ScratchFolder scratch;
    command_line_test::writeBytes(scratch / "tiedosto", "not a folder");
    const std::string settings = scratch / "config/lasten-oppimisohjelmat/asetukset";
    std::filesystem::create_directories(scratch / "config/lasten-oppimisohjelmat");
    struct Case {
        std::string folder;
        std::string error;
    };
    const std::string named = " named in the settings file '" + settings + "'";
    // Two kinds of error: a value that is no absolute path is refused as such, and an absolute one
    // that cannot be entered is reported with the system's reason. Both messages name the settings
    // file, where the mistake has to be mended.
    const std::vector<Case> cases = {
        {"luokka", "the class folder 'luokka'" + named + " is not an absolute path"},
        {"", "the class folder ''" + named + " is not an absolute path"},
        {scratch / "puuttuu", "cannot use the class folder '" + scratch / "puuttuu" + "'" + named +
                                  ": No such file or directory"},
        {scratch / "tiedosto", "cannot use the class folder '" + scratch / "tiedosto" + "'" +
                                   named + ": Not a directory"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.folder);
        // Each case overwrites the same settings file, so the path in the expected messages stays
        // the same.
        command_line_test::writeBytes(settings, "kansio=" + test.folder + "\n");
        const auto run = runWith("wordguess", {"--user-folder", "--list"},
                                 {"HOME=" + scratch / "home", "XDG_CONFIG_HOME=" + scratch / "config",
                                  "XDG_CONFIG_DIRS=" + scratch / "none"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.standardError, "wordguess: " + test.error + "\n");
        // The program must stop rather than fall back on the private folder, which without
        // XDG_DATA_HOME would lie under .local.
        EXPECT_FALSE(std::filesystem::exists(scratch / "home/.local"));
    }
}

// A settings file that is there but cannot be read stops the start, naming the file: here a
// folder in its place, which even root cannot read as a file.
TEST(UserFolder, ASettingsFileThatCannotBeReadIsAnError) {
    ScratchFolder scratch;
    const std::string settings = scratch / "config/lasten-oppimisohjelmat/asetukset";
    // Makes a folder at the very path of the settings file, not just the folders above it.
    std::filesystem::create_directories(settings);
    const auto run = runWith("wordguess", {"--user-folder", "--list"},
                             {"HOME=" + scratch / "home", "XDG_CONFIG_HOME=" + scratch / "config",
                              "XDG_CONFIG_DIRS=" + scratch / "none"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.standardError,
              "wordguess: cannot read the settings file '" + settings + "': Is a directory\n");
    // An unreadable settings file must not be treated like a missing one, which would lead to the
    // private folder.
    EXPECT_FALSE(std::filesystem::exists(scratch / "home/.local"));
}

// Started from the menu, a run-time error's report stays until Enter, with the prompt in the
// language the program talks in by then. A disk that is full for the program makes the error.
TEST(PauseOnError, ARunTimeErrorWaitsForEnterInTheCurrentLanguage) {
    struct Case {
        const char* keys;
        const char* prompt;
    };
    // The drill starts in Finnish. The second case first types E, which changes the language, and
    // then the name, so the prompt must follow the change.
    for (const Case& test : {Case{"Anna\r", "Paina Enter, niin ikkuna sulkeutuu."},
                             Case{"E\rAnna\r", "Press Enter to close the window."}}) {
        SCOPED_TRACE(test.prompt);
        ScratchFolder folder;
        harness::Options options;
        options.workingDirectory = folder.path();
        options.args = {"--pause-on-error"};
        // With a file size limit of 0 no file can be given any bytes, so saving the record fails.
        // The limit does not touch the terminal, where the report and the prompt still appear.
        options.resourceLimits = {{RLIMIT_FSIZE, 0}};
        PtySession drill(test_support::programPath("mathdrill"), options);
        ASSERT_TRUE(drill.waitForText("anna NIMESI"));
        drill.type(test.keys);
        ASSERT_TRUE(drill.waitForText(test.prompt)) << drill.screenText();
        // Being still at work after 300 ms shows that the program waits for the key. The Enter
        // that follows must then be enough to end it.
        EXPECT_FALSE(drill.waitExit(std::chrono::milliseconds(300))) << "it waits";
        drill.type("\r");
        EXPECT_EQ(drill.waitExit(), 101);
        // The status is the number of the run-time error. The address in the report may be any, so
        // the pattern asks just for its form, two groups of four hexadecimal digits. regex_match
        // covers the whole output, so nothing else may stand there.
        EXPECT_TRUE(std::regex_match(drill.standardOutput(),
                                     std::regex("Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
            << drill.standardOutput();
    }
}

}  // namespace
