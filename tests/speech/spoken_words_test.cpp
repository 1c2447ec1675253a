// The spoken words: numbers, amounts and letter names, and lines of the screen as said.
#include "speech/spoken_words.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"
#include "speech/narrator.h"

using namespace text::cp437::literals;

namespace speech {
namespace {

const SpokenWords& Fi = spokenWords(Language::Finnish);
const SpokenWords& En = spokenWords(Language::English);

TEST(SpokenWords, NumbersInBothLanguages) {
    struct Case {
        std::int64_t number;
        std::string finnish;
        std::string english;
    };
    const Case cases[] = {
        {0, "nolla", "zero"},
        {7, "seitsemän", "seven"},
        {11, "yksitoista", "eleven"},
        {19, "yhdeksäntoista", "nineteen"},
        {20, "kaksikymmentä", "twenty"},
        {58, "viisikymmentäkahdeksan", "fifty-eight"},
        {99, "yhdeksänkymmentäyhdeksän", "ninety-nine"},
        {100, "sata", "one hundred"},
        {215, "kaksisataaviisitoista", "two hundred and fifteen"},
        {1000, "tuhat", "one thousand"},
        {1005, "tuhat viisi", "one thousand and five"},
        {6553, "kuusituhatta viisisataaviisikymmentäkolme",
         "six thousand five hundred and fifty-three"},
        {-3, "miinus kolme", "minus three"},
        // Past the table's range a number stays as its digits.
        {1234567, "1234567", "1234567"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberWords(Fi, c.number), c.finnish) << c.number;
        EXPECT_EQ(numberWords(En, c.number), c.english) << c.number;
    }
}

TEST(SpokenWords, AmountsAsMoney) {
    struct Case {
        std::int64_t marks;
        int pennies;
        std::string finnish;
        std::string english;
    };
    const Case cases[] = {
        // The currency's own names in English too.
        {0, 0, "nolla markkaa", "zero markkaa"},
        {0, 20, "kaksikymmentä penniä", "twenty penniä"},
        {1, 0, "yksi markka", "one markka"},
        {1, 40, "yksi markka ja neljäkymmentä penniä", "one markka and forty penniä"},
        {12, 1, "kaksitoista markkaa ja yksi penni", "twelve markkaa and one penni"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moneyWords(Fi, c.marks, c.pennies), c.finnish);
        EXPECT_EQ(moneyWords(En, c.marks, c.pennies), c.english);
    }
}

TEST(SpokenWords, LetterNamesInEitherCaseAndTheThreeAfterZ) {
    EXPECT_EQ(characterName(Fi, 'K'), "koo");
    EXPECT_EQ(characterName(Fi, 'k'), "koo");
    EXPECT_EQ(characterName(En, 'W'), "double you");
    EXPECT_EQ(characterName(Fi, "Ä"_cp[0]), "ää");
    EXPECT_EQ(characterName(Fi, "ö"_cp[0]), "öö");
    EXPECT_EQ(characterName(En, "Å"_cp[0]), "a ring");
    EXPECT_EQ(characterName(Fi, '7'), "seitsemän");
    EXPECT_EQ(characterName(En, ' '), "space");
    EXPECT_EQ(characterName(Fi, '?'), "");
    EXPECT_EQ(characterName(Fi, "é"_cp[0]), "");
}

// A typed key is said by its name, signs too; a key with no name is said as it is.
TEST(SpokenWords, KeyNamesOfTypedSigns) {
    const struct {
        char key;
        std::string_view finnish;
        std::string_view english;
    } cases[] = {
        {'-', "miinus", "minus"},
        {'.', "piste", "dot"},
        {'?', "kysymysmerkki", "question mark"},
        {'_', "alaviiva", "underscore"},
        {'k', "koo", "kay"},
        {'0', "nolla", "zero"},
        {'^', "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyName(Fi, c.key), c.finnish) << c.key;
        EXPECT_EQ(keyName(En, c.key), c.english) << c.key;
    }
}

// Finnish puts both ends of a range in their cases, every part of each number.
TEST(SpokenWords, RangesInBothLanguages) {
    const struct {
        std::int64_t from;
        std::int64_t to;
        std::string finnish;
        std::string english;
    } cases[] = {
        {1, 5, "yhdestä viiteen", "one to five"},
        {1, 10, "yhdestä kymmeneen", "one to ten"},
        {1, 60, "yhdestä kuuteenkymmeneen", "one to sixty"},
        {12, 37, "kahdestatoista kolmeenkymmeneenseitsemään", "twelve to thirty-seven"},
        {100, 250, "sadasta kahteensataanviiteenkymmeneen", "one hundred to two hundred and fifty"},
        {0, 1000, "nolla - tuhat", "zero to one thousand"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rangeWords(Fi, c.from, c.to), c.finnish);
        EXPECT_EQ(rangeWords(En, c.from, c.to), c.english);
    }
}

TEST(SpokenLine, WhatTheScreenSaysIsSaidAsASpeakerSaysIt) {
    struct Case {
        const SpokenWords& words;
        std::string_view line;  // code page 437
        std::string spoken;
    };
    const Case cases[] = {
        // Problems as sums, with the blank after "=?" and a leading minus.
        {Fi, "+3+4-2=? "_cp, "kolme plus neljä miinus kaksi on?"},
        {En, "+12-7=? "_cp, "twelve minus seven equals?"},
        {Fi, "-5+9=?"_cp, "miinus viisi plus yhdeksän on?"},
        // Not problems: an operand is missing, or the question mark.
        {Fi, "+3+=?"_cp, "+kolme+=?"},
        {Fi, "+3+4="_cp, "+kolme plus neljä="},
        // The hidden word, alone or before the prompt on its line.
        {Fi, "K*SS*"_cp, "viisi kirjainta: koo, tyhjä, äs, äs, tyhjä"},
        {En, "*"_cp, "one letter: blank"},
        {Fi, "Ä*arvaa kirjain:"_cp, "kaksi kirjainta: ää, tyhjä. arvaa kirjain:"},
        // Stars inside a name are no hidden word.
        {Fi, "vokko*.zip"_cp, "vokko*.zip"},
        // Amounts, the written unit taken up by the spoken one in either case.
        {Fi, "\"PANKISSA\" on jo : 1.40 markkaa!!"_cp,
         "\"PANKISSA\" on jo : yksi markka ja neljäkymmentä penniä!!"},
        {Fi, "0.20 MARKKAA !"_cp, "kaksikymmentä penniä !"},
        {En, " Your SALDO is: 12.20 !!!"_cp, "Your SALDO is: twelve markkaa and twenty penniä !!!"},
        // Numbers become words, also before a word; digits within a word stay.
        {Fi, "on jo 1kappaletta!"_cp, "on jo yksi kappaletta!"},
        {En, "vokko361.zip"_cp, "vokko361.zip"},
        // Signs between keys, numbers and ranges become words.
        {Fi, "vaikeusaste: \"1\"=1...5  \"4\"=1..60"_cp,
         "vaikeusaste: \"yksi\" on yhdestä viiteen, \"neljä\" on yhdestä kuuteenkymmeneen"},
        {En, "choose level: \"2\"=1...10"_cp, "choose level: \"two\" is one to ten"},
        {Fi, "VIELÄKÖ JATKAT? K/E ?"_cp, "VIELÄKÖ JATKAT? K tai E ?"},
        {En, "Try again ? Y/N "_cp, "Try again ? Y or N"},
        {En, "then type E+Enter"_cp, "then type E and Enter"},
        {En, "3/4"_cp, "three over four"},
        {Fi, "vähintään 80 x 24 merkin"_cp, "vähintään kahdeksankymmentä kertaa kaksikymmentäneljä merkin"},
        // A telephone number and a leading zero, digit by digit.
        {Fi, "ota yhteys:  555-0142 ...tai"_cp,
         "ota yhteys:  viisi viisi viisi, nolla yksi neljä kaksi ...tai"},
        {En, "code 007"_cp, "code zero zero seven"},
        // Nothing to say, the break key's echo too.
        {Fi, "^C"_cp, ""},
        {Fi, "Ann^C"_cp, "Ann"},
        {Fi, "   "_cp, ""},
        {Fi, "!!!"_cp, ""},
        {Fi, ""_cp, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spokenLine(c.words, c.line), c.spoken) << text::cp437::toUtf8(c.line);
    }
}

}  // namespace
}  // namespace speech
