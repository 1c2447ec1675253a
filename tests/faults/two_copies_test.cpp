// Two copies at once in one directory: two word games adding words, two drills of one child.
// Each save adds its own run's part to what the other left, so nothing typed or earned is lost.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"

namespace faults {
namespace {

using harness::PtySession;

constexpr std::string_view Prompt = "\"loppu\" lopettaa";
constexpr std::string_view Full = "sanavarasto on jo täynnä, uusi sana ei mahdu !!!";

void enterWords(PtySession& game, const std::vector<std::string>& words) {
    typeAndCount(game, "L", Prompt, countOnScreen(game, Prompt) + 1);
    for (const std::string& word : words)
        typeAndCount(game, word, Prompt, countOnScreen(game, Prompt) + 1);
}

TEST(TwoWordGames, BothVisitsKeepTheirWordsWhicheverSavesFirst) {
    Directory directory;
    directory.write("sanat", vocabularyFile({"KISSA", "LOPPU"}));
    PtySession first(programPath("wordguess"), in(directory));
    PtySession second(programPath("wordguess"), in(directory));
    waitForMainMenu(first);
    waitForMainMenu(second);

    // Both visits load the same two words; "koira" is typed in both.
    enterWords(first, {"koira", "hevonen"});
    enterWords(second, {"lehmä", "koira", "sika"});
    first.type("loppu\r");
    second.type("loppu\r");
    waitForMainMenu(first);
    waitForMainMenu(second);

    // The words are code page 437: Ä is 0x8E.
    const std::string firstSavedFirst =
        vocabularyFile({"KISSA", "LOPPU", "KOIRA", "HEVONEN", "LEHM\x8E", "SIKA"});
    const std::string secondSavedFirst =
        vocabularyFile({"KISSA", "LOPPU", "LEHM\x8E", "KOIRA", "SIKA", "HEVONEN"});
    const std::string saved = directory.read("sanat");
    EXPECT_TRUE(saved == firstSavedFirst || saved == secondSavedFirst)
        << "count " << static_cast<int>(saved.size() > 6231 ? saved[6231] : -1);

    // A later visit builds on the merged file.
    enterWords(first, {"kana"});
    first.type("loppu\r");
    waitForMainMenu(first);
    EXPECT_EQ(directory.read("sanat").substr(0, 31 * 8),
              vocabularyFile({}).substr(0, 31) + saved.substr(31, 31 * 6) +
                  vocabularyFile({"KANA"}).substr(31, 31));
    for (PtySession* game : {&first, &second}) {
        game->type("q\r");
        EXPECT_EQ(game->waitExit(), 0) << game->standardError();
    }
    EXPECT_EQ(directory.snapshot().size(), 1u) << "no temporary file is left";
}

TEST(TwoWordGames, AWordThatFindsNoRoomAtTheMergeIsReportedNotDropped) {
    std::vector<std::string> stored;
    for (int k = 1; k <= 197; ++k) stored.push_back("SANA" + std::to_string(k));
    Directory directory;
    directory.write("sanat", vocabularyFile(stored));
    PtySession first(programPath("wordguess"), in(directory));
    PtySession second(programPath("wordguess"), in(directory));
    waitForMainMenu(first);
    waitForMainMenu(second);

    // Each word is saved as it is accepted, merged with what the other copy saved: the
    // fourth word finds the file full although this visit had seen room for it.
    enterWords(first, {"yksi"});
    enterWords(second, {"kaksi"});
    typeAndCount(first, "kolme", Prompt, countOnScreen(first, Prompt) + 1);
    EXPECT_EQ(countOnScreen(first, Full), 0);
    typeAndCount(second, "nelja", Prompt, countOnScreen(second, Prompt) + 1);
    EXPECT_EQ(countOnScreen(second, Full), 1) << second.screenText();

    std::vector<std::string> expected = stored;
    for (const char* word : {"YKSI", "KAKSI", "KOLME"}) expected.push_back(word);
    EXPECT_EQ(directory.read("sanat"), vocabularyFile(expected));
    for (PtySession* game : {&first, &second}) {
        // The end word has no room either; the visit still ends.
        game->type("loppu\r");
        waitForMainMenu(*game);
        game->type("q\r");
        EXPECT_EQ(game->waitExit(), 0) << game->standardError();
    }
    EXPECT_EQ(directory.read("sanat"), vocabularyFile(expected));
}

TEST(TwoDrills, ExcellentResultsOfTheSameChildInBothDrillsAddUp) {
    Directory directory;
    directory.write("Anna", playerRecord(3, "Anna"));
    PtySession drill(programPath("mathdrill"), in(directory));
    PtySession finnish(programPath("mathdrill-fi"), in(directory));
    waitFor(drill, "anna NIMESI");
    waitFor(finnish, "anna NIMESI");
    drill.type("Anna\r");
    finnish.type("Anna\r");
    waitFor(drill, "Anna, sinulla on jo: 3 hienoa tulosta!");
    waitFor(finnish, "Anna, sinulla on jo: 3 hienoa tulosta!");
    drill.type("1\r");

    // One excellent set each, answered in turns, then both end at the same moment.
    for (int problem = 1; problem <= 5; ++problem) {
        answer(drill);
        answer(finnish);
    }
    waitFor(drill, "yritätkö uudestaan? K/E ?");
    waitFor(finnish, "VIELÄKÖ JATKAT? K/E ?");
    drill.type("e\r");
    finnish.type("e\r");
    EXPECT_EQ(drill.waitExit(), 0) << drill.standardError();
    EXPECT_EQ(finnish.waitExit(), 0) << finnish.standardError();
    EXPECT_EQ(directory.read("Anna"), playerRecord(5, "Anna"));
}

}  // namespace
}  // namespace faults
