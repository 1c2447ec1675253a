// The vocabulary record's bytes, normalisation, and the file operations on `sanat`.
#include "wordguess/vocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "tests/wordguess/test_support.h"
#include "text/cp437.h"

using namespace text::cp437::literals;

namespace wordguess {
namespace {

using testing::blankSlot;
using testing::readFile;
using testing::sanatFile;
using testing::usedSlot;
using testing::writeFile;

// Fixture for the tests that touch `sanat`. Those that only work on the record in memory use plain
// TEST and need no directory.
class VocabularyFile : public testing::InTemporaryDirectory {};

// Fills a vocabulary in slot order from 1, with the words given as they are to be stored. The
// result of appendWord is not looked at, so the list must stay within 200 words.
Vocabulary vocabularyOf(std::initializer_list<std::string_view> words) {
    Vocabulary vocabulary = emptyVocabulary();
    for (const std::string_view word : words) appendWord(vocabulary, word);
    return vocabulary;
}

// Words live in slots 1 to wordCount. Slot 0 is not a word, so the loop starts at 1 and includes
// the count itself.
std::vector<std::string> wordsOf(const Vocabulary& vocabulary) {
    std::vector<std::string> words;
    for (int k = 1; k <= vocabulary.wordCount(); ++k) {
        words.emplace_back(vocabulary.slots[static_cast<std::size_t>(k)].word());
    }
    return words;
}

TEST(Normalisation, UpperCasesOnlyTheBasicLettersAndTheFinnishPair) {
    struct Case {
        std::string_view typed;
        std::string_view normalised;
    };
    // Only ä and ö are folded besides a to z. That is why åke becomes åKE, and why é and ü stay as
    // typed while the letters around them change.
    const Case cases[] = {
        {"pöllö ja äiti"_cp, "PÖLLÖ JA ÄITI"_cp},
        {"åke"_cp, "åKE"_cp},
        {"Åke"_cp, "ÅKE"_cp},
        {"café über"_cp, "CAFé üBER"_cp},
        {"9 + x = z!"_cp, "9 + X = Z!"_cp},
        {"ÄÖ"_cp, "ÄÖ"_cp},
        {""_cp, ""_cp},
    };
    for (const Case& c : cases) {
        std::string text(c.typed);
        normaliseText(text);
        EXPECT_EQ(text, c.normalised) << text::cp437::toUtf8(c.typed);
    }
    // Every byte outside a … z, ä and ö passes through unchanged.
    for (int byte = 0; byte < 256; ++byte) {
        const char character = static_cast<char>(byte);
        // 0x84 and 0x94 are ä and ö in code page 437, the two bytes beyond ASCII that are changed.
        if ((byte >= 'a' && byte <= 'z') || byte == 0x84 || byte == 0x94) continue;
        EXPECT_EQ(normaliseChar(character), character) << byte;
    }
}

TEST(VocabularyRecord, BlankSlotsNeverTouchesSlotZeroAndStopsAt200) {
    Vocabulary vocabulary{};
    // 201 is one past the last slot, so nothing may be written and the record stays all zero.
    blankSlots(vocabulary, 201);
    EXPECT_EQ(toBytes(vocabulary), toBytes(Vocabulary{}));

    blankSlots(vocabulary, 0);
    const auto bytes = toBytes(vocabulary);
    // Even when asked to start at 0, blanking leaves the 31 bytes of slot 0 as zeros. Saved files
    // carry that slot along, so touching it would change their bytes.
    EXPECT_EQ(std::string(bytes.data(), 31), std::string(31, '\0'));
    for (int k = 1; k <= 200; ++k) {
        EXPECT_EQ(std::string(bytes.data() + 31 * k, 31), blankSlot()) << k;
    }
    // Blanking fills slots only and leaves the count alone.
    EXPECT_EQ(vocabulary.wordCount(), 0);
}

TEST(VocabularyRecord, AWordInABlankSlotLeavesSpacesBehindIt) {
    Vocabulary vocabulary = emptyVocabulary();
    ASSERT_TRUE(appendWord(vocabulary, "KAKSITOISTA!"));
    const auto bytes = toBytes(vocabulary);
    // A slot is a length byte followed by 30 characters. Here that is 12, the 12 letters and 18
    // spaces, 31 bytes in all.
    std::string expected(1, '\x0c');
    expected += "KAKSITOISTA!";
    expected.append(18, ' ');
    EXPECT_EQ(std::string(bytes.data() + 31, 31), expected);
    // The count follows the 201 slots at 201 * 31 = 6231, low byte first. The explicit length 2
    // keeps the zero byte, at which the string would otherwise end.
    EXPECT_EQ(std::string(bytes.data() + 6231, 2), std::string("\x01\x00", 2));
}

TEST(VocabularyRecord, AppendCutsTo30CharactersAndRefusesThe201stWord) {
    Vocabulary vocabulary = emptyVocabulary();
    ASSERT_TRUE(appendWord(vocabulary, std::string(35, 'X')));
    // A word of 35 characters is cut to 30 and still counts as added, so a true result does not
    // mean that it was stored whole.
    EXPECT_EQ(vocabulary.slots[1].word(), std::string(30, 'X'));
    for (int k = 2; k <= 200; ++k) ASSERT_TRUE(appendWord(vocabulary, std::to_string(k)));
    const auto before = toBytes(vocabulary);
    EXPECT_FALSE(appendWord(vocabulary, "ONE TOO MANY"));
    // A refused word must leave the record untouched, count included.
    EXPECT_EQ(toBytes(vocabulary), before);
    EXPECT_EQ(vocabulary.wordCount(), 200);
}

TEST(VocabularyRecord, AnOversizedLengthByteNeverReadsPastItsSlot) {
    Vocabulary vocabulary = emptyVocabulary();
    vocabulary.slots[1].length = 255;
    // The length byte can claim up to 255, but a slot has only 30 characters, so word() must stop
    // at 30 and not run into the next slot.
    EXPECT_EQ(vocabulary.slots[1].word().size(), 30u);
    // The 30 spaces equal what word() returns, yet the slot does not count as holding them,
    // because its length byte is no valid word length.
    EXPECT_FALSE(vocabulary.slots[1].holds(std::string(30, ' ')));
}

TEST_F(VocabularyFile, ExistsOnlyForARegularFileThatOpensForReadingAndWriting) {
    EXPECT_FALSE(vocabularyExists());
    EXPECT_FALSE(std::filesystem::exists("sanat"));  // the test creates nothing

    writeFile("sanat", "");
    EXPECT_TRUE(vocabularyExists());  // size and content are not looked at
    std::filesystem::remove("sanat");

    std::filesystem::create_directory("sanat");
    // A directory has the right name but is no regular file, so it counts as missing.
    EXPECT_FALSE(vocabularyExists());
    std::filesystem::remove("sanat");

    // A FIFO would block an ordinary open until someone writes to it.
    ASSERT_EQ(::mkfifo("sanat", 0600), 0);
    EXPECT_FALSE(vocabularyExists());
}

TEST_F(VocabularyFile, AReadOnlyFileCountsAsMissing) {
    // File permissions do not hold root back, so the check below would fail for that user.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write to a read-only file";
    writeFile("sanat", sanatFile({"KISSA"}));
    ::chmod("sanat", 0444);
    // The program must be able to save what it loads, so a file open for reading only does not
    // count as present.
    EXPECT_FALSE(vocabularyExists());
}

TEST_F(VocabularyFile, SaveLoadSaveGivesTheSameBytesSlotZeroIncluded) {
    // Slot 0 and the bytes behind a word are carried along as they are.
    Vocabulary vocabulary = vocabularyOf({"KISSA", "HYVÄÄ YÖTÄ"_cp});
    const std::string_view slotZero = "slot zero: only carried along";
    std::copy(slotZero.begin(), slotZero.end(), vocabulary.slots[0].characters.begin());
    vocabulary.slots[0].length = 0x55;
    // Marks a byte behind the five letters of KISSA. It is not part of the word, so only a
    // byte-for-byte copy of the slot preserves it.
    vocabulary.slots[1].characters[20] = '#';
    // The second argument is the first slot whose word is this copy's own. With 1 all words are
    // new, and the save works although no file exists yet.
    ASSERT_TRUE(saveVocabulary(vocabulary, 1).done());
    const std::string saved = readFile("sanat");

    std::string expected(1, '\x55');
    expected += slotZero;
    expected.append(30 - slotZero.size(), '\0');
    std::string kissa = usedSlot("KISSA");
    // Index 21 of the slot is character 20, because the length byte comes first.
    kissa[21] = '#';
    expected += kissa + usedSlot("HYVÄÄ YÖTÄ"_cp);
    for (int k = 3; k <= 200; ++k) expected += blankSlot();
    expected += std::string("\x02\x00", 2);
    EXPECT_EQ(saved, expected);

    Vocabulary loaded = emptyVocabulary();
    ASSERT_TRUE(loadVocabulary(loaded).done());
    EXPECT_EQ(toBytes(loaded), toBytes(vocabulary));
    // A start one past the last word marks none as new, so this save has nothing to add and must
    // reproduce the file exactly.
    ASSERT_TRUE(saveVocabulary(loaded, loaded.wordCount() + 1).done());
    EXPECT_EQ(readFile("sanat"), saved);
}

TEST_F(VocabularyFile, FirstSaveWritesTheRecordAsTheProgramStartsIt) {
    Vocabulary vocabulary = vocabularyOf({"KISSA", "KOIRA", "LOPPU"});
    ASSERT_TRUE(createVocabularyFile().done());
    // Creating the file only reserves the name with zero bytes. The record itself arrives with the
    // first save.
    EXPECT_EQ(readFile("sanat"), "");
    ASSERT_TRUE(saveVocabulary(vocabulary, 1).done());

    // The record is spelled out by hand here, without the slot helpers, so a wrong layout shared
    // by the helpers and the program would still show.
    std::string expected(31, '\0');                  // offsets 0 … 30: slot 0
    expected += "\x05KISSA" + std::string(25, ' ');  // offset 31
    expected += "\x05KOIRA" + std::string(25, ' ');  // offset 62
    expected += "\x05LOPPU" + std::string(25, ' ');  // offset 93
    // A blank slot has length 30 and 30 spaces, not length 0, so an unused slot can be told only
    // by the count.
    for (int k = 4; k <= 200; ++k) expected += "\x1e" + std::string(30, ' ');
    expected += std::string("\x03\x00", 2);  // offset 6231: wordCount 3
    // 201 slots of 31 bytes and 2 bytes of count make 6231 + 2 = 6233.
    ASSERT_EQ(expected.size(), 6233u);
    EXPECT_EQ(readFile("sanat"), expected);
}

TEST_F(VocabularyFile, AnEmptyFileLoadsAsAnEmptyVocabulary) {
    writeFile("sanat", "");
    Vocabulary vocabulary = vocabularyOf({"FROM", "BEFORE"});
    ASSERT_TRUE(loadVocabulary(vocabulary).done());
    // The words held before the load must be gone: an empty file replaces them with nothing and
    // does not leave them standing.
    EXPECT_EQ(toBytes(vocabulary), toBytes(emptyVocabulary()));
}

TEST_F(VocabularyFile, ALongerFileLoadsItsFirstRecordAndIsSavedAsOneRecord) {
    writeFile("sanat", sanatFile({"KISSA"}) + "trailing bytes");
    Vocabulary vocabulary = emptyVocabulary();
    ASSERT_TRUE(loadVocabulary(vocabulary).done());
    EXPECT_EQ(wordsOf(vocabulary), std::vector<std::string>{"KISSA"});
    // There is one loaded word, so 2 again means that nothing is new. The save still rewrites the
    // file and thereby drops the trailing bytes.
    ASSERT_TRUE(saveVocabulary(vocabulary, 2).done());
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA"}));
}

TEST_F(VocabularyFile, ADamagedFileIsReportedAndNeitherLoadedNorOverwritten) {
    std::string randomBytes(6233, '\0');
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 generator(20240601);
    for (char& byte : randomBytes) byte = static_cast<char>(generator() & 0xFF);
    randomBytes[6232] = '\x7f';  // a count far outside 0 … 200, whatever the seed gave

    std::string countTooHigh = sanatFile({"KISSA"});
    // The low byte alone makes the count 201, the first value past the limit.
    countTooHigh[6231] = static_cast<char>(201);
    std::string countNegative = sanatFile({"KISSA"});
    // Two 0xff bytes read as -1 in a signed 16-bit count, so a check against the upper limit alone
    // would let this file through.
    countNegative[6231] = '\xff';
    countNegative[6232] = '\xff';
    std::string wordTooLong = sanatFile({"KISSA", "KOIRA"});
    // Offset 62 = 2 * 31 is the length byte of the second word, and 31 is one more than a slot can
    // hold.
    wordTooLong[62] = 31;

    struct Case {
        std::string_view name;
        std::string bytes;
    };
    // Any size between zero bytes and a full record is damage, even 6232. The empty file is the
    // one short file that loads.
    const Case cases[] = {
        {"shorter than a record", sanatFile({"KISSA"}).substr(0, 100)},
        {"one byte short", sanatFile({"KISSA"}).substr(0, 6232)},
        {"count 201", countTooHigh},
        {"count -1", countNegative},
        {"a word of 31 characters", wordTooLong},
        {"random bytes", randomBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("sanat", c.bytes);
        // The existence check does not look at the content, so damage shows only when the file is
        // loaded or saved.
        ASSERT_TRUE(vocabularyExists());

        Vocabulary vocabulary = vocabularyOf({"IN", "MEMORY"});
        const auto before = toBytes(vocabulary);
        EXPECT_TRUE(loadVocabulary(vocabulary).damaged());
        // A failed load must not leave a half-filled record: the words in memory stay byte for
        // byte as they were.
        EXPECT_EQ(toBytes(vocabulary), before);

        appendWord(vocabulary, "NEW");
        // Saving has to merge with the words in the file, and a damaged file cannot be merged, so
        // the save is refused and the file kept.
        EXPECT_TRUE(saveVocabulary(vocabulary, 3).damaged());
        EXPECT_EQ(readFile("sanat"), c.bytes);
        // The count is 3 for IN, MEMORY and NEW, so the refused save took nothing from memory.
        EXPECT_EQ(toBytes(vocabulary)[6231], 3);  // the in-memory words are kept
    }
}

TEST_F(VocabularyFile, AFullVocabularyOf200WordsLoads) {
    Vocabulary full = emptyVocabulary();
    for (int k = 1; k <= 200; ++k) appendWord(full, "WORD" + std::to_string(k));
    const auto bytes = toBytes(full);
    writeFile("sanat", std::string_view(bytes.data(), bytes.size()));
    Vocabulary vocabulary = emptyVocabulary();
    ASSERT_TRUE(loadVocabulary(vocabulary).done());
    // 200 is the highest valid count, the counterpart of the refused 201.
    EXPECT_EQ(vocabulary.wordCount(), 200);
    EXPECT_EQ(vocabulary.slots[200].word(), "WORD200");
}

TEST_F(VocabularyFile, TwoCopiesSavingTheirOwnWordsKeepAllOfThem) {
    writeFile("sanat", sanatFile({"KISSA", "LOPPU"}));
    // Both vocabularies start from the same two words, as two running copies of the program would,
    // and neither sees what the other adds.
    Vocabulary first = emptyVocabulary();
    Vocabulary second = emptyVocabulary();
    ASSERT_TRUE(loadVocabulary(first).done());
    ASSERT_TRUE(loadVocabulary(second).done());

    appendWord(first, "KOIRA");
    appendWord(first, "HEVONEN");
    appendWord(second, "HEVONEN");  // typed in both copies
    appendWord(second, "LEHMÄ"_cp);

    ASSERT_TRUE(saveVocabulary(first, 3).done());
    // The second save must start from the file as it is now, with KOIRA and HEVONEN already in it.
    // Of its own words from slot 3 on, HEVONEN is found there and skipped, and LEHMÄ goes behind
    // it.
    ASSERT_TRUE(saveVocabulary(second, 3).done());

    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "LOPPU", "KOIRA", "HEVONEN", "LEHMÄ"_cp}));
    // The merged list also replaces the one in memory, so the words of the other copy are known
    // here from now on.
    EXPECT_EQ(wordsOf(second), (std::vector<std::string>{"KISSA", "LOPPU", "KOIRA", "HEVONEN",
                                                         std::string("LEHMÄ"_cp)}));
    // A later save of the first copy adds nothing twice.
    ASSERT_TRUE(saveVocabulary(first, 3).done());
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "LOPPU", "KOIRA", "HEVONEN", "LEHMÄ"_cp}));
}

TEST_F(VocabularyFile, AMergeThatRunsOutOfRoomCountsTheWordsLeftOut) {
    Vocabulary almostFull = emptyVocabulary();
    // 198 words leave exactly two free slots for the three words that the two copies add.
    for (int k = 1; k <= 198; ++k) appendWord(almostFull, "WORD" + std::to_string(k));
    const auto bytes = toBytes(almostFull);
    writeFile("sanat", std::string_view(bytes.data(), bytes.size()));

    Vocabulary first = emptyVocabulary();
    Vocabulary second = emptyVocabulary();
    ASSERT_TRUE(loadVocabulary(first).done());
    ASSERT_TRUE(loadVocabulary(second).done());
    appendWord(first, "FIRST");
    appendWord(second, "SECOND");
    appendWord(second, "THIRD");

    EXPECT_EQ(saveVocabulary(first, 199).wordsLeftOut, 0);
    // The file now holds 199 words with FIRST in slot 199. SECOND takes slot 200 and no room is
    // left for THIRD.
    const SaveResult result = saveVocabulary(second, 199);
    // A word left out is no failure: the save counts as done, and only wordsLeftOut tells the
    // caller about the loss.
    ASSERT_TRUE(result.done());
    EXPECT_EQ(result.wordsLeftOut, 1);
    EXPECT_EQ(second.wordCount(), 200);
    // SECOND was in slot 199 before the save and is in slot 200 after it, so slot numbers must not
    // be remembered across a save.
    EXPECT_EQ(second.slots[199].word(), "FIRST");
    EXPECT_EQ(second.slots[200].word(), "SECOND");
}

TEST_F(VocabularyFile, SaveLeavesNoOtherFileAndKeepsThePermissions) {
    writeFile("sanat", sanatFile({"KISSA"}));
    // A mode unlike the usual default, so that a save which made a new file without copying the
    // permissions would be noticed.
    ASSERT_EQ(::chmod("sanat", 0640), 0);
    Vocabulary vocabulary = emptyVocabulary();
    ASSERT_TRUE(loadVocabulary(vocabulary).done());
    appendWord(vocabulary, "KOIRA");
    ASSERT_TRUE(saveVocabulary(vocabulary, 2).done());

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    // The listing must hold the word file alone, so a save may not leave a helper file behind.
    EXPECT_EQ(names, std::vector<std::string>{"sanat"});
    EXPECT_EQ(std::filesystem::status("sanat").permissions() & std::filesystem::perms::mask,
              std::filesystem::perms(0640));
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "KOIRA"}));
}

TEST_F(VocabularyFile, AFileNamedLikeATemporaryFileIsNeverTouched) {
    // The drills take any name for a child's record, this one too; and a folder of that
    // name must not make the save fail.
    writeFile(".sanat.tmp", "a child's record");
    std::filesystem::create_directory(".sanat.tmp.d");
    Vocabulary vocabulary = vocabularyOf({"KISSA"});
    ASSERT_TRUE(saveVocabulary(vocabulary, 1).done());
    // The first save creates the file and the second replaces an existing one. Neither way may use
    // the name .sanat.tmp.
    ASSERT_TRUE(saveVocabulary(vocabulary, 1).done());
    EXPECT_EQ(readFile(".sanat.tmp"), "a child's record");
    EXPECT_TRUE(std::filesystem::is_directory(".sanat.tmp.d"));
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA"}));
    std::filesystem::remove("sanat");

    std::filesystem::remove(".sanat.tmp");
    // The same name is now taken by a directory, and with `sanat` removed the save has to create
    // the file again.
    std::filesystem::create_directory(".sanat.tmp");
    EXPECT_TRUE(saveVocabulary(vocabulary, 1).done());
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA"}));
}

TEST_F(VocabularyFile, CreateNeverEmptiesWhatIsAlreadyThere) {
    ASSERT_TRUE(createVocabularyFile().done());
    EXPECT_EQ(readFile("sanat"), "");

    // A file that another copy saved in the meantime is kept.
    writeFile("sanat", sanatFile({"KISSA"}));
    // An existing file counts as success, not as an error, and its words stay.
    EXPECT_TRUE(createVocabularyFile().done());
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA"}));
    std::filesystem::remove("sanat");

    std::filesystem::create_directory("sanat");
    // Something that is no regular file is reported as access denied, and creating must not remove
    // it to make room.
    EXPECT_EQ(createVocabularyFile().errorNumber(), text::ErrorAccessDenied);
    std::filesystem::remove("sanat");

    ASSERT_EQ(::mkfifo("sanat", 0600), 0);
    // The call must also return at once here: a plain open of a FIFO could wait for the other end.
    EXPECT_EQ(createVocabularyFile().errorNumber(), text::ErrorAccessDenied);
    EXPECT_TRUE(std::filesystem::is_fifo("sanat"));
}

TEST_F(VocabularyFile, SaveFailsWithoutReplacingADirectoryOrFifo) {
    Vocabulary vocabulary = vocabularyOf({"KISSA"});

    std::filesystem::create_directory("sanat");
    // For the directory only the failure is checked, not its error number.
    EXPECT_TRUE(saveVocabulary(vocabulary, 1).failed());
    EXPECT_TRUE(std::filesystem::is_directory("sanat"));
    std::filesystem::remove("sanat");

    ASSERT_EQ(::mkfifo("sanat", 0600), 0);
    // Kept as a plain FileResult because only the outcome matters here, not the number of words
    // left out.
    const FileResult result = saveVocabulary(vocabulary, 1);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.errorNumber(), text::ErrorAccessDenied);
    EXPECT_TRUE(std::filesystem::is_fifo("sanat"));
    // A refused save must clean up as well, not just a successful one.
    EXPECT_FALSE(std::filesystem::exists(".sanat.tmp"));
}

TEST_F(VocabularyFile, LoadOfAMissingFileFailsAsNotFound) {
    Vocabulary vocabulary = emptyVocabulary();
    const FileResult result = loadVocabulary(vocabulary);
    EXPECT_TRUE(result.failed());
    // A missing file is a failure with its own error number, distinct from damage and from the
    // empty file, which loads without error.
    EXPECT_EQ(result.errorNumber(), text::ErrorFileNotFound);
}

}  // namespace
}  // namespace wordguess
