// The shell tools on `sanat`: what they print, what they report and the file they leave.
#include "wordguess/word_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"
#include "tests/wordguess/test_support.h"
#include "wordguess/vocabulary.h"

using namespace text::cp437::literals;

namespace wordguess {
namespace {

using testing::readFile;
using testing::sanatFile;
using testing::writeFile;

class WordTools : public testing::InTemporaryDirectory {
protected:
    int list() { return listWords(out, err); }
    int add(const std::string& text) {
        std::istringstream lines(text);
        return addWordList(lines, err);
    }
    int remove(std::vector<std::string> words) { return removeWords(words, out, err); }

    std::ostringstream out;
    std::ostringstream err;
};

std::string here() { return std::filesystem::current_path().string(); }

// Texts joined by appending: g++ 12 at -O3 sees a false overlap in "text" + string.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text += part;
    return text;
}

TEST_F(WordTools, ListPrintsTheWordsAsTheGameShowsThem) {
    writeFile("sanat", sanatFile({"PÖLLÖ"_cp, "åKE"_cp, "", "LOPPU"}));
    EXPECT_EQ(list(), 0);
    EXPECT_EQ(out.str(), "PÖLLÖ\nåKE\n\nLOPPU\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(WordTools, EveryToolRefusesAMissingOrDamagedFile) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        const std::string bad = sanatFile({"KISSA"}).substr(0, 100);
        if (damaged) writeFile("sanat", bad);
        const std::string reason =
            damaged ? joined({"wordguess: the word file 'sanat' in ", here(),
                              " is damaged; it was left as it is\n"})
                    : joined({"wordguess: there is no word file 'sanat' in ", here(), "\n"});
        out.str("");
        err.str("");
        EXPECT_EQ(list(), 1);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), reason);
        err.str("");
        EXPECT_EQ(remove({"kissa"}), 1);
        EXPECT_EQ(err.str(), reason);
        if (damaged) {
            err.str("");
            EXPECT_EQ(add("koira\n"), 1);
            EXPECT_EQ(err.str(), reason);
            EXPECT_EQ(readFile("sanat"), bad);
        } else {
            EXPECT_FALSE(std::filesystem::exists("sanat"));
        }
    }
}

TEST_F(WordTools, AddFollowsTheRulesOfWordEntryAndReportsEachLine) {
    writeFile("sanat", sanatFile({"KISSA", "LOPPU"}));
    const std::string list =
        "koira\n"
        "Kissa\n"                               // already there
        "pöllö\r\n"                             // a line end from another system
        "koira\n"                               // twice in the list
        "abcdefghijklmnopqrstuvwxyzåäöABCDE\n"  // 34 characters
        "huono \xFF rivi\n"                     // not UTF-8
        "hymy ☺\n"                              // a glyph of the control range
        "sarkain\there\n"
        "\n"     // a blank line, skipped
        "äiti";  // no line end at the end
    // Refused lines make the exit status 1.
    EXPECT_EQ(add(list), 1);
    EXPECT_EQ(err.str(),
              "wordguess: line 5: cut to 30 characters: ABCDEFGHIJKLMNOPQRSTUVWXYZåÄÖA\n"
              "wordguess: line 6: not valid UTF-8, skipped\n"
              "wordguess: line 7: '☺' (U+263A) cannot be stored in the word file, skipped\n"
              "wordguess: line 8: U+0009 cannot be stored in the word file, skipped\n"
              "wordguess: 4 words added, 2 already there, 3 lines refused, 1 blank line "
              "skipped\n");
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "LOPPU", "KOIRA", "PÖLLÖ"_cp,
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZåÄÖA"_cp, "ÄITI"_cp}));

    // Again: everything is there now, and nothing is written.
    err.str("");
    EXPECT_EQ(add("koira\nÄITI\n"), 0);
    EXPECT_EQ(err.str(), "wordguess: 0 words added, 2 already there\n");
}

TEST_F(WordTools, AddStartsAMissingFileAndNamesTheLinesThatFindNoRoom) {
    EXPECT_EQ(add("kissa\n"), 0);
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA"}));

    Vocabulary full = emptyVocabulary();
    for (int k = 1; k <= 199; ++k) appendWord(full, joined({"W", std::to_string(k)}));
    writeFile("sanat", std::string(toBytes(full).data(), VocabularyRecordSize));
    err.str("");
    // A word already there is told apart from one without room even after the room is gone.
    EXPECT_EQ(add("yksi\nW5\nkaksi\nkolme\nw199\n"), 1);
    EXPECT_EQ(err.str(),
              "wordguess: line 3: no room for KAKSI, the word file holds 200 words\n"
              "wordguess: line 4: no room for KOLME, the word file holds 200 words\n"
              "wordguess: 1 word added, 2 already there, 2 did not fit\n");
    Vocabulary saved = emptyVocabulary();
    ASSERT_TRUE(loadVocabulary(saved).done());
    EXPECT_EQ(saved.wordCount(), 200);
    EXPECT_EQ(saved.slots[200].word(), "YKSI");
}

TEST_F(WordTools, AddTakesAHugeLineInLittleMemory) {
    writeFile("sanat", sanatFile({}));
    EXPECT_EQ(add(std::string(50'000'000, 'a') + "\nb\n"), 0);
    EXPECT_EQ(err.str(), joined({"wordguess: line 1: cut to 30 characters: ", std::string(30, 'A'),
                                 "\nwordguess: 2 words added, 0 already there\n"}));
    EXPECT_EQ(readFile("sanat"), sanatFile({std::string(30, 'A'), "B"}));
}

TEST_F(WordTools, AddSkipsTheByteOrderMarkBlankLinesAndTheBlanksAroundWords) {
    const std::string list =
        "\xEF\xBB\xBF"  // the mark an editor writes for "UTF-8 with BOM"
        "  lumi \r\n"
        "\n"
        " \t \r\n"
        "\tkuu\t\n"
        "iso  lumi\n"                           // blanks inside a word stay
        "abcdefghijklmnopqrstuvwxyzåäö  xyz\n"  // cut to 30, and the cut's blank goes
        "\xEF\xBB\xBFkuu\n"                     // a mark after the start is a character
        "\n";                                  // the blank last line of many editors
    EXPECT_EQ(add(list), 1);
    EXPECT_EQ(err.str(),
              "wordguess: line 6: cut to 30 characters: ABCDEFGHIJKLMNOPQRSTUVWXYZåÄÖ\n"
              "wordguess: line 7: U+FEFF cannot be stored in the word file, skipped\n"
              "wordguess: 4 words added, 0 already there, 1 line refused, 3 blank lines "
              "skipped\n");
    // Slot 0, four words, 196 blank slots, the count: written out byte for byte.
    std::string expected(31, '\0');
    expected += "\x04LUMI" + std::string(26, ' ');
    expected += "\x03KUU" + std::string(27, ' ');
    expected += "\x09ISO  LUMI" + std::string(21, ' ');
    expected += "\x1D" "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x86\x8E\x99" + std::string(1, ' ');
    for (int slot = 5; slot <= 200; ++slot) expected += "\x1E" + std::string(30, ' ');
    expected += std::string("\x04\x00", 2);
    EXPECT_EQ(readFile("sanat"), expected);

    // The same words with blanks around them are the same words.
    err.str("");
    EXPECT_EQ(add("\xEF\xBB\xBF lumi\n kuu \n\n"), 0);
    EXPECT_EQ(err.str(), "wordguess: 0 words added, 2 already there, 1 blank line skipped\n");
    EXPECT_EQ(readFile("sanat"), expected);
}

TEST_F(WordTools, ASaveRemovesWhatKilledSavesOfTheListLeftAndNothingElse) {
    writeFile("sanat", sanatFile({"KISSA"}));
    const std::vector<std::string> leftovers = {".sanat.0123456789abcdef.tmp",
                                                ".sanat.fedcba9876543210.tmp"};
    // Names that only look alike, and other files' temporary files, one of them of a name
    // as long as the list's.
    const std::vector<std::string> others = {
        ".sanat.0123456789ABCDEF.tmp", ".sanat.0123456789abcde.tmp", ".sanat.tmp",
        ".sanat.0123456789abcdef.tmp.old", ".sanatx.0123456789abcdef.tmp",
        ".Anna.0123456789abcdef.tmp", ".Santa.0123456789abcdef.tmp",
        "sanat.0123456789abcdef.tmp"};
    for (const std::string& name : leftovers) writeFile(name, "old save");
    for (const std::string& name : others) writeFile(name, name);
    std::filesystem::create_directory(".sanat.00000000000000ff.tmp");

    EXPECT_EQ(add("koira\n"), 0);
    for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const std::string& name : others) EXPECT_EQ(readFile(name), name);
    EXPECT_TRUE(std::filesystem::is_directory(".sanat.00000000000000ff.tmp"));
    EXPECT_EQ(readFile("sanat"), sanatFile({"KISSA", "KOIRA"}));
}

TEST_F(WordTools, RemoveClosesTheGapAndReportsWordsThatAreNotThere) {
    // Bytes behind the words that stay keep what they were; freed slots become blank.
    std::string file = sanatFile({"KISSA", "PÖLLÖ"_cp, "KOIRA", "LOPPU"});
    file[31 * 3 + 1 + 5] = 'x';
    writeFile("sanat", file);
    EXPECT_EQ(remove({"pöllö", "hevonen", "Loppu", "☺"}), 1);
    EXPECT_EQ(out.str(), "removed pöllö\nremoved Loppu\n");
    EXPECT_EQ(err.str(),
              "wordguess: 'hevonen' is not in the word file\n"
              "wordguess: '☺' is not in the word file\n");
    std::string expected = sanatFile({"KISSA", "KOIRA"});
    expected[31 * 2 + 1 + 5] = 'x';
    EXPECT_EQ(readFile("sanat"), expected);

    out.str("");
    err.str("");
    EXPECT_EQ(remove({"kissa", "KOIRA"}), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(readFile("sanat"), sanatFile({}));
}

TEST_F(WordTools, RemoveWritesALinkedFileThroughTheLink) {
    std::filesystem::create_directory("yhteinen");
    writeFile("yhteinen/sanat", sanatFile({"KISSA", "KOIRA"}));
    std::filesystem::create_symlink("yhteinen/sanat", "sanat");
    EXPECT_EQ(remove({"kissa"}), 0);
    EXPECT_TRUE(std::filesystem::is_symlink("sanat"));
    EXPECT_EQ(readFile("yhteinen/sanat"), sanatFile({"KOIRA"}));
}

}  // namespace
}  // namespace wordguess
