// The data tools as a parent runs them at the shell: the real programs without a terminal,
// their output, their exit code and the files' bytes afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/command_line/tool_run.h"

namespace {

using command_line_test::readBytes;
using command_line_test::runTool;
using command_line_test::ScratchFolder;
using command_line_test::ToolOptions;
using command_line_test::writeBytes;

// `sanat` holding these words (code page 437) in slots 1 on, the free slots blank.
std::string sanat(std::initializer_list<std::string_view> words) {
    // A filled file is 31 zero bytes, 200 slots of 31 bytes, the word count and a closing zero: 31
    // + 200 * 31 + 2 = 6233 bytes. The offsets used in the tests below rest on this layout.
    std::string file(31, '\0');
    for (std::string_view word : words) {
        // Byte 0 of a slot holds the word's length and the other 30 its text, padded with spaces.
        // A word must be at most 30 bytes long: replace() would make the slot longer for a 31-byte
        // word and shift all that follows.
        std::string slot(31, ' ');
        slot[0] = static_cast<char>(word.size());
        slot.replace(1, word.size(), word);
        file += slot;
    }
    // Free slots run from the one after the last word up to slot 200, so one word leaves 199 of
    // them. They carry the length 30 (0x1E) and 30 spaces, unlike an empty word in use, whose
    // length is 0.
    for (std::size_t slot = words.size() + 1; slot <= 200; ++slot)
        file += "\x1e" + std::string(30, ' ');
    // The count stands at offset 6231, straight after slot 200, with the zero after it as the last
    // byte.
    file += static_cast<char>(words.size());
    file += '\0';
    return file;
}

// A child's record: the count, then the name and zeros.
std::string record(int count, std::string_view name) {
    // The count takes two bytes, low byte first: 300 becomes 0x2C, 0x01. The name's length follows
    // as one byte.
    std::string bytes{static_cast<char>(count & 0xFF), static_cast<char>(count >> 8),
                      static_cast<char>(name.size())};
    bytes += name;
    // The whole record is 23 bytes, three before the name and 20 for it. A name longer than 20
    // bytes would be cut here while its length byte still told the full size.
    bytes.resize(23, '\0');
    return bytes;
}

// Each test gets its own fixture object and so its own folder member. The word file is set up by
// writing bytes and checked by reading them back, so the tests see what is on the disk and not
// just what the tool reports.
class WordToolsAtTheShell : public testing::Test {
protected:
    // The tool starts inside the test's folder and finds `sanat` by its bare name. The input
    // defaults to nothing, which suits the runs that do not read any.
    ToolOptions inFolder(std::string input = "") const {
        return {.input = std::move(input), .workingDirectory = folder.path(), .userId = {}};
    }
    std::string sanatNow() const { return readBytes(folder / "sanat"); }

    ScratchFolder folder;
};

TEST_F(WordToolsAtTheShell, ListShowsTheWordsAsTheGameDoesAndChangesNothing) {
    // 0x99 is Ö in code page 437, and the list must give it back as UTF-8. The empty third word is
    // in use and so prints as an empty line, unlike the 196 free slots after it, which print
    // nothing.
    const std::string words = sanat({"KISSA", "P\x99LL\x99", "", "LOPPU"});
    writeBytes(folder / "sanat", words);
    const auto run = runTool("wordguess", {"--list"}, inFolder());
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "KISSA\nPÖLLÖ\n\nLOPPU\n");
    EXPECT_EQ(run.standardError, "");
    // Comparing all the bytes also catches a rewrite that keeps the words but alters the padding
    // or the header.
    EXPECT_EQ(sanatNow(), words);

    // -C reaches the same file from elsewhere.
    const auto elsewhere = runTool("wordguess", {"-C", folder.path(), "--list"});
    // This run has no working directory set, so the word file can be found through -C alone.
    EXPECT_EQ(elsewhere.exitCode, 0);
    EXPECT_EQ(elsewhere.standardOutput, run.standardOutput);
}

TEST_F(WordToolsAtTheShell, ListReportsAMissingOrDamagedFileAndLeavesItAlone) {
    const auto missing = runTool("wordguess", {"--list"}, inFolder());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.standardOutput, "");
    // The exact message is left open; it has to name the file that was looked for.
    EXPECT_NE(missing.standardError.find("sanat"), std::string::npos) << missing.standardError;
    EXPECT_FALSE(std::filesystem::exists(folder / "sanat")) << "nothing is made";

    std::string tooMany = sanat({"KISSA"});
    // Offset 6231 is the count byte. 201 is one more than there are slots, while the file's size
    // stays right, so the size alone cannot show the damage.
    tooMany[6231] = static_cast<char>(201);
    // Two kinds of damage: a file cut off after 100 of its 6233 bytes, and one of full length with
    // an impossible count. The trace prints the size, which tells the two apart.
    for (const std::string& damaged : {sanat({"KISSA"}).substr(0, 100), tooMany}) {
        SCOPED_TRACE(damaged.size());
        writeBytes(folder / "sanat", damaged);
        const auto run = runTool("wordguess", {"--list"}, inFolder());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.standardError, "");
        EXPECT_EQ(sanatNow(), damaged);
    }

    // An empty file, left by a first word entry that was cut short, is an empty list.
    writeBytes(folder / "sanat", "");
    // The file exists but has no bytes at all. It must count as a list without words, although the
    // file cut to 100 bytes above is refused.
    const auto empty = runTool("wordguess", {"--list"}, inFolder());
    EXPECT_EQ(empty.exitCode, 0) << empty.standardError;
    EXPECT_EQ(empty.standardOutput, "");
}

TEST_F(WordToolsAtTheShell, AddTakesAFileOrStandardInputUnderTheRulesOfWordEntry) {
    writeBytes(folder / "sanat", sanat({"KISSA"}));
    // The escaped bytes are the UTF-8 of ä, so this is the same name as the one passed to --add
    // below. The three lines try a new word, one already stored in capitals, and one with letters
    // outside ASCII.
    writeBytes(folder / "el\xc3\xa4imet.txt", "koira\nKissa\np\xc3\xb6ll\xc3\xb6\n");
    const auto fromFile = runTool("wordguess", {"--add", "eläimet.txt"}, inFolder());
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.standardError;
    EXPECT_EQ(fromFile.standardOutput, "");
    // Kissa matches the stored KISSA and is not added twice. The new words go behind it in the
    // order of the input, in capitals and in code page 437.
    EXPECT_EQ(sanatNow(), sanat({"KISSA", "KOIRA", "P\x99LL\x99"}));

    // Standard input, a line too long and a line the code page cannot store.
    const std::string longLine(35, 'a');
    // Three lines, three outcomes: hevonen is added, the 35 letters are cut to 30 and added, and
    // the snowman line is refused.
    const auto fromInput = runTool("wordguess", {"-C", folder.path(), "--add", "-"},
                                   {.input = "hevonen\n" + longLine + "\nlumiukko \xe2\x98\x83\n",
                                    .workingDirectory = {},
                                    .userId = {}});
    // The refused line makes the status 1; the others are added all the same.
    EXPECT_EQ(fromInput.exitCode, 1) << fromInput.standardError;
    EXPECT_EQ(sanatNow(),
              sanat({"KISSA", "KOIRA", "P\x99LL\x99", "HEVONEN", std::string(30, 'A')}));
    EXPECT_NE(fromInput.standardError.find("line 2: cut to 30 characters"), std::string::npos)
        << fromInput.standardError;
    EXPECT_NE(fromInput.standardError.find("line 3: '\xe2\x98\x83' (U+2603) cannot be stored"),
              std::string::npos)
        << fromInput.standardError;
    // A cut word counts as added, so hevonen and the cut line make two.
    EXPECT_NE(fromInput.standardError.find("2 words added, 0 already there"), std::string::npos);
}

// Words typed at the keyboard are saved as each line ends: a stop before the end of input
// loses none that was typed before it.
TEST_F(WordToolsAtTheShell, AddFromTheKeyboardSavesEachWordAsItsLineEnds) {
    // One way of ending the program in mid-entry, with the status expected from it: 128 plus the
    // signal's number, which is 130 for Ctrl-C, 143 for SIGTERM and 129 for the hang-up.
    struct Stop {
        const char* what;
        std::function<void(harness::PtySession&)> stop;
        int exitCode;
    };
    // Ctrl-C is typed as a character into the terminal, SIGTERM is sent as a signal, and the
    // hang-up goes through the session's own call.
    const std::vector<Stop> stops = {
        {"Ctrl-C", [](harness::PtySession& add) { add.type("\x03"); }, 128 + SIGINT},
        {"SIGTERM", [](harness::PtySession& add) { add.signal(SIGTERM); }, 128 + SIGTERM},
        {"a hang-up", [](harness::PtySession& add) { add.hangUp(); }, 128 + SIGHUP},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.what);
        // Each way of stopping starts without a word file, so the first saved word also has to
        // create it. Removing a file that is not there is no error, which covers the first round.
        std::filesystem::remove(folder / "sanat");
        harness::Options options;
        options.workingDirectory = folder.path();
        options.args = {"--add", "-"};
        harness::PtySession add(test_support::programPath("wordguess"), options);
        add.type("kissa\r");
        // Waits for the file before typing on: this shows that the first word is saved while the
        // program still reads, not at its end.
        ASSERT_TRUE(add.waitUntil([&] { return sanatNow() == sanat({"KISSA"}); })) << sanatNow().size();
        // The second line is ended but lopp is not. Once KOIRA is in the file the stop may come,
        // and the unfinished lopp must not turn up as a word.
        add.type("koira\rlopp");
        ASSERT_TRUE(add.waitUntil([&] { return sanatNow() == sanat({"KISSA", "KOIRA"}); }));
        stop.stop(add);
        EXPECT_EQ(add.waitExit(), stop.exitCode);
        // Full equality shows both that the two finished words outlive the stop and that the file
        // is not left half written.
        EXPECT_EQ(sanatNow(), sanat({"KISSA", "KOIRA"}));
    }
}

TEST_F(WordToolsAtTheShell, AFileToAddThatCannotBeReadIsNamedAndNothingChanges) {
    const std::string words = sanat({"KISSA"});
    writeBytes(folder / "sanat", words);
    std::filesystem::create_directory(folder / "kansio");
    writeBytes(folder / "salainen.txt", "koira\n");
    std::filesystem::permissions(folder / "salainen.txt", std::filesystem::perms::owner_read);
    // Anyone may read and write the word file, so that in the run as another user the file to add
    // is what gets refused, and not the list.
    std::filesystem::permissions(folder / "sanat", std::filesystem::perms(0666));
    // The reason is the system's own text for the error, and the message is compared whole, down
    // to its line end.
    struct Case {
        std::string file;
        std::string reason;
        bool asOtherUser;
    };
    std::vector<Case> cases = {{"puuttuu.txt", "No such file or directory", false},
                               {"kansio", "Is a directory", false},
                               {"", "No such file or directory", false}};
    // Switching to another user takes root, and root itself could read the file in spite of its
    // mode. Without root this case is left out and the others still run.
    if (::geteuid() == 0) cases.push_back({"salainen.txt", "Permission denied", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ToolOptions options = inFolder();
        if (c.asOtherUser) options.userId = 65534;
        // The name is joined to the option with an equals sign, so it stays the option's value
        // whatever it holds.
        const auto run = runTool("wordguess", {"--add=" + c.file}, options);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardError, "wordguess: cannot read '" + c.file + "': " + c.reason + "\n");
        EXPECT_EQ(sanatNow(), words);
    }
}

TEST_F(WordToolsAtTheShell, RemoveClosesTheGapAndNamesAWordThatIsNotThere) {
    // The words to go are in slots 1, 3 and 4, so the two that stay have to move up from slots 2
    // and 5.
    writeBytes(folder / "sanat", sanat({"KISSA", "KOIRA", "-HIIRI", "P\x99LL\x99", "LOPPU"}));
    // The double dash ends the options; without it -hiiri would read as one. The words are given
    // in small letters and in UTF-8, yet must match the stored capitals in code page 437.
    const auto run =
        runTool("wordguess", {"--remove", "kissa", "--", "-hiiri", "pöllö"}, inFolder());
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    // The bytes must equal a freshly built list of two words, so the slots set free have to be
    // blanked like the ones never used, and the count lowered from 5 to 2.
    EXPECT_EQ(sanatNow(), sanat({"KOIRA", "LOPPU"}));

    // One absent and one present word in the same call: the status 1 reports the first, while the
    // second is removed and confirmed on standard output.
    const auto absent = runTool("wordguess", {"--remove", "hevonen", "koira"}, inFolder());
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(absent.standardError, "wordguess: 'hevonen' is not in the word file\n");
    EXPECT_EQ(absent.standardOutput, "removed koira\n");
    EXPECT_EQ(sanatNow(), sanat({"LOPPU"})) << "the word that is there goes all the same";
}

TEST_F(WordToolsAtTheShell, ListedWordsAddBackToTheSameList) {
    // The words cover what could get lost between the code page and UTF-8: 0x8E is Ä and 0x86 is å
    // in code page 437, and one word has spaces and a sign inside.
    const std::string words = sanat({"KISSA",
                                     "\x8e"
                                     "ITI",
                                     "\x86KE", "9 + 9", "LOPPU"});
    writeBytes(folder / "sanat", words);
    const auto listed = runTool("wordguess", {"--list"}, inFolder());
    ASSERT_EQ(listed.exitCode, 0);
    std::filesystem::remove(folder / "sanat");
    // Starts again from a valid file with the count 0 and 200 blank slots, so that every word
    // found afterwards came from the listing.
    writeBytes(folder / "sanat", sanat({}));
    // The listing's UTF-8 output goes back in unchanged as standard input, one word a line.
    const auto added = runTool("wordguess", {"--add", "-"}, inFolder(listed.standardOutput));
    EXPECT_EQ(added.exitCode, 0) << added.standardError;
    EXPECT_EQ(sanatNow(), words);
}

// The starter lists that come with the game, one everyday word a line in lower case: each
// adds whole to a folder that has no word list yet, every word as it stands, and leaves half
// of the 200 places free for the children's own words.
TEST_F(WordToolsAtTheShell, EachStarterListAddsWholeToAnEmptyFolder) {
    for (const char* list : {"sanat-fi.txt", "words-en.txt"}) {
        SCOPED_TRACE(list);
        std::filesystem::remove(folder / "sanat");
        const std::string path = std::string(LEARNING_WORDS_DIR) + "/" + list;
        const std::string text = readBytes(path);
        // The loop below relies on this. Without a final line end find() would return npos, end +
        // 1 would wrap to 0 and the loop would start over without end.
        ASSERT_TRUE(text.ends_with("\n"));
        std::size_t words = 0;
        std::string inCapitals;
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = text.find('\n', from);
            std::string word = text.substr(from, end - from);
            from = end + 1;
            ++words;
            // Counts letters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
            // passed over. pöllö has 7 bytes but 5 letters.
            const auto letters = std::count_if(word.begin(), word.end(), [](char byte) {
                return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
            });
            EXPECT_TRUE(letters >= 2 && letters <= 12) << word;
            // Capitals for ASCII letters. The bytes of ä, ö and å lie outside a to z and pass
            // through untouched until the next step.
            for (char& byte : word) {
                if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
            }
            // ä, ö and å: the second byte of their UTF-8 lies 0x20 above the capital's.
            for (std::size_t at = 0; (at = word.find('\xC3', at)) != std::string::npos; ++at) {
                // Reading one past a lead byte stays within the string's rules even at its end,
                // where operator[] gives the closing zero.
                const char second = word[at + 1];
                if (second == '\xA4' || second == '\xB6' || second == '\xA5') {
                    // For example ä is C3 A4 and becomes C3 84, which is Ä.
                    word[at + 1] = static_cast<char>(second - 0x20);
                }
            }
            inCapitals += word + "\n";
        }
        EXPECT_LE(words, 100u);
        const auto added = runTool("wordguess", {"--add", path}, inFolder());
        EXPECT_EQ(added.exitCode, 0);
        // The report has to be this one line, so no word was cut, refused or doubled: a word
        // standing twice in the list would raise the second number and lower the first.
        EXPECT_EQ(added.standardError,
                  "wordguess: " + std::to_string(words) + " words added, 0 already there\n");
        const auto listed = runTool("wordguess", {"--list"}, inFolder());
        EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
        // The listing must match in order as well as in spelling.
        EXPECT_EQ(listed.standardOutput, inCapitals);
    }
}

TEST_F(WordToolsAtTheShell, AddExitsWithOneWhenALineWasRefusedOrFoundNoRoom) {
    // One input added to a list that holds just KISSA, with the status and the closing summary
    // expected for it.
    struct Case {
        std::string what;
        std::string input;
        int exitCode;
        std::string summary;  // the last line of the report
    };
    std::string manyWords;
    // 200 different words, w1 to w200. With KISSA in slot 1 there is room for 199, so the last one
    // does not fit.
    for (int k = 1; k <= 200; ++k) manyWords.append("w").append(std::to_string(k)).append("\n");
    // The status turns to 1 for a refused line or a word without room. A word already there, blank
    // lines and a word cut from 31 to 30 characters leave it at 0. The blank case holds one empty
    // line and one with a space, and both count as blank.
    const std::vector<Case> cases = {
        {"added", "koira\n", 0, "1 word added, 0 already there"},
        {"already there", "kissa\n", 0, "0 words added, 1 already there"},
        {"blank", "\n \n", 0, "0 words added, 0 already there, 2 blank lines skipped"},
        {"cut", std::string(31, 'x') + "\n", 0, "1 word added, 0 already there"},
        {"not UTF-8", "koira\n\xFF\n", 1, "1 word added, 0 already there, 1 line refused"},
        {"a character the file lacks", "\xE2\x98\x83\n", 1,
         "0 words added, 0 already there, 1 line refused"},
        {"no room", manyWords, 1, "199 words added, 0 already there, 1 did not fit"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        writeBytes(folder / "sanat", sanat({"KISSA"}));
        const auto run = runTool("wordguess", {"--add", "-"}, inFolder(testCase.input));
        EXPECT_EQ(run.exitCode, testCase.exitCode) << run.standardError;
        // The comparison takes just the end, since lines about single words may come before the
        // summary.
        EXPECT_TRUE(run.standardError.ends_with("wordguess: " + testCase.summary + "\n"))
            << run.standardError;
    }
}

TEST_F(WordToolsAtTheShell, AListThatMayBeReadButNotWrittenIsListedAndNotChanged) {
    // Root is needed to switch users, and the file's mode would not hold root back anyway.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    const std::string words = sanat({"KISSA", "KOIRA"});
    writeBytes(folder / "sanat", words);
    std::filesystem::permissions(folder / "sanat", std::filesystem::perms(0644));
    // All three runs share these options, but the input matters to --add alone.
    const ToolOptions asNobody{.input = "hevonen\n", .workingDirectory = folder.path(),
                               .userId = 65534};
    // Listing must open the file for reading only; asking for write access would fail here.
    const auto listed = runTool("wordguess", {"--list"}, asNobody);
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    EXPECT_EQ(listed.standardOutput, "KISSA\nKOIRA\n");
    EXPECT_EQ(listed.standardError, "");

    // Removing and adding must fail alike, with the file, its folder and the system's reason in
    // the message.
    const std::string refused =
        "wordguess: cannot open 'sanat' in " + folder.path() + ": Permission denied\n";
    const auto removed = runTool("wordguess", {"--remove", "kissa"}, asNobody);
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_EQ(removed.standardOutput, "");
    EXPECT_EQ(removed.standardError, refused);
    const auto added = runTool("wordguess", {"--add", "-"}, asNobody);
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_EQ(added.standardError, refused);
    EXPECT_EQ(sanatNow(), words);
}

TEST(ToolOutput, AListThatCannotBeWrittenOutSaysWhy) {
    ScratchFolder folder;
    // More than fills a buffer, so that the first failed write comes before the end.
    std::vector<std::string> names;
    // All 200 slots are filled, W1 to W200. The file is put together by hand because sanat() takes
    // an initializer list, which cannot be built from a vector at run time.
    for (int k = 1; k <= 200; ++k) names.push_back(std::string("W").append(std::to_string(k)));
    std::string words(31, '\0');
    for (const std::string& name : names) {
        std::string slot(31, ' ');
        slot[0] = static_cast<char>(name.size());
        slot.replace(1, name.size(), name);
        words += slot;
    }
    // The count 200 (0xC8) and the closing zero. The length 2 is given because the string would
    // otherwise end at the zero.
    words += std::string("\xC8\x00", 2);
    writeBytes(folder / "sanat", words);
    for (int k = 1; k <= 300; ++k) {
        // 300 records give the drills a long listing too. From 256 on the count needs its high
        // byte.
        const std::string name = "Lapsi" + std::to_string(k);
        writeBytes(folder / name, record(k, name));
    }
    struct Case {
        std::string redirection;
        std::string reason;
    };
    // Writes to /dev/full fail as on a full disk, while >&- starts the program with standard
    // output closed.
    for (const Case& output : {Case{"> /dev/full", "No space left on device"},
                               Case{">&-", "Bad file descriptor"}}) {
        for (const std::string program : {"wordguess", "mathdrill", "mathdrill-fi"}) {
            SCOPED_TRACE(program + " " + output.redirection);
            const auto run = harness::runWithoutTerminal(
                "/bin/sh",
                {"-c", "exec \"$0\" -C \"$1\" --list " + output.redirection,
                 test_support::programPath(program), folder.path()},
                {.input = {}, .workingDirectory = {}, .environment = {}, .userId = {},
                 .groupId = {}, .timeout = std::chrono::seconds(20)});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.standardError, program + ": cannot write the output: " + output.reason + "\n");
        }
    }
}

TEST(Report, EitherDrillPrintsTheSetsOfBothFromTheLogWithoutATerminal) {
    ScratchFolder folder;
    writeBytes(folder / "tulokset.csv",
               "time,program,name,level,right\r\n"
               "2026-12-20T09:00:00+02:00,mathdrill,Anna,1,5\r\n"
               "2026-12-21T09:00:00+02:00,mathdrill-fi,Anna,,3\r\n"
               "2026-12-24T18:30:00+02:00,mathdrill,Anna,3,2\r\n"
               "2026-12-24T18:35:00+02:00,mathdrill,\"Bertta, B.\",4,4\r\n"
               "2026-12-24T18:40:00+02:00,mathdrill,Bertta,4\r\n");
    const auto drill = runTool("mathdrill", {"-C", folder.path(), "--report"});
    EXPECT_EQ(drill.exitCode, 0) << drill.standardError;
    // Anna's three sets of 5 questions give 5 + 3 + 2 = 10 of 15. The sets with 5 and 4 right
    // count as excellent, those with 3 and 2 do not. The set without a level goes to the
    // mathdrill-fi column, so the level columns and that one add up to the sets.
    EXPECT_EQ(drill.standardOutput,
              "name        sets  finished  right  excellent  level 1  level 2  level 3  level 4  "
              "mathdrill-fi   first day    last day\n"
              "Anna           3         3  10/15          1        1        0        1        0  "
              "           1  2026-12-20  2026-12-24\n"
              "Bertta, B.     1         1    4/5          1        0        0        0        1  "
              "           0  2026-12-24  2026-12-24\n"
              "total          4         4  14/20          2        1        0        1        1  "
              "           1  2026-12-20  2026-12-24\n");
    // A line that cannot be read is reported but does not spoil the run: the status above is still
    // 0.
    EXPECT_EQ(drill.standardError,
              "mathdrill: 1 line of 'tulokset.csv' could not be read and was skipped: line 6\n");

    // The range keeps the set of the 21st, so the first day counts as inside, and drops those of
    // the 20th and the 24th. Option values are given both with an equals sign and as arguments of
    // their own.
    const auto finnish = runTool("mathdrill-fi", {"--report", "--csv", "-C", folder.path(),
                                                  "--since=2026-12-21", "--until", "2026-12-23"});
    EXPECT_EQ(finnish.exitCode, 0) << finnish.standardError;
    EXPECT_EQ(finnish.standardOutput,
              "name,sets,finished,right,asked,excellent,level 1,level 2,level 3,level 4,"
              "mathdrill-fi,first day,last day\r\n"
              "Anna,1,1,3,5,0,0,0,0,0,1,2026-12-21,2026-12-21\r\n");

    // Arguments that do not go together or hold no valid date. They end with status 2, apart from
    // the 1 used for failures at work.
    struct Refused {
        std::vector<std::string> arguments;
        std::string error;
    };
    // 24.12.2026 has the wrong form, while 2026-02-30 has the right one but names a day that does
    // not exist.
    for (const Refused& refused :
         {Refused{{"--csv"}, "mathdrill: '--csv' goes with '--report'\n"},
          Refused{{"--list", "--since", "2026-12-01"},
                  "mathdrill: '--since' goes with '--report'\n"},
          Refused{{"--list", "--child", "Anna"}, "mathdrill: '--child' goes with '--report'\n"},
          Refused{{"--report", "--since", "24.12.2026"},
                  "mathdrill: '--since' needs a date as YYYY-MM-DD, not '24.12.2026'\n"},
          Refused{{"--report", "--until", "2026-02-30"},
                  "mathdrill: '--until' needs a date as YYYY-MM-DD, not '2026-02-30'\n"},
          Refused{{"--report", "--html", "--csv"},
                  "mathdrill: '--csv', '--html' and '--child' go one at a time\n"}}) {
        std::vector<std::string> arguments = {"-C", folder.path()};
        arguments.insert(arguments.end(), refused.arguments.begin(), refused.arguments.end());
        const auto run = runTool("mathdrill", arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, refused.error);
    }
}

TEST(RecordList, ShowsTheChildrenAndSkipsWhatIsNotARecord) {
    ScratchFolder folder;
    writeBytes(folder / "Anna", record(7, "Anna"));
    writeBytes(folder / "Bertta", record(0, "Bertta"));
    writeBytes(folder / "sanat", sanat({"KISSA"}));
    // Cut to 10 of a record's 23 bytes, so it must not be listed although its start looks like
    // one. The word file and the subfolder must be passed over as well.
    writeBytes(folder / "lyhyt", record(3, "lyhyt").substr(0, 10));
    std::filesystem::create_directory(folder / "kansio");
    for (const char* drill : {"mathdrill", "mathdrill-fi"}) {
        SCOPED_TRACE(drill);
        const auto run = runTool(drill, {"-C", folder.path(), "--list"});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        // Seven at 0.20 mk each make 1.40 mk. A child with the count 0 is still shown, and the
        // names are padded to the longest.
        EXPECT_EQ(run.standardOutput, "Anna    7  1.40 mk\nBertta  0  0.00 mk\n");
        EXPECT_EQ(readBytes(folder / "Anna"), record(7, "Anna"));
    }
}

TEST(RecordList, AFolderThatCannotBeReadIsAFailure) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    ScratchFolder folder;
    writeBytes(folder / "Anna", record(7, "Anna"));
    // Another user may enter the folder but not read its names.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0711));
    // The failure must not look like a folder without children, which would be an empty list with
    // status 0.
    const auto run = runTool("mathdrill", {"-C", folder.path(), "--list"},
                             {.input = {}, .workingDirectory = {}, .userId = 65534});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_NE(run.standardError.find(folder.path()), std::string::npos) << run.standardError;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own.
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces it through __has_feature. The test for it is nested, because a compiler without
// __has_feature could not parse the call on the #elif line.
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// Half a million children do not fit in 64 MB: the report ends with the run-time error of
// a full memory, never with an abort.
TEST(Report, OutOfMemoryIsRunTimeError203) {
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    ScratchFolder folder;
    std::string log = "time,program,name,level,right\r\n";
    // Every row names a different child, so none can be merged with another. At about 53 bytes a
    // row the log alone comes to some 26 MB.
    for (int child = 0; child < 500000; ++child) {
        log += "2027-01-04T05:36:12+02:00,mathdrill,Lapsi" + std::to_string(child) + ",1,5\r\n";
    }
    writeBytes(folder / "tulokset.csv", log);
    // The shell sets the limit, in units of 1024 bytes, and exec hands it on to the program.
    // Because of && the program does not run at all if the limit could not be set. The report
    // itself is thrown away; the status and the error text are what count.
    const auto run = harness::runWithoutTerminal(
        "/bin/sh",
        {"-c", "ulimit -v 64000 && exec \"$0\" -C \"$1\" --report >/dev/null",
         test_support::programPath("mathdrill"), folder.path()},
        {.input = {}, .workingDirectory = {}, .environment = {}, .userId = {}, .groupId = {},
         .timeout = std::chrono::seconds(20)});
    EXPECT_EQ(run.exitCode, 203);
    EXPECT_EQ(run.standardError, "mathdrill: out of memory (runtime error 203)\n");
}
