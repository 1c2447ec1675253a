// Saves that cannot be written: a file size limit, a full file system and a directory the
// program may not write. Each ends with the run-time error report and the old file intact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/faults/fault_support.h"

namespace faults {
namespace {

using harness::PtySession;

// The unprivileged user the permission tests run the programs as.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// error: what the program writes on standard error, the line that says what failed.
void expectRuntimeError(PtySession& session, int number, const std::string& error = "") {
    test_support::expectRuntimeError(session, number);
    EXPECT_EQ(session.standardError(), error);
}

harness::Options withoutFileSpace(const Directory& directory, rlim_t fileSizeLimit = 0) {
    harness::Options options = in(directory);
    options.resourceLimits = {{RLIMIT_FSIZE, fileSizeLimit}};
    return options;
}

// The line a drill writes on standard error when a step on the record `name` failed.
std::string recordFailure(const Directory& directory, const std::string& program,
                          const std::string& verb, const std::string& reason) {
    return program + ": cannot " + verb + " 'Anna' in " + directory.path() + ": " + reason + "\n";
}

harness::Options asNobody(const Directory& directory) {
    harness::Options options = in(directory);
    options.userId = Nobody;
    options.groupId = NoGroup;
    return options;
}

// One set of five right answers in mathdrill-fi: the excellent result is saved at once.
void playAnExcellentSet(PtySession& drill) {
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    for (int problem = 1; problem <= 5; ++problem) answer(drill);
}

// An excellent set in mathdrill-fi, then "e": the closing.
void finishFinnishDrillWithAnExcellentSet(PtySession& drill) {
    playAnExcellentSet(drill);
    waitFor(drill, "VIELÄKÖ JATKAT? K/E ?");
    drill.type("e\r");
    waitFor(drill, "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?");
}

// Word entry with one new word, which is saved as soon as it is accepted.
void addAWord(PtySession& game) {
    waitForMainMenu(game);
    typeAndCount(game, "L", "\"loppu\" lopettaa", 1);
    game.type("hevonen\r");
}

// The line wordguess writes on standard error when a step on `sanat` failed.
std::string vocabularyFailure(const Directory& directory, const std::string& verb,
                              const std::string& reason) {
    return "wordguess: cannot " + verb + " 'sanat' in " + directory.path() + ": " + reason + "\n";
}

TEST(FileSizeLimit, ANewRecordThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    Directory directory;
    PtySession drill(programPath("mathdrill"), withoutFileSpace(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    expectRuntimeError(drill, 101,
                       recordFailure(directory, "mathdrill", "write", "File too large"));
    EXPECT_EQ(directory.snapshot(), Snapshot{});
}

TEST(FileSizeLimit, ASaveThatCannotBeWrittenWholeWritesNothing) {
    // 22 bytes of room for a 23-byte record: not one byte of it is written.
    Directory directory;
    directory.write("Anna", playerRecord(4, "Anna"));
    const Snapshot before = directory.snapshot();
    PtySession drill(programPath("mathdrill-fi"), withoutFileSpace(directory, 22));
    playAnExcellentSet(drill);
    test_support::expectRuntimeError(drill, 101);
    EXPECT_EQ(drill.standardError(),
              recordFailure(directory, "mathdrill-fi", "write", "File too large") +
                  "mathdrill-fi: 5 problems were not added to the problem log: cannot write "
                  "'tehtavat.csv' in " +
                  directory.path() + ": File too large\n");
    // The problem log, made for the first answer, has no room for a line either.
    EXPECT_EQ(test_support::withoutLogs(directory.snapshot()), before);
    EXPECT_EQ(directory.read("tehtavat.csv"), "");
}

TEST(FileSizeLimit, AVocabularyThatCannotBeSavedIsReportedAndKeptWhole) {
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    const Snapshot before = directory.snapshot();
    PtySession game(programPath("wordguess"), withoutFileSpace(directory));
    addAWord(game);
    expectRuntimeError(game, 101, vocabularyFailure(directory, "write", "File too large"));
    EXPECT_EQ(directory.snapshot(), before) << "no temporary file is left either";
}

// A file system of a few kilobytes, mounted over the directory in a mount namespace of this
// test process alone (each test runs in a process of its own), and filled to the last block.
class FullFileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", directory.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            GTEST_SKIP() << "no file system of our own can be mounted here";
        }
    }
    void TearDown() override { ::umount2(directory.path().c_str(), MNT_DETACH); }

    // Fills what space is left with a file of its own, which the program never touches.
    void fill() {
        const int fd = ::open((directory / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {}
        while (::write(fd, block.data(), 1) > 0) {}
        ::close(fd);
    }

    Directory directory;
};

TEST_F(FullFileSystem, ANewRecordIsReportedAndLeavesNoFile) {
    fill();
    const Snapshot before = directory.snapshot();
    PtySession drill(programPath("mathdrill"), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    expectRuntimeError(drill, 101,
                       recordFailure(directory, "mathdrill", "write", "No space left on device"));
    EXPECT_EQ(directory.snapshot(), before);
}

TEST_F(FullFileSystem, AVocabularyThatFindsNoRoomIsReportedAndKeptWhole) {
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    fill();
    const Snapshot before = directory.snapshot();
    PtySession game(programPath("wordguess"), in(directory));
    addAWord(game);
    expectRuntimeError(game, 101, vocabularyFailure(directory, "write", "No space left on device"));
    EXPECT_EQ(directory.snapshot(), before);
}

TEST_F(FullFileSystem, ARecordIsStillSavedOverItsOwnBytes) {
    // The save writes the 23 bytes in place, so it needs no free block.
    directory.write("Anna", playerRecord(4, "Anna"));
    fill();
    PtySession drill(programPath("mathdrill-fi"), in(directory));
    finishFinnishDrillWithAnExcellentSet(drill);
    EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    EXPECT_EQ(drill.standardOutput(), "");
    EXPECT_EQ(directory.read("Anna"), playerRecord(5, "Anna"));
    // Only the logs' lines are missing, and said so once at the end.
    EXPECT_EQ(drill.standardError(),
              "mathdrill-fi: 1 result was not added to the results log: cannot write "
              "'tulokset.csv' in " +
                  directory.path() +
                  ": No space left on device\n"
                  "mathdrill-fi: 5 problems were not added to the problem log: cannot write "
                  "'tehtavat.csv' in " +
                  directory.path() + ": No space left on device\n");
    EXPECT_EQ(directory.read("tulokset.csv"), "");
    EXPECT_EQ(directory.read("tehtavat.csv"), "");
}

// The same small file system, remounted read-only once the test has put its files there.
class ReadOnlyFileSystem : public FullFileSystem {
protected:
    void makeReadOnly() {
        ASSERT_EQ(::mount(nullptr, directory.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                          nullptr),
                  0);
    }
};

TEST_F(ReadOnlyFileSystem, TheWordToolsListTheWordsAndSayWhyTheyCannotChangeThem) {
    const std::string words = vocabularyFile({"KISSA", "KOIRA"});
    directory.write("sanat", words);
    makeReadOnly();
    const auto listed =
        harness::runWithoutTerminal(programPath("wordguess"), {"-C", directory.path(), "--list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    EXPECT_EQ(listed.standardOutput, "KISSA\nKOIRA\n");
    const std::string refused = vocabularyFailure(directory, "open", "Read-only file system");
    for (const std::vector<std::string>& change :
         {std::vector<std::string>{"--remove", "kissa"}, {"--add", "/dev/null"}}) {
        std::vector<std::string> arguments = {"-C", directory.path()};
        arguments.insert(arguments.end(), change.begin(), change.end());
        const auto run = harness::runWithoutTerminal(programPath("wordguess"), arguments);
        EXPECT_EQ(run.exitCode, 1) << change.front();
        EXPECT_EQ(run.standardError, refused) << change.front();
    }
    EXPECT_EQ(directory.read("sanat"), words);
}

// A folder that the program may not write. No permission bit holds for root, so as root the
// programs run as nobody, in a folder of root's that nobody may not write; any other user
// takes the write permission away from the folder itself, once the test has written its
// files into it. A file that may not be written is 0444, which binds its owner too.
class ReadOnlyDirectory : public ::testing::Test {
protected:
    harness::Options madeReadOnly() {
        if (::geteuid() == 0) return asNobody(directory);
        ::chmod(directory.path().c_str(), 0555);
        return in(directory);
    }
    Directory directory;
};

TEST_F(ReadOnlyDirectory, ANewRecordIsAccessDenied) {
    PtySession drill(programPath("mathdrill"), madeReadOnly());
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    expectRuntimeError(drill, 5,
                       recordFailure(directory, "mathdrill", "create", "Permission denied"));
    EXPECT_EQ(directory.snapshot(), Snapshot{});
}

TEST_F(ReadOnlyDirectory, ARecordThatMayNotBeWrittenIsNeitherLoadedNorEmptied) {
    directory.write("Anna", playerRecord(4, "Anna"));
    ::chmod((directory / "Anna").c_str(), 0444);
    const Snapshot before = directory.snapshot();
    PtySession drill(programPath("mathdrill"), madeReadOnly());
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    expectRuntimeError(drill, 5,
                       recordFailure(directory, "mathdrill", "create", "Permission denied"));
    EXPECT_EQ(directory.snapshot(), before);
}

TEST_F(ReadOnlyDirectory, AWritableRecordIsSavedAndOnlyTheLogLineIsMissing) {
    directory.write("Anna", playerRecord(4, "Anna"));
    ::chmod((directory / "Anna").c_str(), 0666);
    PtySession drill(programPath("mathdrill-fi"), madeReadOnly());
    finishFinnishDrillWithAnExcellentSet(drill);
    EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    EXPECT_EQ(drill.standardOutput(), "");
    EXPECT_EQ(drill.standardError(),
              "mathdrill-fi: 1 result was not added to the results log: cannot create "
              "'tulokset.csv' in " +
                  directory.path() +
                  ": Permission denied\n"
                  "mathdrill-fi: 5 problems were not added to the problem log: cannot create "
                  "'tehtavat.csv' in " +
                  directory.path() + ": Permission denied\n");
    Snapshot expected;
    expected["Anna"] = {Entry::Kind::File, playerRecord(5, "Anna"), 0666};
    EXPECT_EQ(directory.snapshot(), expected);
}

TEST_F(ReadOnlyDirectory, AWritableVocabularyIsSavedWhereItLies) {
    // No new file may be made beside `sanat`, so the words are written into it.
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    ::chmod((directory / "sanat").c_str(), 0666);
    struct stat before{};
    ASSERT_EQ(::stat((directory / "sanat").c_str(), &before), 0);
    PtySession game(programPath("wordguess"), madeReadOnly());
    addAWord(game);
    waitUntil(
        game, [&] { return countOnScreen(game, "\"loppu\" lopettaa") == 2; }, "the next prompt");
    game.type("loppu\r");
    waitForMainMenu(game);
    game.type("q\r");
    EXPECT_EQ(game.waitExit(), 0) << game.standardError();
    EXPECT_EQ(game.standardError(), "");
    Snapshot expected;
    expected["sanat"] = {Entry::Kind::File, vocabularyFile({"KISSA", "LOPPU", "HEVONEN"}), 0666};
    EXPECT_EQ(directory.snapshot(), expected);
    struct stat after{};
    ASSERT_EQ(::stat((directory / "sanat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(ReadOnlyDirectory, AVocabularyThatMayNotBeWrittenCountsAsMissing) {
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    ::chmod((directory / "sanat").c_str(), 0444);
    const Snapshot before = directory.snapshot();
    PtySession game(programPath("wordguess"), madeReadOnly());
    waitForMainMenu(game);
    typeAndCount(game, "P", "\"L\"= paluu alkuvalikkoon", 1);
    typeAndCount(game, "A", "\"L\"= paluu alkuvalikkoon", 2);
    EXPECT_EQ(countOnScreen(game, "ei löydy sanatiedostoa...en voi arpoa sanoja!"), 1);
    game.type("L\r");
    waitForMainMenu(game);
    game.type("L\r");
    expectRuntimeError(game, 5, vocabularyFailure(directory, "open", "Permission denied"));
    EXPECT_EQ(directory.snapshot(), before);
}

}  // namespace
}  // namespace faults
