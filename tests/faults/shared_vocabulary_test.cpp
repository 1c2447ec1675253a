// A `sanat` that is not simply the saver's own file: linked, owned by someone else, in a
// shared or locked folder, or written by another program. The save keeps that file what it
// is and never touches a file it did not make.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/faults/fault_support.h"

namespace faults {
namespace {

using harness::PtySession;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr std::string_view Prompt = "\"loppu\" lopettaa";

struct stat statusOf(const std::string& path) {
    struct stat status{};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// One visit to word entry that adds `word`, then the end of the program.
void addWordAndQuit(PtySession& game, const std::string& word) {
    waitForMainMenu(game);
    typeAndCount(game, "L", Prompt, 1);
    typeAndCount(game, word, Prompt, 2);
    game.type("loppu\r");
    waitForMainMenu(game);
    game.type("q\r");
    EXPECT_EQ(game.waitExit(), 0) << game.standardError();
    EXPECT_EQ(game.standardOutput(), "");
    EXPECT_EQ(game.standardError(), "");
}

harness::Options as(const Directory& directory, uid_t user, gid_t group) {
    harness::Options options = in(directory);
    options.userId = user;
    options.groupId = group;
    return options;
}

TEST(SharedVocabulary, FilesNamedLikeATemporaryFileAreNeverTouched) {
    // The drills accept ".sanat.tmp" as a child's name; a folder of that name once made
    // every save fail.
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    directory.write(".sanat.tmp", playerRecord(7, ".sanat.tmp"));
    ::mkdir((directory / ".sanat.tmp.d").c_str(), 0755);
    PtySession game(programPath("wordguess"), in(directory));
    addWordAndQuit(game, "hevonen");

    Snapshot expected;
    expected["sanat"] = {Entry::Kind::File, vocabularyFile({"KISSA", "LOPPU", "HEVONEN"}), 0644};
    expected[".sanat.tmp"] = {Entry::Kind::File, playerRecord(7, ".sanat.tmp"), 0644};
    expected[".sanat.tmp.d"] = {Entry::Kind::Directory, "", 0755};
    EXPECT_EQ(directory.snapshot(), expected);
}

TEST(SharedVocabulary, AFileWithAnotherNameKeepsItsInodeAndBothNamesGetTheWord) {
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    ASSERT_EQ(::link((directory / "sanat").c_str(), (directory / "varmuuskopio").c_str()), 0);
    const ino_t inode = statusOf(directory / "sanat").st_ino;
    PtySession game(programPath("wordguess"), in(directory));
    addWordAndQuit(game, "hevonen");
    EXPECT_EQ(statusOf(directory / "sanat").st_ino, inode);
    EXPECT_EQ(directory.read("varmuuskopio"), vocabularyFile({"KISSA", "LOPPU", "HEVONEN"}));
    EXPECT_EQ(directory.snapshot().size(), 2u);
}

// The saver is nobody; `sanat` belongs to `owner`:`group` with mode 0666 in a folder
// of mode `folderMode`. The file must keep its inode, owner, group and mode.
struct OwnershipCase {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t folderMode;
};

class ForeignVocabulary : public ::testing::TestWithParam<OwnershipCase> {};

TEST_P(ForeignVocabulary, KeepsItsIdentityAndGetsTheWord) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const OwnershipCase& c = GetParam();
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    ASSERT_EQ(::chown((directory / "sanat").c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod((directory / "sanat").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(directory.path().c_str(), c.folderMode), 0);
    const struct stat before = statusOf(directory / "sanat");

    PtySession game(programPath("wordguess"), as(directory, Nobody, NoGroup));
    addWordAndQuit(game, "hevonen");

    const struct stat after = statusOf(directory / "sanat");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(directory.read("sanat"), vocabularyFile({"KISSA", "LOPPU", "HEVONEN"}));
    EXPECT_EQ(directory.snapshot().size(), 1u) << directory.snapshot();

    // And the owner can still use it afterwards: a second save as the owner works.
    PtySession owners(programPath("wordguess"), as(directory, c.owner, c.group));
    addWordAndQuit(owners, "lehma");
    EXPECT_EQ(directory.read("sanat"), vocabularyFile({"KISSA", "LOPPU", "HEVONEN", "LEHMA"}));
}

INSTANTIATE_TEST_SUITE_P(
    Saves, ForeignVocabulary,
    ::testing::Values(
        // A parent (root here) runs the game in a child's folder.
        OwnershipCase{"AnotherUsersFile", 0, 0, 0777},
        // A group folder without setgid: same group bits, another account's group.
        OwnershipCase{"AnotherGroupsFile", Nobody, 0, 0777},
        // A sticky shared folder, where nobody may not rename over root's file.
        OwnershipCase{"AFileInAStickyFolder", 0, 0, 01777}),
    [](const ::testing::TestParamInfo<OwnershipCase>& test) {
        return std::string(test.param.name);
    });

TEST(SharedVocabulary, TheMergeWritesFreshSlotsWhateverTheFileHeldThere) {
    // Another program left bytes behind the words and in the free slots.
    std::string file = vocabularyFile({"KISSA", "LOPPU"});
    for (std::size_t offset = 0; offset < 31; ++offset)
        file[offset] = static_cast<char>('a' + offset % 26);
    file.replace(31 + 1 + 5, 4, "ROSK");  // behind KISSA
    for (std::size_t slot = 3; slot <= 200; ++slot) {
        file.replace(31 * slot, 31,
                     "\x03"
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    }
    Directory directory;
    directory.write("sanat", file);
    PtySession game(programPath("wordguess"), in(directory));
    addWordAndQuit(game, "hevonen");

    std::string expected = vocabularyFile({"KISSA", "LOPPU", "HEVONEN"});
    expected.replace(0, 31, file.substr(0, 31));
    expected.replace(31 + 1 + 5, 4, "ROSK");
    EXPECT_EQ(directory.read("sanat"), expected);
}

// Holds an exclusive flock on the game's folder, as `flock -x . sleep 600` would.
class LockedFolder {
public:
    explicit LockedFolder(const Directory& directory)
        : descriptor_(::open(directory.path().c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(::flock(descriptor_, LOCK_EX), 0);
    }
    ~LockedFolder() { release(); }
    void release() {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

TEST(SharedVocabulary, AStopEndsTheWaitForALockedFolderAtOnce) {
    struct Case {
        const char* name;
        void (*stop)(PtySession&);
        int exitCode;
    };
    const Case cases[] = {
        {"Ctrl-C", [](PtySession& s) { s.type("\x03"); }, 255},
        {"hang-up", [](PtySession& s) { s.hangUp(); }, 129},
        {"SIGTERM", [](PtySession& s) { s.signal(SIGTERM); }, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Directory directory;
        directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
        const Snapshot before = directory.snapshot();
        LockedFolder lock(directory);
        PtySession game(programPath("wordguess"), in(directory));
        waitForMainMenu(game);
        typeAndCount(game, "L", Prompt, 1);
        game.type("hevonen\r");
        // The word is echoed, and the game waits for the lock instead of asking again.
        waitFor(game, "hevonen");
        game.waitUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(countOnScreen(game, Prompt), 1);
        c.stop(game);
        EXPECT_EQ(game.waitExit(), c.exitCode) << game.standardError();
        EXPECT_EQ(directory.snapshot(), before);
        if (std::string_view(c.name) != "hang-up") expectTerminalHandedBack(game);
    }
}

TEST(SharedVocabulary, AWaitForTheLockEndsWhenTheFolderIsFreed) {
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    LockedFolder lock(directory);
    PtySession game(programPath("wordguess"), in(directory));
    waitForMainMenu(game);
    typeAndCount(game, "L", Prompt, 1);
    game.type("hevonen\r");
    game.waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(countOnScreen(game, Prompt), 1);
    lock.release();
    waitUntil(game, [&] { return countOnScreen(game, Prompt) == 2; }, "the next prompt");
    EXPECT_EQ(directory.read("sanat"), vocabularyFile({"KISSA", "LOPPU", "HEVONEN"}));
    game.type("\x03");
    EXPECT_EQ(game.waitExit(), 255);
}

}  // namespace
}  // namespace faults
