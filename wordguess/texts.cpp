// The Finnish and English texts of wordguess.
#include "wordguess/texts.h"

#include <array>

#include "text/cp437.h"

using namespace text::cp437::literals;

namespace wordguess {

namespace {

// The farewell's contact details are placeholders: a telephone number from the 555-0100
// … 555-0199 range kept for fiction, and an address of the example.com domain.

constexpr std::array FinnishMainMenu = {
    "HALUATKO: "_cp,
    "\"L\"-lisätä koneen sanavarastoa? "_cp,
    "\"P\"-pelata nykyisellä sanavarastolla?"_cp,
    "\"Q\"-lopettaa?"_cp,
    ""_cp,
};
// The menu code loops over the list, so the two languages may differ in length: the Finnish one
// has a fifth, empty line to set off the offer of English, which is not made here. "Q" has no case
// of its own in runWordGuess; every key but L, P and E ends the program.
constexpr std::array EnglishMainMenu = {
    "Do You want to ?"_cp,
    "\"L\"-add words to the randomize-database ?"_cp,
    "\"P\"-play ?"_cp,
    "\"Q\"-quit ?"_cp,
};

constexpr std::array FinnishFarewell = {
    "Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?"_cp,
    "ota yhteys:  555-0142 ...tai vokko@example.com"_cp,
    "tai imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !"_cp,
    "uusin versio: vokko361.zip"_cp,
};
// Written after one empty line, as the last thing runWordGuess does before it returns.
constexpr std::array EnglishFarewell = {
    "Bye Bye !"_cp,
    "Do You need a family tree or an account book program ??"_cp,
    "Contact vokko@example.com or upload"_cp,
    "vokko*.zip... newest: vokko361.zip !!!"_cp,
};

constexpr std::array FinnishWordEntryPrompt = {
    "anna lisättäviä sanoja,yksi kerrallaan: "_cp,
    "\"loppu\" lopettaa"_cp,
};
// The word that ends the entry is "loppu" in this language too; translating it here would change
// only what the players are told.
constexpr std::array EnglishWordEntryPrompt = {
    "type words to add"_cp,
    "type \"loppu\" to exit"_cp,
};

// The "9" named here is GiveUpKey in game.cpp, and the two must stay the same.
constexpr std::array FinnishTauntMore = {
    "painamalla \"9\" pääsisit helpommalla !"_cp,
};
// The English hint about "9" is already at the end of tauntAfter, so the taunt's loop has nothing
// to write. With no elements to deduce from, the array's type must be spelled out.
constexpr std::array<std::string_view, 0> EnglishTauntMore = {};

// A, K and L are the cases of the switch in playMenu and serve both languages, so a new letter
// here needs a new case there. Small letters work too, since readMenuKey upper-cases them. L goes
// back from here, while in the main menu it adds words.
constexpr std::array FinnishPlayMenu = {
    "\"A\"-ARVOTAANKO SANA TIEDOSTOSTA"_cp,
    "VAIKO \"K\" KIRJOITAT ARVATTAVAN SANAN"_cp,
    "\"L\"= paluu alkuvalikkoon"_cp,
};
constexpr std::array EnglishPlayMenu = {
    "\"A\"-randomize the word to guess ?"_cp,
    "\"K\"-type the word for the others to guess ?"_cp,
    "\"L\"-back to the main menu ?"_cp,
};

// The line lists are spans over the arrays above, which last for the whole run, so the table owns
// nothing and copies nothing. A field left out would compile and show as empty text. The number
// goes between a before and an after part: the first taunt comes at guess 8 and reads "Hähhähhää!
// jo 8 yritystä!".
constexpr Texts Finnish = {
    .mainMenuLines = FinnishMainMenu,
    // The offer of English is itself in English.
    .englishOffer = {Language::English, "\"E\"-do you rather play in english ?"_cp},
    .farewellLines = FinnishFarewell,
    .wordEntryPromptLines = FinnishWordEntryPrompt,
    .alreadyHere = "sehän ON jo täällä !!!"_cp,
    .vocabularyFull = "sanavarasto on jo täynnä, uusi sana ei mahdu !!!"_cp,
    .fileDamaged = "sanatiedosto on rikki...en voi käyttää sitä!"_cp,
    .pressEnter = "paina Enteriä"_cp,
    .lengthBefore = "salaisen sanan pituus on:"_cp,
    .lengthAfter = " merkkiä"_cp,
    .tauntBefore = "Hähhähhää! jo "_cp,
    .tauntAfter = " yritystä!"_cp,
    .tauntMoreLines = FinnishTauntMore,
    .guessPrompt = "arvaa kirjain: "_cp,
    .playMenuLines = FinnishPlayMenu,
    .secretWordPrompt = "joku pelaajista kirjoittakoon nyt ajattelemansa sanan"_cp,
    .wordCountBefore = "SANAVARASTOSSA ON "_cp,
    .wordCountAfter = " SANAA"_cp,
    .noWords = "sanatiedostossa ei ole yhtään sanaa...en voi arpoa sanoja!"_cp,
    .noFile = "ei löydy sanatiedostoa...en voi arpoa sanoja!"_cp,
};

// The empty offer text is what makes runWordGuess leave that line out once English is chosen.
constexpr Texts English = {
    .mainMenuLines = EnglishMainMenu,
    .englishOffer = {Language::English, {}},
    .farewellLines = EnglishFarewell,
    .wordEntryPromptLines = EnglishWordEntryPrompt,
    .alreadyHere = "it is already here !"_cp,
    .vocabularyFull = "the word file is full, no room for a new word !"_cp,
    .fileDamaged = "the word file is broken... unable to use it!"_cp,
    .pressEnter = "press Enter"_cp,
    .lengthBefore = "the length of the secret word is: "_cp,
    .lengthAfter = " characters"_cp,
    .tauntBefore = "bad luck ? Already "_cp,
    .tauntAfter = " guesses...press \"9\" to make this easier ..."_cp,
    .tauntMoreLines = EnglishTauntMore,
    .guessPrompt = "guess a letter"_cp,
    .playMenuLines = EnglishPlayMenu,
    .secretWordPrompt = "let someone type the secret word"_cp,
    .wordCountBefore = "There are "_cp,
    .wordCountAfter = " words to guess"_cp,
    .noWords = "there are no words in the word file... unable to randomize!"_cp,
    .noFile = "cannot find word file... unable to randomize!"_cp,
};

}  // namespace

// Any value other than English gives the Finnish table. The reference stays valid for the whole
// run, so playGame can hold it through a game; runWordGuess asks again for each menu, because E
// may have changed the language in between.
const Texts& texts(Language language) { return language == Language::English ? English : Finnish; }

}  // namespace wordguess
