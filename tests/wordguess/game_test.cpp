// The guessing game on the in-memory host: stars, reveals, taunts, give-up and the end tune.
#include "wordguess/game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp437.h"
#include "tests/support/memory_host.h"
#include "tests/support/transcripts.h"
#include "tests/wordguess/dialogue_support.h"

using namespace text::cp437::literals;

namespace wordguess {
namespace {

using console::MemoryHost;
using test_support::writtenIn;
using testing::runDialogue;
using testing::typed;

using Notes = std::vector<MemoryHost::PlayedNote>;
// Finished games in this suite must close with exactly these two notes, whether the word was
// solved, given up or empty. The tests compare the whole list of played notes, so one additional
// sound anywhere in a game fails them.
const Notes EndTune = {{400, 400}, {800, 100}};

// Runs playGame on the caller's host and hands back the exit code and transcript. The keys must
// already be queued in the host, which stays with the caller so that its screen and notes can be
// checked afterwards. The secrets passed here are already in normalised form, as only the guesses
// are typed.
testing::DialogueRun play(MemoryHost& host, std::string_view secretWord,
                          Language language = Language::Finnish) {
    return runDialogue(host,
                       [&](console::Console& console) { playGame(console, language, secretWord); });
}

// Drives the mask without a console: a match opens all its positions, so S turns ***** into **SS*,
// while a miss such as Q changes nothing.
TEST(GuessingGame, RevealsEveryMatchingPositionAtOnce) {
    GuessingGame game("KISSA");
    EXPECT_EQ(game.revealMask(), "*****");
    game.reveal('S');
    EXPECT_EQ(game.revealMask(), "**SS*");
    game.reveal('Q');
    EXPECT_EQ(game.revealMask(), "**SS*");
    EXPECT_FALSE(game.allRevealed());
    for (const char guess : {'K', 'I', 'A'}) game.reveal(guess);
    EXPECT_TRUE(game.allRevealed());

    // With no characters there is nothing to hide, so an empty word counts as solved from the
    // start.
    EXPECT_TRUE(GuessingGame("").allRevealed());
    // A star of the secret word itself still counts as hidden once revealed.
    GuessingGame withStar("A*");
    withStar.reveal('A');
    withStar.reveal('*');
    EXPECT_EQ(withStar.revealMask(), "A*");
    // The mask already equals the secret here, so a comparison of the two could not stand in for
    // allRevealed.
    EXPECT_FALSE(withStar.allRevealed());
}

// The first prompt shares the line of the stars, while later prompts start a line of their own
// after the mask. The lower-case s opens both S positions, and 9 then shows the word.
TEST(PlayGame, TheFirstPromptFollowsTheStarsAndAGuessRevealsAllItsPositions) {
    MemoryHost host(typed({"s", "9"}));
    const auto run = play(host, "KISSA");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.transcript,
              "salaisen sanan pituus on:5 merkkiä\n"
              "*****arvaa kirjain: \n"
              "s\n"
              "**SS*\n"
              "arvaa kirjain: \n"
              "9\n"
              "KISSA\n");
    const console::Screen& screen = host.finalScreen();
    // Rows count from 1 and row 1 holds the length line. rowText leaves out the space after the
    // colon that the transcript keeps.
    EXPECT_EQ(screen.rowText(2), "*****arvaa kirjain:");
    EXPECT_EQ(screen.rowText(4), "**SS*");
    EXPECT_EQ(screen.rowText(7), "KISSA");
    EXPECT_EQ(screen.cursorX, 1);
    EXPECT_EQ(screen.cursorY, 8);
    EXPECT_EQ(host.playedNotes(), EndTune);
}

// The first character alone decides, and the rest of the line is neither a guess nor left over for
// a later read. No mask is printed between the echo and the word.
TEST(PlayGame, AnyLineBeginningWith9GivesUpAtOnce) {
    MemoryHost host(typed({"9 and more"}));
    const auto run = play(host, "KOIRA", Language::English);
    EXPECT_EQ(run.transcript,
              "the length of the secret word is: 5 characters\n"
              "*****guess a letter\n"
              "9 and more\n"
              "KOIRA\n");
    EXPECT_EQ(host.playedNotes(), EndTune);
}

TEST(PlayGame, FromTheEighthPromptOnATauntInLightRedCountsThePrompts) {
    // taunts is the red text of the whole game run together without line ends, while eighthPrompt
    // is one stretch of the transcript with them.
    struct Case {
        Language language;
        std::string taunts;
        std::string eighthPrompt;
    };
    const Case cases[] = {
        {Language::Finnish,
         "Hähhähhää! jo 8 yritystä!painamalla \"9\" pääsisit helpommalla !"
         "Hähhähhää! jo 9 yritystä!painamalla \"9\" pääsisit helpommalla !",
         "Hähhähhää! jo 8 yritystä!\npainamalla \"9\" pääsisit helpommalla !\narvaa kirjain: \n"},
        {Language::English,
         "bad luck ? Already 8 guesses...press \"9\" to make this easier ..."
         "bad luck ? Already 9 guesses...press \"9\" to make this easier ...",
         "bad luck ? Already 8 guesses...press \"9\" to make this easier ...\nguess a letter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        // Right guesses count as well as wrong ones.
        MemoryHost host(typed({"k", "x", "k", "y", "i", "z", "x", "a", "9"}));
        // Seven guesses, k to the second x, lead to the eighth prompt and its first taunt. The
        // guess a leads to the ninth prompt with the second taunt, and 9 ends the game there.
        const auto run = play(host, "KISSA", c.language);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(writtenIn(host, console::LightRed), c.taunts);
        // By the eighth prompt only k and i have hit, hence KI***. The guess a then gives KI**A,
        // which ties the taunt to its exact place in the game.
        EXPECT_NE(run.transcript.find("x\nKI***\n" + c.eighthPrompt + "a\nKI**A\n"),
                  std::string::npos)
            << run.transcript;
        // Only the taunts are red, and what follows them is light grey again.
        EXPECT_NE(writtenIn(host, console::LightGrey)
                      .find(c.language == Language::Finnish ? "arvaa kirjain: aKI**A"
                                                            : "guess a letteraKI**A"),
                  std::string::npos);
        // One {200, 300} note sounds for each of the two taunts, ahead of the end tune.
        EXPECT_EQ(host.playedNotes(), (Notes{{200, 300}, {200, 300}, {400, 400}, {800, 100}}));
    }
}

TEST(PlayGame, EnterAloneIsAGuessAndTheNextLineIsDropped) {
    // The line end is the guess; skipLine then waits for a further line and drops it.
    std::string keys(testing::Enter);  // appended: g++ 12 -O2 sees a false overlap in a +
    keys += typed({"x", "9"});
    MemoryHost host(keys);
    const auto run = play(host, "X");
    // The dropped x would have solved the word, so the mask that stays at * shows that it was not
    // taken as a guess.
    EXPECT_EQ(run.transcript,
              "salaisen sanan pituus on:1 merkkiä\n"
              "*arvaa kirjain: \n"
              "\n"
              "x\n"
              "*\n"
              "arvaa kirjain: \n"
              "9\n"
              "X\n");
}

TEST(PlayGame, AnEmptySecretWordEndsAtOnce) {
    MemoryHost host;  // no keys: a read would end the program as a hang-up
    const auto run = play(host, "");
    EXPECT_EQ(run.exitCode, 0);
    // Neither stars nor a prompt appear, only the empty line that a solved word also ends with.
    EXPECT_EQ(run.transcript, "salaisen sanan pituus on:0 merkkiä\n\n");
    EXPECT_EQ(host.playedNotes(), EndTune);
}

TEST(PlayGame, GuessesMatchAfterNormalisationOnly) {
    struct Case {
        std::string_view secret;  // code page 437
        std::vector<std::string_view> guesses;
        std::string_view masks;  // the mask after each guess, UTF-8
    };
    // The secret å is matched by å but not by Å, since that pair is not folded. Öljy counts as Ö
    // alone and repeats the mask, and a line that begins with a space opens the space in HYVÄÄ
    // YÖTÄ.
    const Case cases[] = {
        {"åKE"_cp, {"Å", "å", "k", "e"}, "***\nå**\nåK*\nåKE\n"},
        {"ÄITI"_cp, {"ä", "t", "i"}, "Ä***\nÄ*T*\nÄITI\n"},
        {"PÖLLÖ"_cp, {"ö", "Öljy", "p", "l"}, "*Ö**Ö\n*Ö**Ö\nPÖ**Ö\nPÖLLÖ\n"},
        {"HYVÄÄ YÖTÄ"_cp,
         {"h", "x", " välilyönti", "yötä"},
         "H*********\nH*********\nH**** ****\nHY*** Y***\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::cp437::toUtf8(c.secret));
        std::string keys;
        for (const std::string_view guess : c.guesses) keys += typed({guess});
        // The closing 9 is needed for the last case, which stays unsolved. The other three games
        // are over before it would be read.
        MemoryHost host(keys + typed({"9"}));
        const auto run = play(host, c.secret);
        std::string masks;
        std::size_t lineStart = 0;
        // Every mask line follows the echo of a guess, which starts a line of its own.
        for (std::size_t i = 0; i < c.guesses.size(); ++i) {
            std::string echo = "\n";  // appended: g++ 12 -O2 sees a false overlap in a +
            echo += c.guesses[i];
            echo += '\n';
            // Each search starts at the end of the previous mask line, so an earlier echo or an
            // equal mask cannot be found twice.
            const std::size_t at = run.transcript.find(echo, lineStart);
            // Stops here because npos plus the echo length would wrap round to a meaningless
            // position.
            ASSERT_NE(at, std::string::npos);
            const std::size_t maskStart = at + echo.size();
            const std::size_t maskEnd = run.transcript.find('\n', maskStart);
            masks += run.transcript.substr(maskStart, maskEnd + 1 - maskStart);
            lineStart = maskEnd;
        }
        EXPECT_EQ(masks, c.masks);
    }
}

// No 9 is queued: b fills the last two stars and the game ends by itself. Unlike giving up,
// solving adds an empty line after the word.
TEST(PlayGame, ASolvedWordEndsWithTheTuneAndAnEmptyLine) {
    MemoryHost host(typed({"a", "b"}));
    const auto run = play(host, "ABBA");
    EXPECT_EQ(run.transcript,
              "salaisen sanan pituus on:4 merkkiä\n"
              "****arvaa kirjain: \n"
              "a\n"
              "A**A\n"
              "arvaa kirjain: \n"
              "b\n"
              "ABBA\n"
              "\n");
    EXPECT_EQ(host.playedNotes(), EndTune);
}

TEST(PlayGame, ALongTypedSecretShowsOneStarPerCharacter) {
    // Forty characters are more than the 30 a vocabulary slot holds, so a secret passed to the
    // game is not bound by that limit. One guess opens them all.
    const std::string secret(40, 'Z');
    MemoryHost host(typed({"z"}));
    const auto run = play(host, secret);
    EXPECT_EQ(run.transcript, "salaisen sanan pituus on:40 merkkiä\n" + std::string(40, '*') +
                                  "arvaa kirjain: \nz\n" + secret + "\n\n");
}

}  // namespace
}  // namespace wordguess
