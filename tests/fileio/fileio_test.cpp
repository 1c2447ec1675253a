// The shared file steps on real files: whole reads and writes, the lock, the saves that
// never leave a partial file and never touch a file they did not create.
#include "fileio/fileio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using fileio::Step;

// A file that can't be opened reads as an empty string, with no error, so a comparison with
// non-empty content also proves that the file is there.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and rewrites a file that exists, so its inode and permissions stay; a new file gets
// its mode from the umask.
void writeFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Takes in folders and dot files but doesn't descend into folders. The set is sorted, so two
// listings compare equal whatever order the directory gives its entries in.
std::set<std::string> namesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename());
    return names;
}

// A view, not a copy: the text must outlive the call that uses the span. A temporary string built
// inside the same call expression lives just long enough.
std::span<const char> bytesOf(std::string_view text) { return {text.data(), text.size()}; }

// Each test runs in a fresh directory, which is also the current directory.
class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fileio-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in the buffer, so pattern holds the real
        // path from here on.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
        // Opened after the change of directory, so "." is the fresh folder. The tests rely on this
        // when they save through dir() and then check the result by a relative name.
        auto opened = fileio::openDirectory(".");
        ASSERT_TRUE(opened);
        directoryFile_ = std::move(*opened);
    }
    void TearDown() override {
        // The process must leave the folder before it is removed, and the next test must not start
        // in a directory that is gone.
        fs::current_path(previous_);
        // Entries can't be removed from a folder that its owner may not write, and some tests take
        // that permission away.
        fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(directory_);
    }
    int dir() const { return directoryFile_.get(); }

    fs::path directory_;
    fs::path previous_;
    fileio::FileDescriptor directoryFile_;
};

TEST_F(FileIoTest, ReadsAndWritesWholeRangesAtAnOffset) {
    writeFile("record", "0123456789");
    auto file = fileio::openRegularFile(dir(), "record", O_RDWR);
    ASSERT_TRUE(file);

    // Three bytes at offset 4 replace "456" and nothing else: the length stays 10 and "789" keeps
    // its place.
    ASSERT_TRUE(fileio::writeAll(file->get(), bytesOf("abc"), 4, "record"));
    EXPECT_EQ(readFile("record"), "0123abc789");

    std::array<char, 8> buffer{};
    // The buffer has room for 8 bytes, but from offset 6 only 4 of the 10 are left. A short count
    // is a success here, so a caller that needs a full record must compare the count itself.
    auto got = fileio::readFully(file->get(), buffer, 6, "record");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 4u) << "a read past the end gives the bytes that are there";
    EXPECT_EQ(std::string(buffer.data(), *got), "c789");

    got = fileio::readFully(file->get(), buffer, 100, "record");
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 0u);
}

TEST_F(FileIoTest, OpensOnlyRegularFiles) {
    writeFile("plain", "x");
    fs::create_directory("folder");
    // The mode would let the owner open the pipe, so the EACCES expected below stands for the kind
    // of file and not for its permissions. The folder's EISDIR is what the system itself answers
    // to an open for writing.
    ASSERT_EQ(::mkfifo("pipe", 0666), 0);
    struct Case {
        const char* name;
        // 0 means that the open must succeed.
        int errnoValue;
    };
    for (const Case& c : {Case{"plain", 0}, Case{"folder", EISDIR}, Case{"pipe", EACCES},
                          Case{"missing", ENOENT}}) {
        auto file = fileio::openRegularFile(dir(), c.name, O_RDWR);
        if (c.errnoValue == 0) {
            EXPECT_TRUE(file) << c.name;
        } else {
            ASSERT_FALSE(file) << c.name;
            EXPECT_EQ(file.error().step, Step::Open);
            EXPECT_EQ(file.error().errnoValue, c.errnoValue) << c.name;
            EXPECT_EQ(file.error().fileName, c.name);
        }
    }
}

TEST(FileName, OnlyNamesThatStayInTheDirectoryArePlain) {
    // A leading dot, a space, bytes outside ASCII and even three dots are ordinary parts of a
    // name; just "." and ".." have a meaning of their own to the system.
    for (const std::string_view name : {"Anna", ".sanat.tmp", "a b", "\xC3\x84iti", "..."}) {
        EXPECT_TRUE(fileio::isPlainFileName(name)) << name;
    }
    // The last name is given with its length of 3, because a view built from the bare literal
    // would end at the NUL and be the plain name "a".
    for (const std::string_view name :
         {std::string_view(""), std::string_view("."), std::string_view(".."),
          std::string_view("a/b"), std::string_view("/etc"), std::string_view("a\0b", 3)}) {
        EXPECT_FALSE(fileio::isPlainFileName(name)) << name;
    }
}

TEST(ErrorNumbers, ErrnoValuesMapOntoRuntimeErrorNumbers) {
    // These numbers come from errno alone. The failed step can change them: EIO is 5 here, but 100
    // in the next test when it comes from a read.
    const std::pair<int, int> cases[] = {
        {ENOENT, 2},   {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},  {EMFILE, 4},  {ENFILE, 4},
        {EACCES, 5},   {EPERM, 5},   {EROFS, 5},        {EISDIR, 5}, {ETXTBSY, 5}, {EEXIST, 5},
        {ENOSPC, 101}, {EFBIG, 101}, {EDQUOT, 101},     {EIO, 5},    {0, 5},
    };
    for (const auto& [errnoValue, number] : cases) {
        EXPECT_EQ(fileio::errorNumberFromErrno(errnoValue), number) << errnoValue;
    }
}

TEST_F(FileIoTest, ErrorsCarryTheirNumberAndAreWordedForAParent) {
    // Plain data, so that g++ 12 at -O3 sees no false use of an uninitialised string.
    struct Case {
        Step step;
        int errnoValue;
        const char* name;
        int number;
        const char* what;  // the verb and the name, as the line gives them
        const char* reason;
    };
    // Step and errno choose the number together. A read gives 100 for EIO as well as for 0, where
    // 0 means that the system reported no error but bytes were missing. Rename and Close are both
    // worded as "save", and Link as "create", since those are the operations a user would know. In
    // the last row the newline is escaped, so that the message stays on one line, while the UTF-8
    // bytes pass unchanged.
    const Case cases[] = {
        {Step::Create, EACCES, "Anna", 5, "create 'Anna'", "Permission denied"},
        {Step::Open, ENOENT, "sanat", 2, "open 'sanat'", "No such file or directory"},
        {Step::Read, 0, "Anna", 100, "read 'Anna'", "the file ends too soon"},
        {Step::Read, EIO, "Anna", 100, "read 'Anna'", "Input/output error"},
        {Step::Write, ENOSPC, "sanat", 101, "write 'sanat'", "No space left on device"},
        {Step::Write, 0, "sanat", 101, "write 'sanat'", "not all of it could be written"},
        {Step::Rename, EISDIR, "sanat", 5, "save 'sanat'", "Is a directory"},
        {Step::Close, EDQUOT, "sanat", 101, "save 'sanat'", "Disk quota exceeded"},
        {Step::Lock, ENOLCK, "sanat", 5, "lock 'sanat'", "No locks available"},
        {Step::Link, EEXIST, "Anna", 5, "create 'Anna'", "File exists"},
        {Step::Open, ENAMETOOLONG, "x", 3, "open 'x'", "File name too long"},
        {Step::Open, EMFILE, "x", 4, "open 'x'", "Too many open files"},
        {Step::Create, EACCES, "\xC3\x84iti\n", 5, "create '\xC3\x84iti\\x0A'",
         "Permission denied"},
    };
    // Asked from the system and not taken from directory_, which may spell the path differently
    // when the temporary folder is reached through a symbolic link.
    const std::string here = fs::current_path().string();
    for (const Case& c : cases) {
        const fileio::Error error{c.step, c.errnoValue, c.name};
        std::string expected = "cannot ";
        expected += c.what;
        expected += " in ";
        expected += here;
        expected += ": ";
        expected += c.reason;
        EXPECT_EQ(error.errorNumber(), c.number) << expected;
        EXPECT_EQ(error.describe(), expected);
    }
}

TEST_F(FileIoTest, LockWaitsThroughTheCallerAndCanBeAbandoned) {
    writeFile("record", "x");
    // An flock lock belongs to the open file, not to the process, so two separate opens in this
    // one process compete just as two programs would. Read-only access is enough for an exclusive
    // lock.
    auto holder = fileio::openRegularFile(dir(), "record", O_RDONLY);
    auto waiter = fileio::openRegularFile(dir(), "record", O_RDONLY);
    ASSERT_TRUE(holder && waiter);
    ASSERT_EQ(::flock(holder->get(), LOCK_EX), 0);

    struct Abandoned {};
    int waits = 0;
    // The callback runs each time the lock is found taken, and an exception from it must come out
    // through lockExclusive. Here the first two calls return and the wait goes on; the third
    // throws and ends it.
    EXPECT_THROW((void)fileio::lockExclusive(waiter->get(), "record",
                                             [&] {
                                                 if (++waits == 3) throw Abandoned{};
                                             }),
                 Abandoned);
    EXPECT_EQ(waits, 3);

    // Freed while the waiter waits: the next attempt takes it.
    waits = 0;
    EXPECT_TRUE(fileio::lockExclusive(waiter->get(), "record", [&] {
        ++waits;
        // Closing the only descriptor of that open file releases its lock, so the callback isn't
        // called a second time.
        holder->close();
    }));
    EXPECT_EQ(waits, 1);
    auto third = fileio::openRegularFile(dir(), "record", O_RDONLY);
    ASSERT_TRUE(third);
    // LOCK_NB makes the attempt fail at once; without it the test would hang on a lock held by its
    // own process.
    EXPECT_NE(::flock(third->get(), LOCK_EX | LOCK_NB), 0) << "the waiter holds it now";
}

// Signals the wait's timer shares a number with, as the programs' own handlers take them.
std::atomic<int> foreignSignals{0};
// Atomic because the handlers may run on either thread of the test, at any point, while the wait
// callbacks read the count.
std::atomic<int> breaks{0};
void countForeign(int, siginfo_t*, void*) { ++foreignSignals; }
void countBreak(int) { ++breaks; }

TEST_F(FileIoTest, AWaitBlocksUntilTheLockIsFreeAndLeavesOtherSignalsTheirHandlers) {
    writeFile("record", "x");
    auto holder = fileio::openRegularFile(dir(), "record", O_RDONLY);
    ASSERT_TRUE(holder);
    ASSERT_EQ(::flock(holder->get(), LOCK_EX), 0);

    // The number that the wait's own timer uses as well, so the handler set here has to share it
    // with the timer.
    const int timerSignal = SIGRTMIN + 5;
    struct sigaction foreign {};
    foreign.sa_sigaction = countForeign;
    foreign.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&foreign.sa_mask);
    struct sigaction savedTimerSignal {};
    ASSERT_EQ(::sigaction(timerSignal, &foreign, &savedTimerSignal), 0);
    // A Ctrl-C handler that restarts what it interrupts, as the terminal's does.
    struct sigaction interrupt {};
    interrupt.sa_handler = countBreak;
    // SA_RESTART makes a blocked system call resume after the handler, so the Ctrl-C alone doesn't
    // bring a waiter back. It can leave only because the wait calls its callback again by itself.
    interrupt.sa_flags = SA_RESTART;
    sigemptyset(&interrupt.sa_mask);
    struct sigaction savedInterrupt {};
    ASSERT_EQ(::sigaction(SIGINT, &interrupt, &savedInterrupt), 0);

    // Two waiters at once on threads of their own; each ends its wait when the Ctrl-C has
    // been seen. The other thread frees the lock when both have looked up.
    struct Abandoned {};
    // Counts the callback calls of all waiters together; a value above 0 shows that some thread is
    // inside its wait.
    std::atomic<int> looks{0};
    // Throws once a break has been counted, so breaks must be back at 0 before a wait that is
    // meant to get the lock.
    const auto wait = [&](int descriptor) {
        return fileio::lockExclusive(descriptor, "record", [&] {
            ++looks;
            if (breaks.load() > 0) throw Abandoned{};
        });
    };
    {
        auto first = fileio::openRegularFile(dir(), "record", O_RDONLY);
        ASSERT_TRUE(first);
        std::thread other([&] {
            EXPECT_THROW((void)wait(first->get()), Abandoned);
        });
        while (looks.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(::getpid(), SIGINT);
        // This wait begins after the Ctrl-C was sent, while the other thread was already waiting
        // when it came; both have to notice it. The holder keeps the lock throughout, so neither
        // can end by taking it.
        EXPECT_THROW((void)wait(first->get()), Abandoned);
        other.join();
    }
    breaks = 0;
    const sigval value{};
    // Sent while nobody waits, so it goes straight to countForeign and makes the count 1.
    ASSERT_EQ(::sigqueue(::getpid(), timerSignal, value), 0);
    auto second = fileio::openRegularFile(dir(), "record", O_RDONLY);
    ASSERT_TRUE(second);
    looks = 0;
    // Two looks prove that the main thread is well inside its wait. The signal goes out before the
    // lock is freed, so that it arrives during the wait and not after it.
    std::thread freer([&] {
        while (looks.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(::sigqueue(::getpid(), timerSignal, value), 0);
        holder->close();
    });
    EXPECT_TRUE(wait(second->get()));
    freer.join();
    // A signal swallowed by the wait would leave 1, and timer ticks passed on to the foreign
    // handler would push the count above 2.
    EXPECT_EQ(foreignSignals.load(), 2) << "one outside the wait, one sent during it";

    // After the wait each handler is the one in place before it.
    struct sigaction now {};
    ::sigaction(timerSignal, nullptr, &now);
    EXPECT_EQ(now.sa_sigaction, &countForeign);
    ::sigaction(timerSignal, &savedTimerSignal, nullptr);
    ::sigaction(SIGINT, &savedInterrupt, nullptr);
}

TEST_F(FileIoTest, RenameSaveReplacesTheFileAndLeavesEveryOtherNameAlone) {
    writeFile("sanat", "old content");
    ::chmod("sanat", 0640);
    // Names an older program used for its temporary file, and the kind of thing a child's
    // record or a folder could be called: none of them may be touched.
    writeFile(".sanat.tmp", "a child's record");
    fs::create_directory(".sanat.tmp.d");
    const auto before = namesIn(".");

    // The rename puts a new file under the old name, so the old file's 0640 is handed over as the
    // mode for the new one.
    ASSERT_TRUE(fileio::replaceByRename(dir(), "sanat", bytesOf("new"), mode_t{0640}));
    EXPECT_EQ(readFile("sanat"), "new");
    EXPECT_EQ(fs::status("sanat").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readFile(".sanat.tmp"), "a child's record");
    EXPECT_EQ(namesIn("."), before) << "no temporary file is left behind";

    // No file has this name yet and no mode is given: the same call also creates.
    ASSERT_TRUE(fileio::replaceByRename(dir(), "fresh", bytesOf("first")));
    EXPECT_EQ(readFile("fresh"), "first");
}

TEST_F(FileIoTest, FailedRenameSaveKeepsTheTargetAndRemovesOnlyItsOwnFile) {
    // A file can't be renamed over a folder, so the save fails at its last step, when the
    // temporary file is already written and has to be cleaned up.
    fs::create_directory("sanat");
    writeFile("sanat/inside", "kept");
    const auto before = namesIn(".");

    const fileio::Status saved = fileio::replaceByRename(dir(), "sanat", bytesOf("new"));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().step, Step::Rename);
    EXPECT_EQ(saved.error().errorNumber(), 5);
    EXPECT_EQ(namesIn("."), before);
    EXPECT_EQ(readFile("sanat/inside"), "kept");
}

TEST_F(FileIoTest, CreateCompleteTakesOnlyAFreeName) {
    ASSERT_TRUE(fileio::createComplete(dir(), "Anna", bytesOf("record one")));
    EXPECT_EQ(readFile("Anna"), "record one");

    // The name is taken by a link, which fails with EEXIST if it exists, where a rename would
    // silently replace the first record. The listing below also shows that neither the successful
    // nor the failed call leaves a temporary name.
    const fileio::Status again = fileio::createComplete(dir(), "Anna", bytesOf("record two"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().step, Step::Link);
    EXPECT_EQ(again.error().errnoValue, EEXIST);
    EXPECT_EQ(readFile("Anna"), "record one");
    EXPECT_EQ(namesIn("."), std::set<std::string>{"Anna"});
}

TEST_F(FileIoTest, CreateCompleteKeepsTheUmask) {
    // 0666 without the bits of 027 is 0640. The old umask is put back before the first ASSERT,
    // which could leave the test early and pass the changed umask on to later tests.
    const mode_t previous = ::umask(027);
    const fileio::Status created = fileio::createComplete(dir(), "Anna", bytesOf("r"));
    ::umask(previous);
    ASSERT_TRUE(created);
    struct stat status{};
    ASSERT_EQ(::stat("Anna", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// In a folder that a group shares, what the programs make is the group's to write too,
// whatever the umask; what exists keeps its permissions, and a private folder keeps the umask.
TEST_F(FileIoTest, NewFilesInAGroupSharedFolderAreTheGroupsToWrite) {
    // Keeps the permission bits together with setuid, setgid and sticky, and drops the file type.
    // It uses EXPECT because ASSERT can't be used in a function that returns a value.
    const auto modeOf = [](const char* name) {
        struct stat status {};
        EXPECT_EQ(::stat(name, &status), 0) << name;
        return status.st_mode & 07777;
    };
    ASSERT_EQ(::chmod(".", 02775), 0);
    // The system drops the setgid bit without an error when the caller doesn't belong to the
    // folder's group, so the result of chmod alone doesn't show whether the bit was set.
    if ((modeOf(".") & S_ISGID) == 0) GTEST_SKIP() << "the folder's group is not one of ours";
    EXPECT_TRUE(fileio::isGroupShared(dir()));
    EXPECT_TRUE(fileio::isGroupShared(AT_FDCWD));
    // Under this umask a new file would normally be 0644; the 0664 expected below can come only
    // from the shared folder.
    const mode_t previous = ::umask(022);
    EXPECT_TRUE(fileio::createComplete(dir(), "Anna", bytesOf("r")));
    EXPECT_TRUE(fileio::createEmptyFile(AT_FDCWD, "tulokset.csv", O_RDWR));
    EXPECT_TRUE(fileio::replaceByRename(dir(), "sanat", bytesOf("w")));
    writeFile("Bertta", "r");
    ASSERT_EQ(::chmod("Bertta", 0640), 0);
    // A mode that the caller gives wins over the folder's rule, so this file stays 0640.
    EXPECT_TRUE(fileio::replaceByRename(dir(), "Bertta", bytesOf("s"), 0640));
    // Without the setgid bit, or without the group's write, the folder is no class folder.
    for (const mode_t folder : {0775, 02755}) {
        ASSERT_EQ(::chmod(".", folder), 0);
        EXPECT_FALSE(fileio::isGroupShared(dir())) << folder;
    }
    // The loop leaves the folder at 02755, which isn't shared, so the umask counts again: 0666
    // without 022 is 0644.
    EXPECT_TRUE(fileio::createComplete(dir(), "Cecilia", bytesOf("r")));
    ::umask(previous);
    EXPECT_EQ(modeOf("Anna"), 0664u);
    EXPECT_EQ(modeOf("tulokset.csv"), 0664u);
    EXPECT_EQ(modeOf("sanat"), 0664u);
    EXPECT_EQ(modeOf("Bertta"), 0640u);
    EXPECT_EQ(modeOf("Cecilia"), 0644u);
}

// Runs `body` in a child process, so that a limit it sets stays there; its exit code.
template <typename Body>
int inChild(Body body) {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of streams copied from the parent. A failed
    // EXPECT in the child would not reach the parent's results either, so the bodies return a
    // different code for each check, and 0 when all hold.
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    // A death by signal gives 128 plus its number, which can't be mistaken for the codes from 90
    // up that the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(FileIoTest, SavesInAFolderThatMayNotBeWrittenFailWithoutTrace) {
    writeFile("sanat", "old");
    ::chmod("sanat", 0666);
    ::chmod(".", 0555);
    // Root may write any folder: the saves then run as nobody.
    const int code = inChild([&] {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 90;
        const fileio::Status renamed = fileio::replaceByRename(dir(), "sanat", bytesOf("new"));
        // The failure must come when the temporary file is created, before anything has been
        // written.
        if (renamed || renamed.error().step != Step::Create ||
            renamed.error().errnoValue != EACCES) {
            return 91;
        }
        const fileio::Status created = fileio::createComplete(dir(), "Anna", bytesOf("new"));
        if (created || created.error().errorNumber() != 5) return 92;
        // The file itself may still be written where it lies.
        auto file = fileio::openRegularFile(dir(), "sanat", O_RDWR);
        // Writing in place needs permission on the file alone, not on the folder. "NEW" is as long
        // as "old", so it covers the whole content.
        if (!file || !fileio::writeInPlace(file->get(), bytesOf("NEW"), 0, "sanat")) return 93;
        return 0;
    });
    ::chmod(".", 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile("sanat"), "NEW");
    EXPECT_EQ(namesIn("."), std::set<std::string>{"sanat"});
}

TEST_F(FileIoTest, AWriteOverTheFileSizeLimitWritesNothing) {
    writeFile("record", std::string(20, 'o'));
    // 3 bytes at offset 18 end at 21, over a limit of 20: nothing of them may land, and
    // the process must not be killed by SIGXFSZ.
    const int code = inChild([&] {
        // Soft and hard limit are both 20 bytes. An unprivileged process can't raise the hard
        // limit again, which is why this runs in a child.
        rlimit limit{20, 20};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
        auto file = fileio::openRegularFile(dir(), "record", O_RDWR);
        if (!file) return 91;
        // A bare write would store the 2 bytes that fit, at offsets 18 and 19, and report a short
        // count. The file must still hold its 20 old bytes afterwards.
        const fileio::Status written =
            fileio::writeInPlace(file->get(), bytesOf("new"), 18, "record");
        if (written) return 92;
        if (written.error().errnoValue != EFBIG || written.error().errorNumber() != 101) return 93;
        // The same limit on a rename save: an error, and no leftover.
        const fileio::Status renamed =
            fileio::replaceByRename(dir(), "big", bytesOf(std::string(30, 'x')));
        if (renamed || renamed.error().errorNumber() != 101) return 94;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile("record"), std::string(20, 'o'));
    EXPECT_EQ(namesIn("."), std::set<std::string>{"record"});
}

TEST_F(FileIoTest, InPlaceWriteKeepsTheFileItself) {
    writeFile("sanat", std::string(10, '.'));
    // Both names lead to one inode. A save by rename would give "sanat" a new one and leave the
    // old content under the second name.
    fs::create_hard_link("sanat", "second-name");
    struct stat before{};
    ASSERT_EQ(::stat("sanat", &before), 0);
    auto file = fileio::openRegularFile(dir(), "sanat", O_RDWR);
    ASSERT_TRUE(file);
    // From offset 8 the bytes replace the last two dots and add one more, so the file grows from
    // 10 to 11 bytes.
    ASSERT_TRUE(fileio::writeInPlace(file->get(), bytesOf("abc"), 8, "sanat"));
    struct stat after{};
    ASSERT_EQ(::stat("sanat", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readFile("second-name"), "........abc");
}

}  // namespace
