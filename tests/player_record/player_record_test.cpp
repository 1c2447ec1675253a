// The player record file: byte layouts, name checks, load, create, save and the balance.
#include "player_record/player_record.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "console/console.h"
#include "tests/drill/drill_test_support.h"
#include "text/cp437.h"

using namespace text::cp437::literals;

namespace {

using drill_test::Bytes;
using drill_test::readFile;
using drill_test::recordBytes;
using drill_test::writeFile;
using player_record::FileResult;
using player_record::NameCheck;
using player_record::PlayerFile;

// Nothing else holds the lock here.
const std::function<void()> noWait = [] {};

// GoogleTest builds a new fixture for each test, so each starts with its own scratch directory.
// The tests use relative file names such as "Anna" and rely on that directory being the current
// one.
class PlayerRecordTest : public ::testing::Test {
protected:
    drill_test::ScratchDirectory directory;
};

TEST_F(PlayerRecordTest, FirstRunAsAnnaWritesTheRecordByteForByte) {
    PlayerFile file;
    EXPECT_TRUE(player_record::createPlayerRecord(file, "Anna").done());
    // The record is 23 bytes: a 16-bit count with the low byte first, one byte for the name's
    // length, and 20 bytes for the name, filled up with zeros.
    const Bytes expected = {0x00, 0x00, 0x04, 'A', 'n', 'n', 'a', 0, 0, 0, 0, 0,
                            0,    0,    0,    0,   0,   0,   0,   0, 0, 0, 0};
    EXPECT_EQ(readFile("Anna"), expected);

    file.addExcellentResult();
    file.addExcellentResult();
    EXPECT_TRUE(player_record::savePlayerRecord(file, noWait).done());
    Bytes saved = expected;
    // Two results change just the low byte of the count; the length, the name and the filling stay
    // as they were created.
    saved[0] = 0x02;
    EXPECT_EQ(readFile("Anna"), saved);
}

TEST_F(PlayerRecordTest, TheFileIsNamedInUtf8AndTheRecordKeepsCodePage437) {
    PlayerFile file;
    EXPECT_TRUE(player_record::createPlayerRecord(file, "Äiti"_cp).done());
    // The length byte counts code page 437 bytes: Ä is the single byte 0x8E here, so the length is
    // 4, although the UTF-8 file name takes 5 bytes.
    const Bytes expected = {0x00, 0x00, 0x04, 0x8E, 'i', 't', 'i', 0, 0, 0, 0, 0,
                            0,    0,    0,    0,    0,   0,   0,   0, 0, 0, 0};
    EXPECT_EQ(readFile("\xC3\x84iti"), expected);
}

TEST_F(PlayerRecordTest, ALongNameNamesTheFileInFullAndStoresTwenty) {
    // The name has 29 characters, and the cut after 20 falls exactly behind "Josefiina".
    const std::string name = "Aleksandra Josefiina Virtanen";
    PlayerFile created;
    EXPECT_TRUE(player_record::createPlayerRecord(created, name).done());
    Bytes expected = {0x00, 0x00, 20};
    for (char c : name.substr(0, 20)) expected.push_back(static_cast<unsigned char>(c));
    EXPECT_EQ(readFile(name), expected);

    // The load goes by the full file name, so it has to accept a record whose stored name is only
    // the first 20 characters of it.
    PlayerFile loaded;
    ASSERT_TRUE(player_record::readPlayerRecord(loaded, name).done());
    EXPECT_EQ(loaded.record.playerName(), "Aleksandra Josefiina");
}

TEST_F(PlayerRecordTest, ALongerFileKeepsItsTailAndTheBytesBehindTheName) {
    Bytes original = recordBytes(7, "Anna");
    // "Anna" ends at byte 6 (3 bytes of header and 4 letters), so bytes 7 to 22 are unused by the
    // name. Marking them with 0xA7 to 0xB6 shows whether a save clears them.
    for (std::size_t i = 7; i < 23; ++i) original[i] = static_cast<unsigned char>(0xA0 + i);
    // Seven bytes behind the record make the file 30 bytes long. A save that wrote the file anew
    // from the record alone would lose them.
    for (const int tail : {0x74, 0x61, 0x69, 0x6C, 0xFF, 0x00, 0x7F}) {
        original.push_back(static_cast<unsigned char>(tail));
    }
    writeFile("Anna", original);

    PlayerFile file;
    ASSERT_TRUE(player_record::readPlayerRecord(file, "Anna").done());
    file.addExcellentResult();
    EXPECT_TRUE(player_record::savePlayerRecord(file, noWait).done());

    Bytes expected = original;
    expected[0] = 8;
    EXPECT_EQ(readFile("Anna"), expected);
}

TEST_F(PlayerRecordTest, TwoDrillsOfOneChildAddTheirResults) {
    writeFile("Anna", recordBytes(7, "Anna"));
    // Both drills load the count 7 before either saves. The second save therefore has to add its 1
    // to the 9 now in the file; writing its own 7+1 would store 8 and lose the first drill's two
    // results.
    PlayerFile first;
    PlayerFile second;
    ASSERT_TRUE(player_record::readPlayerRecord(first, "Anna").done());
    ASSERT_TRUE(player_record::readPlayerRecord(second, "Anna").done());
    first.addExcellentResult();
    first.addExcellentResult();
    second.addExcellentResult();
    EXPECT_TRUE(player_record::savePlayerRecord(first, noWait).done());
    EXPECT_TRUE(player_record::savePlayerRecord(second, noWait).done());
    EXPECT_EQ(readFile("Anna"), recordBytes(10, "Anna"));
}

TEST_F(PlayerRecordTest, ASaveStoresTheEarningsOnceAndKeepsTheRecordItWrote) {
    writeFile("Anna", recordBytes(7, "Anna"));
    PlayerFile file;
    ASSERT_TRUE(player_record::readPlayerRecord(file, "Anna").done());
    file.addExcellentResult();
    ASSERT_TRUE(player_record::savePlayerRecord(file, noWait).done());
    // The earned results move into the loaded record, so the total stays 8 while nothing is left
    // to add. Were earned kept, the second save below would store 9.
    EXPECT_EQ(file.earned, 0);
    EXPECT_EQ(file.excellentCount(), 8);
    // Saved again with nothing new, the file stays as it is.
    ASSERT_TRUE(player_record::savePlayerRecord(file, noWait).done());
    EXPECT_EQ(readFile("Anna"), recordBytes(8, "Anna"));
}

// One way for the file to change between load and save. The replace function runs in the round's
// own scratch directory after Anna's record was loaded, and what labels the round in a failure
// message.
struct Replacement {
    const char* what;
    std::function<void()> replace;  // puts something else where Anna's record was
};

// Each round loads Anna's record, earns a result, swaps the file and saves. The save must answer
// Replaced, leave the bytes it finds alone and keep the result as earned.
TEST_F(PlayerRecordTest, TheSaveWritesOnlyTheFileThatWasLoaded) {
    const Bytes vocabulary(6233, 0x20);
    // The size is that of a real record and the first byte would read as a count of 40, so only
    // the contents of the name field tell that this is none.
    Bytes foreign(23, 0);  // a name length of 0: not a record
    foreign[0] = 40;
    const std::vector<Replacement> replacements = {
        {"a copied vocabulary",
         [&] {
             writeFile("kopio", vocabulary);
             // The rename puts a different file under the old name, whereas the last two cases
             // write to the name itself.
             std::filesystem::rename("kopio", "Anna");
         }},
        {"another child's record",
         [] {
             writeFile("kopio", recordBytes(3, "Bert"));
             std::filesystem::rename("kopio", "Anna");
         }},
        {"a FIFO",
         [] {
             std::filesystem::remove("Anna");
             ASSERT_EQ(::mkfifo("Anna", 0600), 0);
         }},
        {"a link to a record",
         [] {
             // Bert's record is valid, so a save that followed the link would change another
             // child's file; the comparison of Bert below would show it.
             writeFile("Bert", recordBytes(3, "Bert"));
             std::filesystem::remove("Anna");
             std::filesystem::create_symlink("Bert", "Anna");
         }},
        {"the same file cut short", [] { writeFile("Anna", Bytes(5, 0xEE)); }},
        {"the same file with a foreign record", [&] { writeFile("Anna", foreign); }},
    };
    for (const Replacement& replacement : replacements) {
        SCOPED_TRACE(replacement.what);
        // A directory for each round keeps a FIFO, link or Bert's file from one round out of the
        // next.
        drill_test::ScratchDirectory scratch;
        writeFile("Anna", recordBytes(7, "Anna"));
        PlayerFile file;
        ASSERT_TRUE(player_record::readPlayerRecord(file, "Anna").done());
        file.addExcellentResult();
        replacement.replace();
        // A FIFO is not read here: it would wait for a writer.
        const bool regular =
            std::filesystem::is_regular_file(std::filesystem::symlink_status("Anna"));
        // symlink_status does not follow links, so the link round counts as not regular too and is
        // covered by the check on Bert instead.
        const auto before = regular ? readFile("Anna") : std::nullopt;
        const auto bert = readFile("Bert");

        EXPECT_EQ(player_record::savePlayerRecord(file, noWait).status,
                  FileResult::Status::Replaced);
        if (regular) {
            EXPECT_EQ(readFile("Anna"), before);
        }
        EXPECT_EQ(readFile("Bert"), bert);
        EXPECT_EQ(file.earned, 1) << "the result is not taken for stored";
    }
}

TEST_F(PlayerRecordTest, ACreateFindsTheNameTakenAndLeavesThatFileAlone) {
    // A valid record is already there, and the create must not reset its 7 to 0. The empty
    // fileName afterwards shows that the PlayerFile was not bound to the file it found.
    writeFile("Anna", recordBytes(7, "Anna"));
    PlayerFile file;
    EXPECT_EQ(player_record::createPlayerRecord(file, "Anna").status, FileResult::Status::Taken);
    EXPECT_EQ(readFile("Anna"), recordBytes(7, "Anna"));
    EXPECT_EQ(file.fileName, "");
}

TEST_F(PlayerRecordTest, TheCountStopsAtTheLargest16BitValue) {
    writeFile("Anna", recordBytes(32766, "Anna"));
    PlayerFile file;
    ASSERT_TRUE(player_record::readPlayerRecord(file, "Anna").done());
    // The first result brings 32766 to 32767 and the other two change nothing. Wrapping round
    // would give a negative count, which NameChecks expects to be refused as NotARecord.
    for (int i = 0; i < 3; ++i) file.addExcellentResult();
    EXPECT_EQ(file.excellentCount(), 32767);
    EXPECT_TRUE(player_record::savePlayerRecord(file, noWait).done());
    EXPECT_EQ(readFile("Anna"), recordBytes(32767, "Anna"));
}

TEST(Balance, WrittenWithTwoDecimalsInFourColumnsNeverCut) {
    // Each result is worth 0.20, so 61 gives 12.20. Four columns are a least width: "0.00" already
    // fills them, and longer amounts such as "-6553.60" are written in full.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0.00"},   {1, "0.20"},   {5, "1.00"},   {7, "1.40"},        {49, "9.80"},
        {50, "10.00"}, {61, "12.20"}, {-1, "-0.20"}, {32767, "6553.40"}, {-32768, "-6553.60"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(player_record::balanceText(static_cast<std::int16_t>(count)), text) << count;
    }
    // Whole pennies give what count ÷ 10 × 2 in floating point gives, for every count.
    for (int count = INT16_MIN; count <= INT16_MAX; ++count) {
        // The longest text, "-6553.60", takes 9 bytes with its end mark. The loop counts in an int
        // because a 16-bit counter could not pass INT16_MAX to end it.
        char expected[16];
        std::snprintf(expected, sizeof expected, "%4.2f", count / 10.0 * 2);
        ASSERT_EQ(player_record::balanceText(static_cast<std::int16_t>(count)), expected) << count;
    }
}

// Covers three kinds of refusal: the name's own form, names kept for the programs' files whether
// or not such a file exists, and what is found under the name. A name with no file yet, such as
// "Uusi", is usable.
TEST_F(PlayerRecordTest, NameChecks) {
    std::filesystem::create_directory("kansio");
    ASSERT_EQ(::mkfifo("putki", 0600), 0);
    writeFile("Anna", recordBytes(7, "Anna"));
    std::filesystem::create_symlink("Anna", "linkki");
    writeFile("sanat", Bytes(6233, 0));  // the word game's file: slot 0 is empty
    Bytes longName = recordBytes(1, "Anna");
    // 21 is one more than the 20 bytes the name field holds.
    longName[2] = 21;
    writeFile("pitka", longName);
    writeFile("lyhyt", Bytes(5, 4));
    writeFile("ohjaus", recordBytes(1,
                                    "An\x0A"
                                    "a"));  // a control character in the name
    writeFile("poisto", recordBytes(1, "Ann\x7F"));
    writeFile("miinus", recordBytes(-1, "Anna"));
    // With a name of 4 letters, bytes 7 and 22 are the first and last behind it. The same control
    // characters inside the name make "ohjaus" and "poisto" fail.
    Bytes behind = recordBytes(1, "Anna");  // behind the name's length anything goes
    behind[7] = 0x01;
    behind[22] = 0x7F;
    writeFile("perassa", behind);

    // One byte in code page 437 but two in UTF-8, so the length limit shows in the encoded file
    // name: 126 of them make 252 bytes and pass, 128 make 256 and do not.
    const char aUmlaut = "ä"_cp[0];
    const std::vector<std::pair<std::string, NameCheck>> cases = {
        {"", NameCheck::Empty},
        {"Uusi", NameCheck::Usable},
        {"Anna", NameCheck::Usable},
        {"...", NameCheck::Usable},
        {" Anna ", NameCheck::Usable},
        {"lyhyt", NameCheck::Usable},  // the load reports a file shorter than a record
        {".", NameCheck::NotPlainName},
        {"..", NameCheck::NotPlainName},
        {"../Anna", NameCheck::NotPlainName},
        {"/etc/passwd", NameCheck::NotPlainName},
        {"a\x01"
         "b",
         NameCheck::NotPlainName},
        {"a\x7F", NameCheck::NotPlainName},
        {std::string(126, aUmlaut), NameCheck::Usable},  // 252 bytes of UTF-8
        {std::string(128, aUmlaut), NameCheck::TooLong},
        {"kansio", NameCheck::NotRegularFile},
        {"putki", NameCheck::NotRegularFile},
        {"linkki", NameCheck::NotRegularFile},
        {"sanat", NameCheck::ProgramFile},
        {"SANAT", NameCheck::ProgramFile},
        {"Tulokset.csv", NameCheck::ProgramFile},
        {"tehtavat.CSV", NameCheck::ProgramFile},
        {"sanat2", NameCheck::Usable},
        {"pitka", NameCheck::NotARecord},
        {"ohjaus", NameCheck::NotARecord},
        {"poisto", NameCheck::NotARecord},
        {"miinus", NameCheck::NotARecord},
        {"perassa", NameCheck::Usable},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(player_record::checkPlayerName(name), expected) << text::cp437::toUtf8(name);
    }
}

// The one open a drill makes of a typed name: each outcome, what it binds and what it leaves.
TEST_F(PlayerRecordTest, OpeningATypedNameGivesOneOutcome) {
    using player_record::OpenStatus;
    std::filesystem::create_directory("kansio");
    ASSERT_EQ(::mkfifo("putki", 0600), 0);
    writeFile("Anna", recordBytes(7, "Anna"));
    std::filesystem::create_symlink("Anna", "linkki");
    writeFile("sanat", Bytes(6233, 0));
    Bytes longName = recordBytes(1, "Anna");
    longName[2] = 21;
    writeFile("pitka", longName);
    // One byte short of a record: the open gets as far as reading and then fails, where the
    // refused names have no error number.
    writeFile("lyhyt", Bytes(22, 1));
    const struct {
        std::string name;
        OpenStatus status;
        int errorNumber;
    } cases[] = {
        {"Anna", OpenStatus::Loaded, 0},      {"Uusi", OpenStatus::Created, 0},
        {"", OpenStatus::Refused, 0},         {"   ", OpenStatus::Refused, 0},
        {"../Anna", OpenStatus::Refused, 0},  {"kansio", OpenStatus::Refused, 0},
        {"putki", OpenStatus::Refused, 0},    {"linkki", OpenStatus::Refused, 0},
        {"sanat", OpenStatus::Refused, 0},    {"pitka", OpenStatus::NotARecord, 0},
        {"lyhyt", OpenStatus::Failed, text::ErrorShortRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.name + "'");
        PlayerFile file;
        const player_record::OpenResult opened = player_record::openPlayerRecord(file, c.name);
        EXPECT_EQ(opened.status, c.status);
        EXPECT_EQ(opened.errorNumber(), c.errorNumber);
        // Only Loaded and Created bind the PlayerFile to a name. After the other outcomes fileName
        // stays empty.
        const bool bound = c.status == OpenStatus::Loaded || c.status == OpenStatus::Created;
        EXPECT_EQ(file.fileName, bound ? c.name : "");
    }
    PlayerFile anna;
    ASSERT_EQ(player_record::openPlayerRecord(anna, "Anna").status, OpenStatus::Loaded);
    EXPECT_EQ(anna.excellentCount(), 7);
    // Created has already written the new record with a count of 0, before any save. The refused
    // blank name below must have left no file.
    EXPECT_EQ(readFile("Uusi"), recordBytes(0, "Uusi"));
    EXPECT_FALSE(drill_test::exists("   "));
    EXPECT_EQ(readFile("lyhyt"), Bytes(22, 1));
    EXPECT_EQ(readFile("sanat"), Bytes(6233, 0));
}

TEST_F(PlayerRecordTest, AFileShorterThanARecordFailsWithError100AndStaysAsItWas) {
    // The two ends of too short: no bytes at all, and 22 of the 23 a record needs.
    for (const Bytes& contents : {Bytes{}, Bytes(22, 0x01)}) {
        writeFile("Anna", contents);
        PlayerFile file;
        const FileResult result = player_record::readPlayerRecord(file, "Anna");
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.errorNumber(), 100);
        EXPECT_EQ(file.fileName, "") << "nothing is bound";
        EXPECT_EQ(readFile("Anna"), contents);
    }
}

TEST_F(PlayerRecordTest, ACreateThatCannotBeWrittenLeavesNoFileAndGivesError101) {
    // The file size limit and the ignored signal apply to a whole process, so a child takes them
    // on and the test process keeps its own settings.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A full disk, as far as this process can tell.
        std::signal(SIGXFSZ, SIG_IGN);
        // A record of 23 bytes cannot fit in 10, so the write fails part-way. Without ignoring
        // SIGXFSZ the signal would end the child before the create could report anything.
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PlayerFile file;
        // The child hands the error number over as its exit code, with 1 for a create that did not
        // fail. Leaving through _exit skips destructors and exit handlers, which belong to the
        // parent's run.
        const FileResult result = player_record::createPlayerRecord(file, "Anna");
        ::_exit(result.failed() ? result.errorNumber() : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal must stop
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 101);
    EXPECT_FALSE(drill_test::exists("Anna"));
}

TEST_F(PlayerRecordTest, ASaveWhoseFileIsGoneReportsTheFailedOpen) {
    PlayerFile file;
    EXPECT_TRUE(player_record::createPlayerRecord(file, "Anna").done());
    // The PlayerFile is still bound to "Anna", but the save has to open an existing file and finds
    // none.
    std::filesystem::remove("Anna");
    const FileResult result = player_record::savePlayerRecord(file, noWait);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.errorNumber(), text::ErrorFileNotFound);
    EXPECT_FALSE(drill_test::exists("Anna")) << "the save never creates a file";
}

TEST_F(PlayerRecordTest, CreateAndSaveRemoveWhatKilledCreatesLeftUnderTheFoldersLock) {
    const std::string leftover = ".Anna.0123456789abcdef.tmp";
    // Near misses of the pattern ".Anna.<16 hex digits>.tmp": something behind it, no digits, and
    // other names, among them one that merely begins with Anna. The clean-up must spare them all.
    const std::vector<std::string> others = {".Anna.0123456789abcdef.tmp.x", ".Anna.tmp",
                                             ".Annabel.0123456789abcdef.tmp",
                                             ".Anni.0123456789abcdef.tmp",
                                             ".sanat.0123456789abcdef.tmp"};
    for (const std::string& name : others) writeFile(name, {1, 2, 3});
    const Bytes leftoverBytes = recordBytes(0, "Anna");

    // Another save holds the folder's lock: its temporary file must stay until it lets go.
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // Makes the callback that create and save call while the lock is taken. It counts the call,
    // checks that the leftover is still there and then releases the lock, so the caller can go on.
    // One call per operation is expected.
    const auto waitWhileHeld = [&](int& waits) {
        return [&] {
            ++waits;
            EXPECT_TRUE(drill_test::exists(leftover)) << "removed while another save held the lock";
            ASSERT_EQ(::flock(folder, LOCK_UN), 0);
        };
    };

    writeFile(leftover, leftoverBytes);
    // An flock lock belongs to the open file description, so this one also blocks a separate open
    // of the folder within the same process. No second process is needed.
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    int createWaits = 0;
    PlayerFile file;
    EXPECT_TRUE(player_record::createPlayerRecord(file, "Anna", waitWhileHeld(createWaits)).done());
    EXPECT_EQ(createWaits, 1);
    EXPECT_FALSE(drill_test::exists(leftover));

    // The create has removed the leftover, so it is put back and the folder locked again to test
    // the save by itself.
    writeFile(leftover, leftoverBytes);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    int saveWaits = 0;
    file.addExcellentResult();
    EXPECT_TRUE(player_record::savePlayerRecord(file, waitWhileHeld(saveWaits)).done());
    EXPECT_EQ(saveWaits, 1);
    EXPECT_FALSE(drill_test::exists(leftover));
    ::close(folder);

    // The count of 1 shows that the save still stored its result after waiting and cleaning up.
    EXPECT_EQ(readFile("Anna"), recordBytes(1, "Anna"));
    for (const std::string& name : others) EXPECT_EQ(readFile(name), (Bytes{1, 2, 3})) << name;
}

// Three valid records are listed in name order, not in the order they were written. The other
// entries each break one condition: a program's file, too short, a negative count, a folder, a
// link and a FIFO.
TEST_F(PlayerRecordTest, TheListShowsTheRecordsOfTheFolderInAlignedColumns) {
    writeFile("Bert", recordBytes(50, "Bert"));
    writeFile("Anna", recordBytes(7, "Anna"));
    // The file name has 5 bytes but 4 characters. Its row lines up with Anna's only if the width
    // is counted in characters.
    writeFile("\xC3\x84iti", recordBytes(0, "\x8Eiti"));
    writeFile("sanat", Bytes(6233, 0x20));
    writeFile("lyhyt", Bytes(5, 4));
    writeFile("miinus", recordBytes(-1, "Anna"));
    std::filesystem::create_directory("kansio");
    std::filesystem::create_symlink("Anna", "linkki");
    ASSERT_EQ(::mkfifo("putki", 0600), 0);

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(player_record::listPlayerRecords(out, err), 0);
    EXPECT_EQ(out.str(),
              "Anna   7   1.40 mk\n"
              "Bert  50  10.00 mk\n"
              "\xC3\x84iti   0   0.00 mk\n");
    // Entries that are no records are passed over without a message, and the exit code stays 0.
    EXPECT_EQ(err.str(), "");
}

TEST_F(PlayerRecordTest, AFolderThatCannotBeReadIsSaidAndGivesExitCode1) {
    const std::string folder = std::filesystem::current_path().string();
    // Giving up root cannot be undone, so a child does it and the test process keeps its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Searchable but not readable, also for root once it has become nobody.
        ::chmod(".", 0311);
        // Root may read any folder whatever its mode, so the permission has to be tested as
        // another user. The group goes first, because after setuid the process may no longer
        // change it. Exit code 2 marks a failed switch.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::ostringstream out;
        std::ostringstream err;
        const int exitCode = player_record::listPlayerRecords(out, err);
        const bool said =
            err.str().ends_with(": cannot read '.' in " + folder + ": Permission denied\n");
        ::_exit(exitCode == 1 && out.str().empty() && said ? 0 : 1);
    }
    int status = 0;
    // The mode set by the child belongs to the folder and outlives the child. It is put back only
    // after the wait, when the listing is over.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(".", 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
