// What the programs say, as handed to the synthesizer: whole runs on the in-memory host.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_host.h"
#include "mathdrill-fi/finnish_drill.h"
#include "mathdrill/drill_dialogue.h"
#include "speech/narrator.h"
#include "speech/synthesizer.h"
#include "tests/drill/drill_test_support.h"
#include "wordguess/game.h"
#include "wordguess/menus.h"
#include "wordguess/word_entry.h"

namespace {

using text::Language;

// Runs program on host with speech, and gives back what was said.
std::string spoken(console::MemoryHost& host, const std::function<void(console::Console&)>& program,
                   int* hushes = nullptr, bool markHushes = false) {
    // The narrator is built on this synthesizer, so the synthesizer is declared first. Locals are
    // destroyed in reverse order, so it outlives the narrator and can still be asked for its
    // transcript after the run.
    speech::MemorySynthesizer synthesizer;
    // Set before the run, since the marks go in among the lines as they are said. With it on, each
    // cut of the speech shows as a line "--" in the transcript. With it off, the transcript holds
    // the spoken lines alone, which is what the shared constants below expect.
    synthesizer.markHushes = markHushes;
    speech::Narrator narrator(synthesizer);
    std::string report;
    // The program runs to its end inside this call, so the scripted keys must bring it to an end,
    // by a farewell, a return or Ctrl-C (\x03). The program may therefore hold references to the
    // caller's locals.
    console::runProgram(host, {&narrator, &host}, program, report);
    // A run that has anything to report fails the test. As an EXPECT it does not stop here: the
    // transcript is still returned, and the caller's comparison shows how far the speech got.
    EXPECT_EQ(report, "");
    // The count is handed out apart from the transcript, so a test can check that speech was cut
    // without fixing where the cuts fell.
    if (hushes != nullptr) *hushes = synthesizer.hushes();
    // One utterance a line, each led by the language it was said in, as in "fi: kolme". Comparing
    // the whole string checks wording, order and voice together, so a missing, added or repeated
    // line fails the test.
    return synthesizer.transcript();
}

// The same program run in language from its start, as the menus run it once E is chosen.
std::function<void(console::Console&)> inLanguage(
    Language language, std::function<void(console::Console&, Language)> program) {
    // Both are captured by value: the closure is returned and called later, when this function's
    // parameters are gone.
    return [language, program](console::Console& console) {
        // The console is switched before the program says anything, so its first line is already
        // in the right voice. The program is given the language as well, so the two must agree.
        console.setLanguage(language);
        program(console, language);
    };
}

// The problems are part of the text, so the drill must set the same ones on each run. An answer is
// said digit by digit: 3+5+2 is answered with 10, said as "yksi" and "nolla". The wrong answer is
// one too many: 2+3-2 is 3 and 4 is typed. That leaves four right out of five, which the summary
// line repeats.
const std::string FinnishDrill =
        "en: if you are english, then type E and Enter\n"
        "fi: anna NIMESI\n"
        "fi: aa\n"
        "fi: än\n"
        "fi: än\n"
        "fi: aa\n"
        "fi: SAAT NYT viisi LASKUTEHTÄVÄÄ ,\n"
        "fi: vaikeusaste: \"yksi\" on yhdestä viiteen, \"kaksi\" on yhdestä kymmeneen, \"kolme\" on yhdestä kolmeenkymmeneen, \"neljä\" on yhdestä kuuteenkymmeneen\n"
        "fi: ja paina \"enter\"\n"
        "fi: yksi\n"
        "fi: kolme plus viisi plus kaksi on?\n"
        "fi: yksi\n"
        "fi: nolla\n"
        "fi: OIKEIN !!\n"
        "fi: nolla markkaa !\n"
        "fi: kaksi plus kolme miinus kaksi on?\n"
        "fi: neljä\n"
        "fi: väärin,oikea vastaus on kolme\n"
        "fi: kolme plus kolme miinus kaksi on?\n"
        "fi: neljä\n"
        "fi: OIKEIN !!\n"
        "fi: viisi miinus viisi plus kaksi on?\n"
        "fi: kaksi\n"
        "fi: OIKEIN !!\n"
        "fi: viisi plus viisi miinus kolme on?\n"
        "fi: seitsemän\n"
        "fi: OIKEIN !!\n"
        "fi: , SAIT VIIDESTÄ TEHTÄVÄSTÄ neljä OIKEAA VASTAUSTA\n"
        "fi: OLET MESTARI...erinomaisia tuloksia on jo yksi kappaletta!\n"
        "fi: yritätkö uudestaan? K tai E ?\n"
        "fi: ee\n"
        "fi: HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?\n"
        "fi: Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?\n"
        "fi: imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !\n";

// The E that changes the language is itself still named in Finnish, "ee"; English starts with the
// prompt after it. The level typed is 2, and sums such as 9+4+10 give two-digit answers: 23 is
// heard as "two" and "three". All five answers are right, so no correction is said. The comparison
// is exact, so spacing, capitals and spelling must stay as the program has them.
const std::string EnglishDrill =
        "en: if you are english, then type E and Enter\n"
        "fi: anna NIMESI\n"
        "fi: ee\n"
        "en: type your name\n"
        "en: bee\n"
        "en: oh\n"
        "en: bee\n"
        "en: Now You have to solve five problems\n"
        "en: choose level: \"one\" is one to five, \"two\" is one to ten, \"three\" is one to thirty, \"four\" is one to sixty\n"
        "en: and press Enter\n"
        "en: two\n"
        "en: four plus nine plus two equals?\n"
        "en: one\n"
        "en: five\n"
        "en: CORRECT !\n"
        "en: zero markkaa !\n"
        "en: three plus six minus four equals?\n"
        "en: five\n"
        "en: CORRECT !\n"
        "en: nine plus four plus ten equals?\n"
        "en: two\n"
        "en: three\n"
        "en: CORRECT !\n"
        "en: five plus five plus eight equals?\n"
        "en: one\n"
        "en: eight\n"
        "en: CORRECT !\n"
        "en: six plus six plus seven equals?\n"
        "en: one\n"
        "en: nine\n"
        "en: CORRECT !\n"
        "en: , You got five right answers in these five problems\n"
        "en: VERY GOOD... You have already one EXCELLENT results !\n"
        "en: Try again ? Y or N\n"
        "en: en\n"
        "en: Bye Bye !\n"
        "en: Do You need a family tree or an account book program ??\n"
        "en: Contact vokko@example.com or upload\n"
        "en: vokko*.zip... newest: vokko361.zip !!!\n";

// These problems have two numbers and no level is asked for. The fifth, 4-4, is answered with 1
// and so corrected to "nolla". The balance is heard twice because it changes: "nolla markkaa"
// after the first verdict, "kaksikymmentä penniä" after the rating. Two tests compare with this
// text, the full display and the plain one, so an edit here has to hold for both.
const std::string FinnishOnlyDrill =
        "fi: anna NIMESI\n"
        "fi: aa\n"
        "fi: än\n"
        "fi: än\n"
        "fi: aa\n"
        "fi: SAAT VIISI LASKUTEHTÄVÄÄ ,\n"
        "fi: viisi miinus kaksi on?\n"
        "fi: kolme\n"
        "fi: OIKEIN !!\n"
        "fi: nolla markkaa !\n"
        "fi: kuusi plus neljä on?\n"
        "fi: yksi\n"
        "fi: nolla\n"
        "fi: OIKEIN !!\n"
        "fi: viisi miinus neljä on?\n"
        "fi: yksi\n"
        "fi: OIKEIN !!\n"
        "fi: kuusi plus kolme on?\n"
        "fi: yhdeksän\n"
        "fi: OIKEIN !!\n"
        "fi: neljä miinus neljä on?\n"
        "fi: yksi\n"
        "fi: VÄÄRIN,oikea vastaus on nolla\n"
        "fi: , SAIT VIIDESTÄ TEHTÄVÄSTÄ neljä OIKEAA VASTAUSTA\n"
        "fi: OLET MESTARI...erinomaisia tuloksia on jo yksi kappaletta!\n"
        "fi: kaksikymmentä penniä !\n"
        "fi: VIELÄKÖ JATKAT? K tai E ?\n"
        "fi: ee\n"
        "fi: HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?\n";

// Each word entered brings the two prompt lines again, until "loppu", after which nothing more is
// said. The second "kissa" is spelled in full before it is refused, since the check comes once the
// line is entered. In the fourth entry x and y are typed and then taken back last first, so "yy
// pois" comes before "äks pois".
const std::string FinnishWordEntry =
        "fi: anna lisättäviä sanoja,yksi kerrallaan:\n"
        "fi: \"loppu\" lopettaa\n"
        "fi: koo\n"
        "fi: ii\n"
        "fi: äs\n"
        "fi: äs\n"
        "fi: aa\n"
        "fi: anna lisättäviä sanoja,yksi kerrallaan:\n"
        "fi: \"loppu\" lopettaa\n"
        "fi: koo\n"
        "fi: oo\n"
        "fi: ii\n"
        "fi: är\n"
        "fi: aa\n"
        "fi: anna lisättäviä sanoja,yksi kerrallaan:\n"
        "fi: \"loppu\" lopettaa\n"
        "fi: koo\n"
        "fi: ii\n"
        "fi: äs\n"
        "fi: äs\n"
        "fi: aa\n"
        "fi: sehän ON jo täällä !!!\n"
        "fi: anna lisättäviä sanoja,yksi kerrallaan:\n"
        "fi: \"loppu\" lopettaa\n"
        "fi: äks\n"
        "fi: yy\n"
        "fi: yy pois\n"
        "fi: äks pois\n"
        "fi: tseta\n"
        "fi: anna lisättäviä sanoja,yksi kerrallaan:\n"
        "fi: \"loppu\" lopettaa\n"
        "fi: äl\n"
        "fi: oo\n"
        "fi: pee\n"
        "fi: pee\n"
        "fi: uu\n";

// The same keys as in the Finnish text, so the two lists match line for line and differ only in
// wording and letter names. The word that ends the entry is "loppu" in English too, and is spelled
// here with English letter names.
const std::string EnglishWordEntry =
        "en: type words to add\n"
        "en: type \"loppu\" to exit\n"
        "en: kay\n"
        "en: eye\n"
        "en: ess\n"
        "en: ess\n"
        "en: ay\n"
        "en: type words to add\n"
        "en: type \"loppu\" to exit\n"
        "en: kay\n"
        "en: oh\n"
        "en: eye\n"
        "en: ar\n"
        "en: ay\n"
        "en: type words to add\n"
        "en: type \"loppu\" to exit\n"
        "en: kay\n"
        "en: eye\n"
        "en: ess\n"
        "en: ess\n"
        "en: ay\n"
        "en: it is already here !\n"
        "en: type words to add\n"
        "en: type \"loppu\" to exit\n"
        "en: ex\n"
        "en: why\n"
        "en: why deleted\n"
        "en: ex deleted\n"
        "en: zed\n"
        "en: type words to add\n"
        "en: type \"loppu\" to exit\n"
        "en: el\n"
        "en: oh\n"
        "en: pee\n"
        "en: pee\n"
        "en: you\n";

// The guesses k, s, x, a, i are played against KISSA. k opens place 1, s opens 3 and 4 at once, x
// opens none and leaves the row as it was, a opens 5, and i fills place 2 and wins. The winning
// line gives the whole word in place of the row. The first row carries the prompt in the same
// utterance; after a guess the prompt is an utterance of its own.
const std::string FinnishGame =
        "fi: salaisen sanan pituus on:viisi merkkiä\n"
        "fi: viisi kirjainta: tyhjä, tyhjä, tyhjä, tyhjä, tyhjä. arvaa kirjain:\n"
        "fi: koo\n"
        "fi: koo on sanassa. viisi kirjainta: koo, tyhjä, tyhjä, tyhjä, tyhjä\n"
        "fi: arvaa kirjain:\n"
        "fi: äs\n"
        "fi: äs on sanassa. viisi kirjainta: koo, tyhjä, äs, äs, tyhjä\n"
        "fi: arvaa kirjain:\n"
        "fi: äks\n"
        "fi: äks ei ole sanassa. viisi kirjainta: koo, tyhjä, äs, äs, tyhjä\n"
        "fi: arvaa kirjain:\n"
        "fi: aa\n"
        "fi: aa on sanassa. viisi kirjainta: koo, tyhjä, äs, äs, aa\n"
        "fi: arvaa kirjain:\n"
        "fi: ii\n"
        "fi: ii on sanassa. Löysit sanan! KISSA\n";

// The same five guesses in English. The secret word is passed in by the test and so stays KISSA;
// only the sentences and the names of the letters change.
const std::string EnglishGame =
        "en: the length of the secret word is: five characters\n"
        "en: five letters: blank, blank, blank, blank, blank. guess a letter\n"
        "en: kay\n"
        "en: kay is in the word. five letters: kay, blank, blank, blank, blank\n"
        "en: guess a letter\n"
        "en: ess\n"
        "en: ess is in the word. five letters: kay, blank, ess, ess, blank\n"
        "en: guess a letter\n"
        "en: ex\n"
        "en: ex is not in the word. five letters: kay, blank, ess, ess, blank\n"
        "en: guess a letter\n"
        "en: ay\n"
        "en: ay is in the word. five letters: kay, blank, ess, ess, ay\n"
        "en: guess a letter\n"
        "en: eye\n"
        "en: eye is in the word. You found the word! KISSA\n";

// The balance box is said when it first appears, and not when it is redrawn unchanged after
// each problem. Every typed key cuts the speech short before it is said itself.
TEST(SpokenTranscript, AWholeFinnishSetOfMathdrill) {
    // The expected text has a balance of zero and a first excellent result, so the run must not
    // start from results that another run left behind. The directory is declared before the host
    // and so lasts until the run is over.
    drill_test::ScratchDirectory directory;
    drill_test::ChildHost host;
    // The keys are queued in the order the drill asks for them: first the name, then the level. A
    // prompt added to or removed from the drill shifts every later key to the wrong question.
    host.keys("Anna\r").keys("1\r");
    // Five answers for the five problems, the second of them wrong, then "e" for no at the K/E
    // question, which leads to the farewell and ends the run.
    host.right().wrong().right().right().right().keys("e\r");
    int hushes = 0;
    // The hushes are only counted here, not marked, so the transcript has no "--" lines and can be
    // compared with the plain constant.
    EXPECT_EQ(spoken(
                  host, [](console::Console& c) { mathdrill::runDrill(c); }, &hushes),
              FinnishDrill);
    // Only that some speech was cut is checked. The exact number would tie the test to how often
    // the narrator hushes for each key.
    EXPECT_GT(hushes, 0);
}

// The voice changes with E at the name prompt: from the next prompt on it is English.
TEST(SpokenTranscript, AWholeEnglishSetOfMathdrill) {
    drill_test::ScratchDirectory directory;
    drill_test::ChildHost host;
    // The first line typed at the name prompt is the language choice, not a name, so the name
    // prompt comes again in English and takes Bob. Level 2 follows.
    host.keys("E\r").keys("Bob\r").keys("2\r");
    // In English the question is Y or N, so "n" ends the drill where the Finnish run types "e".
    host.rightSet(5).keys("n\r");
    EXPECT_EQ(spoken(host, [](console::Console& c) { mathdrill::runDrill(c); }), EnglishDrill);
}

// The box comes after the rating here, and says the new balance.
TEST(SpokenTranscript, AWholeSetOfMathdrillFi) {
    drill_test::ScratchDirectory directory;
    drill_test::ChildHost host;
    // No level follows the name: this drill goes from the name straight to its first problem.
    host.keys("Anna\r");
    // Four right answers and then a wrong one, as the expected text shows, fill the set of five.
    // The "e" after them declines another round.
    host.rightSet(4).keys("e\r");
    EXPECT_EQ(spoken(host, [](console::Console& c) { mathdrill_fi::runFinnishDrill(c); }),
              FinnishOnlyDrill);
}

// On a plain display the same reading order feeds the narrator: the same words, the typed
// line named key by key once it is finished.
TEST(SpokenTranscript, APlainDisplaySaysWhatTheScreenSays) {
    drill_test::ScratchDirectory directory;
    drill_test::ChildHost host;
    // Set before the program starts, since the display is chosen for the whole run. The keys are
    // the same as in the test above, so any difference in the transcript comes from the display
    // mode.
    host.shownAs = console::DisplayMode::Plain;
    host.keys("Anna\r");
    host.rightSet(4).keys("e\r");
    EXPECT_EQ(spoken(host, [](console::Console& c) { mathdrill_fi::runFinnishDrill(c); }),
              FinnishOnlyDrill);
}

// A duplicate, and two keys taken back with Backspace.
TEST(SpokenTranscript, AWordEntryVisitInBothLanguages) {
    // The first element names std::pair, which lets the type of the whole list be deduced; the
    // second can then be written in bare braces.
    for (const auto& [language, expected] :
         {std::pair{Language::Finnish, FinnishWordEntry}, {Language::English, EnglishWordEntry}}) {
        drill_test::ScratchDirectory directory;
        // A hex escape takes in every hex digit that follows it. Here \x7f is followed by a
        // backslash and then by z, so both Backspaces end where they should. A word starting with
        // a to f, or a digit, right after one would be swallowed by the escape; split the literal
        // there.
        console::MemoryHost host("kissa\rkoira\rkissa\rxy\x7f\x7fz\rloppu\r");
        // Made anew for each language. With one vocabulary for both passes, the first "kissa" of
        // the English pass would already be a duplicate and its transcript would have one refusal
        // too many.
        wordguess::Vocabulary vocabulary = wordguess::emptyVocabulary();
        EXPECT_EQ(spoken(host, inLanguage(language,
                                          [&](console::Console& console, Language l) {
                                              // The vocabulary is captured by reference, which is
                                              // sound because spoken() finishes the run before
                                              // this pass of the loop ends.
                                              wordguess::addWords(console, l, vocabulary);
                                          })),
                  expected);
    }
}

// The hidden word is said as its length and its letters, the hidden ones as blanks.
TEST(SpokenTranscript, AWonGameInBothLanguages) {
    for (const auto& [language, expected] :
         {std::pair{Language::Finnish, FinnishGame}, {Language::English, EnglishGame}}) {
        // Five guesses are enough, as the last one completes the word and the game returns by
        // itself. No quit key is needed.
        console::MemoryHost host("k\rs\rx\ra\ri\r");
        EXPECT_EQ(spoken(host, inLanguage(language,
                                          [](console::Console& console, Language l) {
                                              // The word is given in capitals while the guesses
                                              // are typed in small letters, so the test also
                                              // relies on the game matching them regardless of
                                              // case.
                                              wordguess::playGame(console, l, "KISSA");
                                          })),
                  expected);
    }
}

// The Finnish main menu's offer of English is said in the English voice.
TEST(SpokenTranscript, TheOfferOfEnglishInItsOwnVoice) {
    drill_test::ScratchDirectory directory;
    // One "q" leaves from the main menu, so the transcript is the menu, the name of the key and
    // the farewell, with no game between them.
    console::MemoryHost host("q\r");
    // The program is passed as it is, without inLanguage, because the menu has to start in its own
    // default, Finnish, for the single English line to stand out.
    EXPECT_EQ(spoken(host, wordguess::runWordGuess),
              "fi: HALUATKO:\n"
              "fi: \"L\"-lisätä koneen sanavarastoa?\n"
              "fi: \"P\"-pelata nykyisellä sanavarastolla?\n"
              "fi: \"Q\"-lopettaa?\n"
              "en: \"E\"-do you rather play in english ?\n"
              "fi: kuu\n"
              "fi: Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?\n"
              "fi: ota yhteys:  viisi viisi viisi, nolla yksi neljä kaksi ...tai vokko@example.com\n"
              "fi: tai imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !\n"
              "fi: uusin versio: vokko361.zip\n");
}

// The secret word typed for the others: each key is "merkki" / "letter", taken back ones too,
// and its length is said once it is in; the guesses after it are said by name.
TEST(SpokenTranscript, TheSecretWordIsNotSpelled) {
    for (const auto& [keys, expected] : {
             // p opens the play menu and k the typing of a word. Then a, p, x, Backspace and i
             // leave "api": four times "merkki", one "merkki pois", and a length of three. The
             // guess 9 ends the round and the word is told, "API". l goes back to the main menu
             // and q quits. The English case is the same with e in front, so its first menu is
             // still in Finnish.
             std::pair<std::string, std::string>{"p\rk\rapx\x7fi\r9\rl\rq\r",
                                                 "fi: HALUATKO:\n"
                                                 "fi: \"L\"-lisätä koneen sanavarastoa?\n"
                                                 "fi: \"P\"-pelata nykyisellä sanavarastolla?\n"
                                                 "fi: \"Q\"-lopettaa?\n"
                                                 "en: \"E\"-do you rather play in english ?\n"
                                                 "fi: pee\n"
                                                 "fi: \"A\"-ARVOTAANKO SANA TIEDOSTOSTA\n"
                                                 "fi: VAIKO \"K\" KIRJOITAT ARVATTAVAN SANAN\n"
                                                 "fi: \"L\"= paluu alkuvalikkoon\n"
                                                 "fi: koo\n"
                                                 "fi: joku pelaajista kirjoittakoon nyt ajattelemansa sanan\n"
                                                 "fi: merkki\n"
                                                 "fi: merkki\n"
                                                 "fi: merkki\n"
                                                 "fi: merkki pois\n"
                                                 "fi: merkki\n"
                                                 "fi: salaisen sanan pituus on:kolme merkkiä\n"
                                                 "fi: kolme kirjainta: tyhjä, tyhjä, tyhjä. arvaa kirjain:\n"
                                                 "fi: yhdeksän\n"
                                                 "fi: API\n"
                                                 "fi: \"A\"-ARVOTAANKO SANA TIEDOSTOSTA\n"
                                                 "fi: VAIKO \"K\" KIRJOITAT ARVATTAVAN SANAN\n"
                                                 "fi: \"L\"= paluu alkuvalikkoon\n"
                                                 "fi: äl\n"
                                                 "fi: HALUATKO:\n"
                                                 "fi: \"L\"-lisätä koneen sanavarastoa?\n"
                                                 "fi: \"P\"-pelata nykyisellä sanavarastolla?\n"
                                                 "fi: \"Q\"-lopettaa?\n"
                                                 "en: \"E\"-do you rather play in english ?\n"
                                                 "fi: kuu\n"
                                                 "fi: Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?\n"
                                                 "fi: ota yhteys:  viisi viisi viisi, nolla yksi neljä kaksi ...tai vokko@example.com\n"
                                                 "fi: tai imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !\n"
                                                 "fi: uusin versio: vokko361.zip\n"},
             {"e\rp\rk\rapx\x7fi\r9\rl\rq\r",
               "fi: HALUATKO:\n"
               "fi: \"L\"-lisätä koneen sanavarastoa?\n"
               "fi: \"P\"-pelata nykyisellä sanavarastolla?\n"
               "fi: \"Q\"-lopettaa?\n"
               "en: \"E\"-do you rather play in english ?\n"
               "fi: ee\n"
               "en: Do You want to ?\n"
               "en: \"L\"-add words to the randomize-database ?\n"
               "en: \"P\"-play ?\n"
               "en: \"Q\"-quit ?\n"
               "en: pee\n"
               "en: \"A\"-randomize the word to guess ?\n"
               "en: \"K\"-type the word for the others to guess ?\n"
               "en: \"L\"-back to the main menu ?\n"
               "en: kay\n"
               "en: let someone type the secret word\n"
               "en: letter\n"
               "en: letter\n"
               "en: letter\n"
               "en: letter deleted\n"
               "en: letter\n"
               "en: the length of the secret word is: three characters\n"
               "en: three letters: blank, blank, blank. guess a letter\n"
               "en: nine\n"
               "en: API\n"
               "en: \"A\"-randomize the word to guess ?\n"
               "en: \"K\"-type the word for the others to guess ?\n"
               "en: \"L\"-back to the main menu ?\n"
               "en: el\n"
               "en: Do You want to ?\n"
               "en: \"L\"-add words to the randomize-database ?\n"
               "en: \"P\"-play ?\n"
               "en: \"Q\"-quit ?\n"
               "en: cue\n"
               "en: Bye Bye !\n"
               "en: Do You need a family tree or an account book program ??\n"
               "en: Contact vokko@example.com or upload\n"
               "en: vokko*.zip... newest: vokko361.zip !!!\n"},
         }) {
        // Inside the loop, so that the English run does not meet what the Finnish one may have
        // written.
        drill_test::ScratchDirectory directory;
        console::MemoryHost host(keys);
        EXPECT_EQ(spoken(host, wordguess::runWordGuess), expected);
    }
}

// A key typed ahead while the verdict is said cuts the verdict short, but the next problem,
// which the drill then waits on, is said after the cut; in either language.
TEST(SpokenTranscript, AKeyTypedAheadLosesNoQuestion) {
    drill_test::ScratchDirectory directory;
    drill_test::ChildHost host;
    // The 7 and its Enter are queued as separate steps after the wrong answer, and Ctrl-C ends the
    // run at the third problem. What is answered affects what is asked: after a right first answer
    // the second problem in the tests above is 6+4, after this wrong one it is 4+3. Changing an
    // answer here therefore changes the later lines too.
    host.keys("Anna\r").wrong().keys("7").keys("\r").keys("\x03");
    // The null pointer skips the count, so that the marks can be turned on. The place of each "--"
    // is the point of this test: one comes right before each problem, never between a problem and
    // the answer to it.
    EXPECT_EQ(spoken(host, [](console::Console& c) { mathdrill_fi::runFinnishDrill(c); }, nullptr,
                     true),
              "fi: anna NIMESI\n"
              "--\n"
              "fi: aa\n"
              "fi: än\n"
              "fi: än\n"
              "fi: aa\n"
              "fi: SAAT VIISI LASKUTEHTÄVÄÄ ,\n"
              "--\n"
              "fi: viisi miinus kaksi on?\n"
              "fi: neljä\n"
              "fi: VÄÄRIN,oikea vastaus on kolme\n"
              "fi: nolla markkaa !\n"
              "--\n"
              "fi: neljä plus kolme on?\n"
              "fi: seitsemän\n"
              "--\n"
              "fi: OIKEIN !!\n"
              "--\n"
              "fi: neljä miinus neljä on?\n");
    drill_test::ScratchDirectory english;
    drill_test::ChildHost child;
    // The choice of English, the name and the level come as one run of keys. The first problem,
    // 3+5+2, is answered with 11, heard as "one" and "one". The 7 meets 4+3-4, which is 3, so here
    // the verdict that is cut off from the key is a wrong one, where the Finnish run had a right
    // one.
    child.keys("e\rBob\r1\r").wrong().keys("7").keys("\r").keys("\x03");
    EXPECT_EQ(spoken(child, [](console::Console& c) { mathdrill::runDrill(c); }, nullptr, true),
              "en: if you are english, then type E and Enter\n"
              "fi: anna NIMESI\n"
              "--\n"
              "fi: ee\n"
              "en: type your name\n"
              "en: bee\n"
              "en: oh\n"
              "en: bee\n"
              "en: Now You have to solve five problems\n"
              "en: choose level: \"one\" is one to five, \"two\" is one to ten, \"three\" is one to thirty, \"four\" is one to sixty\n"
              "en: and press Enter\n"
              "en: one\n"
              "--\n"
              "en: three plus five plus two equals?\n"
              "en: one\n"
              "en: one\n"
              "en: wrong, the wright answer is ten\n"
              "en: zero markkaa !\n"
              "--\n"
              "en: four plus three minus four equals?\n"
              "en: seven\n"
              "--\n"
              "en: wrong, the wright answer is three\n"
              "--\n"
              "en: five plus three plus five equals?\n");
}

// Tab says again what the program waits on and the balance, and is no part of the answer.
TEST(SpokenTranscript, TabSaysTheQuestionAgainInEachProgram) {
    {
        drill_test::ScratchDirectory directory;
        drill_test::ChildHost host;
        // Tab comes at the second problem, before its answer. The problem 6+4 and the balance are
        // said once more, and the 10 typed after it is still counted as right, so the Tab did not
        // end up in the answer.
        host.keys("Anna\r").right().keys("\t").right().keys("\x03");
        EXPECT_EQ(spoken(host, [](console::Console& c) { mathdrill_fi::runFinnishDrill(c); }),
                  "fi: anna NIMESI\n"
                  "fi: aa\n"
                  "fi: än\n"
                  "fi: än\n"
                  "fi: aa\n"
                  "fi: SAAT VIISI LASKUTEHTÄVÄÄ ,\n"
                  "fi: viisi miinus kaksi on?\n"
                  "fi: kolme\n"
                  "fi: OIKEIN !!\n"
                  "fi: nolla markkaa !\n"
                  "fi: kuusi plus neljä on?\n"
                  "fi: kuusi plus neljä on?\n"
                  "fi: nolla markkaa !\n"
                  "fi: yksi\n"
                  "fi: nolla\n"
                  "fi: OIKEIN !!\n"
                  "fi: viisi miinus neljä on?\n");
    }
    {
        drill_test::ScratchDirectory directory;
        drill_test::ChildHost host;
        // Tab is tried at three prompts. At the first it repeats both opening lines, and the "e"
        // after it still chooses English. Before Bob it repeats the name prompt alone, as there is
        // no balance to tell yet. At the second problem, 2+3-2, it repeats the problem and the
        // balance.
        host.keys("\te\r\tBob\r1\r").right().keys("\t").keys("\x03");
        EXPECT_EQ(spoken(host, [](console::Console& c) { mathdrill::runDrill(c); }),
                  "en: if you are english, then type E and Enter\n"
                  "fi: anna NIMESI\n"
                  "en: if you are english, then type E and Enter\n"
                  "fi: anna NIMESI\n"
                  "fi: ee\n"
                  "en: type your name\n"
                  "en: type your name\n"
                  "en: bee\n"
                  "en: oh\n"
                  "en: bee\n"
                  "en: Now You have to solve five problems\n"
                  "en: choose level: \"one\" is one to five, \"two\" is one to ten, \"three\" is one to thirty, \"four\" is one to sixty\n"
                  "en: and press Enter\n"
                  "en: one\n"
                  "en: three plus five plus two equals?\n"
                  "en: one\n"
                  "en: zero\n"
                  "en: CORRECT !\n"
                  "en: zero markkaa !\n"
                  "en: two plus three minus two equals?\n"
                  "en: two plus three minus two equals?\n"
                  "en: zero markkaa !\n");
    }
    {
        drill_test::ScratchDirectory directory;
        // Tab in the main menu repeats the whole menu, with the English offer still in English. At
        // the guess it repeats the length and the row of blanks but not the secret word, which was
        // heard only as five times "merkki". The "k" that follows is taken as an ordinary guess.
        console::MemoryHost host("\tp\rk\rkissa\r\tk\r\x03");
        EXPECT_EQ(spoken(host, wordguess::runWordGuess),
                  "fi: HALUATKO:\n"
                  "fi: \"L\"-lisätä koneen sanavarastoa?\n"
                  "fi: \"P\"-pelata nykyisellä sanavarastolla?\n"
                  "fi: \"Q\"-lopettaa?\n"
                  "en: \"E\"-do you rather play in english ?\n"
                  "fi: HALUATKO:\n"
                  "fi: \"L\"-lisätä koneen sanavarastoa?\n"
                  "fi: \"P\"-pelata nykyisellä sanavarastolla?\n"
                  "fi: \"Q\"-lopettaa?\n"
                  "en: \"E\"-do you rather play in english ?\n"
                  "fi: pee\n"
                  "fi: \"A\"-ARVOTAANKO SANA TIEDOSTOSTA\n"
                  "fi: VAIKO \"K\" KIRJOITAT ARVATTAVAN SANAN\n"
                  "fi: \"L\"= paluu alkuvalikkoon\n"
                  "fi: koo\n"
                  "fi: joku pelaajista kirjoittakoon nyt ajattelemansa sanan\n"
                  "fi: merkki\n"
                  "fi: merkki\n"
                  "fi: merkki\n"
                  "fi: merkki\n"
                  "fi: merkki\n"
                  "fi: salaisen sanan pituus on:viisi merkkiä\n"
                  "fi: viisi kirjainta: tyhjä, tyhjä, tyhjä, tyhjä, tyhjä. arvaa kirjain:\n"
                  "fi: salaisen sanan pituus on:viisi merkkiä\n"
                  "fi: viisi kirjainta: tyhjä, tyhjä, tyhjä, tyhjä, tyhjä. arvaa kirjain:\n"
                  "fi: koo\n"
                  "fi: koo on sanassa. viisi kirjainta: koo, tyhjä, tyhjä, tyhjä, tyhjä\n"
                  "fi: arvaa kirjain:\n");
    }
}

// A window too small is asked to grow aloud, each line in its own language.
TEST(SpokenTranscript, TheRequestToGrowTheWindowIsSaid) {
    drill_test::ScratchDirectory directory;
    // Ctrl-C is the only key. The drill never gets to its name prompt in this window, so the
    // request is all that is said, and the key is needed to end the wait.
    console::MemoryHost host("\x03");
    // Too small both ways, 70 columns where 80 are asked for and 20 rows where 24 are. It is set
    // before the run, so the drill meets this size from its start.
    host.size = {70, 20};
    EXPECT_EQ(spoken(host, [](console::Console& c) { mathdrill_fi::runFinnishDrill(c); }),
              "fi: Suurenna ikkuna vähintään kahdeksankymmentä kertaa kaksikymmentäneljä merkin kokoiseksi.\n"
              "fi: Tai käynnistä ohjelma valinnalla --plain: se toimii kaikenkokoisessa ikkunassa.\n"
              "en: Please make the window at least eighty by twenty-four.\n"
              "en: Or start the program with --plain: it plays in a window of any size.\n");
}

}  // namespace
