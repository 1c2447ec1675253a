// Damaged, foreign and odd files where the programs expect a player record or `sanat`: each
// gets a clear outcome, nothing hangs, and nothing the program did not make is overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/faults/fault_support.h"
#include "tests/mathdrill/pty_child.h"

namespace faults {
namespace {

using harness::PtySession;

// Puts a broken or foreign file where a program looks for its data, runs the real program in a
// terminal session and checks both what it says and what is left on disk. Two parameterised suites
// share one pattern: prepare the directory, take a snapshot, play the session, compare with the
// snapshot. The separate tests below them cover files that are odd but usable, where a save has to
// change just the right bytes. The snapshot must come after the preparation and before the program
// starts.
constexpr std::string_view Refusal = "tällä nimellä ei voi pelata, keksi toinen nimi!";
constexpr std::string_view DamagedMessage = "sanatiedosto on rikki...en voi käyttää sitä!";
constexpr std::string_view NoFile = "ei löydy sanatiedostoa...en voi arpoa sanoja!";

// The same seed gives the same bytes on every run with one standard library, but the
// distribution's results may differ between libraries. A case that depends on a certain byte
// therefore sets it with withByte.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(byte(engine));
    return bytes;
}

// Works on its own copy, so the shared sound record and vocabulary stay whole for the other cases.
std::string withByte(std::string bytes, std::size_t offset, unsigned char value) {
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

// Ends a program with Ctrl+C, for which exit code 255 is expected. Standard output must be empty
// because the screen goes to the terminal.
void breakOff(PtySession& session) {
    session.type("\x03");
    EXPECT_EQ(session.waitExit(), 255) << session.standardError();
    EXPECT_EQ(session.standardOutput(), "");
}

// --- player records ----------------------------------------------------------------------

enum class RecordOutcome {
    ShortRead,  // the load finds fewer than 23 bytes: run-time error 100
    Refused,    // not a record file: the name is refused and asked for again
    Greeted,    // loaded: the greeting's first line ends with `greeting`
};

struct RecordCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its list.
    const char* name;
    const char* program;
    std::function<void(const Directory&)> prepare;  // makes "Anna" and whatever it needs
    RecordOutcome outcome;
    // Read only for Greeted; the other outcomes leave it empty.
    std::string greeting = "";
};

// GoogleTest finds this by its name and prints the case's name in messages in place of the raw
// bytes of the structure.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

const std::string SoundRecord = playerRecord(4, "Anna");
// The first bytes of a zip archive (and so of docx and odt files) holding kuvat.txt: read as a
// record, 19280 excellent results and a name of 3 bytes, 04 0A 00.
const std::string ZipStart(
    "PK\x03\x04\x0A\x00\x00\x00\x00\x00\x7B\x5A\x96\x59\x3A\x1B\x5C\x2E\x05\x00\x00\x00"
    "\x05\x00\x00\x00\x09\x00\x1C\x00kuvat.txtkuvat",
    44);
// The first bytes of a gzip file: a name of 8 bytes from 00 on.
const std::string GzipStart(
    "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\xCB\x48\xCD\xC9\xC9"
    "\x57\x28\xCF\x2F\xCA\x49\xE1\x02\x00",
    24);

std::vector<RecordCase> recordCases() {
    const auto file = [](std::string bytes) {
        // The bytes are captured by value because the function runs long after the call that made
        // it has returned.
        return [bytes](const Directory& directory) { directory.write("Anna", bytes); };
    };
    const auto fifo = [](const Directory& directory) {
        // Opening a fifo to read normally blocks until someone writes, and here nobody does. A
        // program that simply opened it would hang, and the wait for the refusal would fail.
        ASSERT_EQ(::mkfifo((directory / "Anna").c_str(), 0666), 0);
    };
    // As a name this would clear the screen, move the cursor to the top left corner and ring the
    // bell if it reached the terminal as it is.
    std::string escapes = playerRecord(7, "\x1b[2J\x1b[H\x07X");
    // A record has its count in bytes 0 and 1, the length of the name in byte 2 and up to 20 bytes
    // of name from byte 3, 23 in all. Length 21 is thus the first that cannot fit. In the greeted
    // case the name takes bytes 3 to 6, so the control byte at 9 lies behind it and does no harm;
    // 8E is Ä in code page 437.
    std::vector<RecordCase> cases = {
        {"Empty", "mathdrill", file(""), RecordOutcome::ShortRead},
        {"OneByteShort", "mathdrill", file(SoundRecord.substr(0, 22)), RecordOutcome::ShortRead},
        {"NameLengthZero", "mathdrill", file(withByte(SoundRecord, 2, 0)), RecordOutcome::Refused},
        {"NameLength21", "mathdrill", file(withByte(SoundRecord, 2, 21)), RecordOutcome::Refused},
        {"NameLength255", "mathdrill", file(withByte(SoundRecord, 2, 255)), RecordOutcome::Refused},
        {"RandomBytes", "mathdrill", file(withByte(randomBytes(23, 1), 2, 200)),
         RecordOutcome::Refused},
        // Only a name without control characters and a count of at least 0 make a record.
        {"RandomName", "mathdrill", file(withByte(randomBytes(23, 2), 2, 20)),
         RecordOutcome::Refused},
        {"EscapesInTheName", "mathdrill", file(escapes), RecordOutcome::Refused},
        {"DeleteInTheName", "mathdrill",
         file(playerRecord(3,
                           "An\x7F"
                           "a")),
         RecordOutcome::Refused},
        {"NegativeCount", "mathdrill", file(playerRecord(-1, "Anna")), RecordOutcome::Refused},
        {"LowestCount", "mathdrill", file(playerRecord(-32768, "Anna")), RecordOutcome::Refused},
        {"ZipArchive", "mathdrill", file(ZipStart), RecordOutcome::Refused},
        {"GzipFile", "mathdrill", file(GzipStart), RecordOutcome::Refused},
        {"FinnishDrillZipArchive", "mathdrill-fi", file(ZipStart), RecordOutcome::Refused},
        {"CodePageLettersAndControlBytesBehindTheName", "mathdrill",
         file(withByte(playerRecord(7, "\x8Eiti"), 9, 0x01)), RecordOutcome::Greeted,
         "\xC3\x84iti, sinulla on jo: 7 hienoa tulosta!"},
        {"ForeignTextFile", "mathdrill", file("Ostoslista: maitoa, leip\xE4\xE4, juustoa\n"),
         RecordOutcome::Refused},
        {"Fifo", "mathdrill", fifo, RecordOutcome::Refused},
        {"LinkToARecordElsewhere", "mathdrill",
         [](const Directory& directory) {
             std::filesystem::create_directory(directory / "muualla");
             directory.write("muualla/Anna", SoundRecord);
             // The target is relative to the directory that holds the link. The record it leads to
             // is sound, so only the link itself can be the reason for the refusal.
             std::filesystem::create_symlink("muualla/Anna", directory / "Anna");
         },
         RecordOutcome::Refused},
        {"FinnishDrillEmpty", "mathdrill-fi", file(""), RecordOutcome::ShortRead},
        {"FinnishDrillNameLengthZero", "mathdrill-fi", file(withByte(SoundRecord, 2, 0)),
         RecordOutcome::Refused},
        {"FinnishDrillFifo", "mathdrill-fi", fifo, RecordOutcome::Refused},
    };
    return cases;
}

// One test for each RecordCase; the fixture has no state, since the directory belongs to the test
// body.
class DamagedRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(DamagedRecord, HasAClearOutcomeAndIsLeftAsItWas) {
    const RecordCase& c = GetParam();
    Directory directory;
    c.prepare(directory);
    // Taken after prepare and before the program starts, so each later difference is the program's
    // doing.
    const Snapshot before = directory.snapshot();
    const bool finnishDrill = std::string_view(c.program) == "mathdrill-fi";

    PtySession drill(programPath(c.program), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    switch (c.outcome) {
        case RecordOutcome::ShortRead:
            expectRuntimeError(drill, 100);
            break;
        case RecordOutcome::Refused: {
            waitFor(drill, Refusal);
            // The first prompt is still on the screen in the Finnish drill, which makes two; in
            // mathdrill there is one. That one was there before the name was typed as well, so the
            // refusal has to be waited for first.
            waitUntil(
                drill,
                [&] { return countOnScreen(drill, "anna NIMESI") == (finnishDrill ? 2 : 1); },
                "the name prompt again");
            // Another name goes on as usual.
            drill.type("Bert\r");
            // The Finnish drill goes straight on to a problem, while mathdrill asks for the level
            // first.
            if (finnishDrill) {
                ASSERT_TRUE(drill_test::waitForProblem(drill));
            } else {
                waitFor(drill, "ja paina \"enter\"");
            }
            breakOff(drill);
            Snapshot after = directory.snapshot();
            // A new player's record is on disk even though the drill was broken off before a set
            // was finished. If Bert were missing, the brackets would add an empty entry and the
            // comparison would fail without a crash.
            EXPECT_EQ(after["Bert"].content, playerRecord(0, "Bert"));
            after.erase("Bert");
            EXPECT_EQ(after, before);
            // Leaves here because the comparison at the end would count Bert's new file as a
            // change.
            return;
        }
        case RecordOutcome::Greeted: {
            waitFor(drill, c.greeting);
            const int row = drill_test::rowWith(drill, c.greeting);
            // Every byte of the stored name takes one cell: nothing in it acts on the terminal.
            const auto nameLength = static_cast<unsigned char>(directory.read("Anna")[2]);
            // Columns count from 1, so the comma must stand right behind the name: "Äiti" has 4
            // stored bytes and the comma is in column 5. Cells are compared because Ä takes two
            // bytes in the row's UTF-8 text.
            EXPECT_EQ(drill.cell(nameLength + 1, row).text, ",") << drill.rowText(row);
            EXPECT_EQ(drill.rowText(1), "") << "the screen was not cleared by the name";
            breakOff(drill);
            break;
        }
    }
    // Reached after a short read and after a greeting: a record that was loaded but gained no
    // result must not be written differently either.
    EXPECT_EQ(directory.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRecord, ::testing::ValuesIn(recordCases()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DamagedRecordFile, ALongRecordKeepsItsTailAndItsBytesBehindTheName) {
    Directory directory;
    std::string record = playerRecord(2, "Anna");
    // "Anna" takes bytes 3 to 6, so bytes 7 to 22 are the unused rest of the name field. Random
    // values there show whether a save clears them.
    record.replace(7, 16, randomBytes(16, 3));
    const std::string tail = randomBytes(1000, 4);
    directory.write("Anna", record + tail);

    PtySession drill(programPath("mathdrill"), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("Anna\r");
    waitFor(drill, "Anna, sinulla on jo: 2 hienoa tulosta!");
    drill.type("1\r");
    // Five right answers make one excellent result, which raises the count from 2 to 3.
    for (int problem = 1; problem <= 5; ++problem) answer(drill);
    waitFor(drill, "yritätkö uudestaan? K/E ?");
    drill.type("e\r");
    EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();

    // Only the low byte of the count may differ. The random bytes behind the name and the 1000
    // bytes after the record must come back as they were.
    record[0] = 3;
    EXPECT_EQ(directory.read("Anna"), record + tail);
}

// The word game's file lies in the same directory as the records, so a child who types its name
// points the drill at it. The name must be refused and the words left alone.
TEST(DamagedRecordFile, TheVocabularyIsNoRecord) {
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    const Snapshot before = directory.snapshot();
    PtySession drill(programPath("mathdrill"), in(directory));
    waitFor(drill, "anna NIMESI");
    drill.type("sanat\r");
    waitFor(drill, Refusal);
    breakOff(drill);
    EXPECT_EQ(directory.snapshot(), before);
}

// --- the vocabulary ------------------------------------------------------------------------

enum class VocabularyOutcome {
    Damaged,  // refused with a message at the random pick and at word entry
    Missing,  // not a file: the pick finds none, word entry ends with run-time error 5
};

// Unlike RecordCase it names no program, because each of these cases runs wordguess.
struct VocabularyCase {
    const char* name;
    std::function<void(const Directory&)> prepare;
    VocabularyOutcome outcome;
};

void PrintTo(const VocabularyCase& c, std::ostream* out) { *out << c.name; }

const std::string SoundVocabulary = vocabularyFile({"KISSA", "LOPPU"});

std::vector<VocabularyCase> vocabularyCases() {
    const auto file = [](std::string bytes) {
        return [bytes](const Directory& directory) { directory.write("sanat", bytes); };
    };
    std::string longWord = SoundVocabulary;
    // Byte 31 is the length of the first word. A slot has room for 30 characters, so 31 is the
    // smallest length that is too long.
    longWord[31] = 31;
    // The count is in bytes 6231 and 6232, low byte first, and 200 is the most the list can hold.
    // 201 is one too many, and FF FF is -1 as a signed number. In the random file 99 as the high
    // byte puts the count out of range whatever the low byte is.
    return {
        {"Short", file(randomBytes(100, 5)), VocabularyOutcome::Damaged},
        {"OneByteShort", file(SoundVocabulary.substr(0, 6232)), VocabularyOutcome::Damaged},
        {"Count201", file(withByte(SoundVocabulary, 6231, 201)), VocabularyOutcome::Damaged},
        {"CountMinus1", file(withByte(withByte(SoundVocabulary, 6231, 0xFF), 6232, 0xFF)),
         VocabularyOutcome::Damaged},
        {"WordLength31", file(longWord), VocabularyOutcome::Damaged},
        {"RandomBytes", file(withByte(randomBytes(6233, 6), 6232, 0x99)),
         VocabularyOutcome::Damaged},
        {"Directory",
         [](const Directory& directory) {
             std::filesystem::create_directory(directory / "sanat");
             // The file inside shows in the snapshot whether the program changed anything below
             // the directory.
             directory.write("sanat/KISSA", "miau");
         },
         VocabularyOutcome::Missing},
        {"Fifo",
         [](const Directory& directory) {
             ASSERT_EQ(::mkfifo((directory / "sanat").c_str(), 0666), 0);
         },
         VocabularyOutcome::Missing},
    };
}

class DamagedVocabulary : public ::testing::TestWithParam<VocabularyCase> {};

// Goes through both uses of the file in one session, first the random pick and then word entry,
// since the outcomes differ: a damaged file gives a message each time, a missing one a message at
// the pick and a run-time error at word entry.
TEST_P(DamagedVocabulary, HasAClearOutcomeAndIsLeftAsItWas) {
    const VocabularyCase& c = GetParam();
    Directory directory;
    c.prepare(directory);
    const Snapshot before = directory.snapshot();
    const bool damaged = c.outcome == VocabularyOutcome::Damaged;

    PtySession game(programPath("wordguess"), in(directory));
    waitForMainMenu(game);
    typeAndCount(game, "P", "\"L\"= paluu alkuvalikkoon", 1);
    // The line about going back is already on the screen once, so its second showing tells that
    // the pick has been answered.
    typeAndCount(game, "A", "\"L\"= paluu alkuvalikkoon", 2);
    EXPECT_EQ(countOnScreen(game, damaged ? DamagedMessage : NoFile), 1) << game.screenText();
    game.type("L\r");
    waitForMainMenu(game);
    // The same key means two things: the L before returned to the main menu, and this one, typed
    // there, starts word entry. The wait between them keeps both from being read in the same
    // place.
    game.type("L\r");
    if (damaged) {
        waitFor(game, DamagedMessage);
        waitFor(game, "paina Enteriä");
        // The message stays until Enter is pressed; only then does the menu take the q.
        game.type("\r");
        waitForMainMenu(game);
        game.type("q\r");
        EXPECT_EQ(game.waitExit(), 0) << game.standardError();
        EXPECT_EQ(game.standardOutput(), "");
    } else {
        expectRuntimeError(game, 5);
    }
    EXPECT_EQ(directory.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedVocabulary, ::testing::ValuesIn(vocabularyCases()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Word entry with one word and the end word, then the farewell.
void addWordAndQuit(PtySession& game, const std::string& word) {
    // Each wait confirms that the program has reached the place where the next key belongs: the
    // menu, the first prompt, the prompt after the word, and the menu again.
    waitForMainMenu(game);
    typeAndCount(game, "L", "\"loppu\" lopettaa", 1);
    typeAndCount(game, word, "\"loppu\" lopettaa", 2);
    game.type("loppu\r");
    waitForMainMenu(game);
    game.type("q\r");
    EXPECT_EQ(game.waitExit(), 0) << game.standardError();
}

TEST(DamagedVocabularyFile, ALongFileLoadsFromItsRecordAndIsSavedAsOne) {
    Directory directory;
    directory.write("sanat", SoundVocabulary + randomBytes(100, 7));
    PtySession game(programPath("wordguess"), in(directory));
    addWordAndQuit(game, "hevonen");
    // The file is back to its 6233 bytes: the 100 extra bytes are gone, whereas a player's record
    // keeps its tail. The word typed in small letters is stored in capitals.
    EXPECT_EQ(directory.read("sanat"), vocabularyFile({"KISSA", "LOPPU", "HEVONEN"}));
}

TEST(DamagedVocabularyFile, ALinkedVocabularyIsSavedThroughTheLink) {
    // A vocabulary shared between folders: the link stays, and the shared file gets the word.
    Directory directory;
    std::filesystem::create_directory(directory / "muualla");
    directory.write("muualla/sanat", SoundVocabulary);
    // The link text is relative, so it leads to the file in the folder below wherever the scratch
    // directory lies.
    std::filesystem::create_symlink("muualla/sanat", directory / "sanat");
    PtySession game(programPath("wordguess"), in(directory));
    addWordAndQuit(game, "hevonen");
    EXPECT_EQ(directory.read("muualla/sanat"), vocabularyFile({"KISSA", "LOPPU", "HEVONEN"}));
    const Snapshot after = directory.snapshot();
    // Stops the test here if the entry is gone, because at() below would throw.
    ASSERT_EQ(after.count("sanat"), 1u) << after;
    // Saving by putting a new file in place of the name would turn the link into an ordinary file
    // and leave the shared list without the word.
    EXPECT_EQ(after.at("sanat").kind, Entry::Kind::Link);
    EXPECT_EQ(std::filesystem::read_symlink(directory / "sanat"), "muualla/sanat");
    // The three entries are the folder, the vocabulary in it and the link, so a temporary file
    // left by the save would make a fourth.
    EXPECT_EQ(after.size(), 3u) << "no other file is left: " << after;
}

}  // namespace
}  // namespace faults
