// The drills' texts, one table per language and edition, in code page 437.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "text/cp437.h"

namespace drill {

// The tables below are written as code page 437 literals.
using namespace text::cp437::literals;

struct DrillTexts {
    // The name and the record.
    std::string_view namePrompt;
    std::string_view nameRefusal;  // a name that cannot name a record
    std::string_view saveRefused;  // the record's file was replaced while the child played
    std::string_view resultsLost;  // a set of this run is not in the results log
    std::string_view greetingCountBefore;
    std::string_view greetingCountAfter;
    std::string_view greetingBalanceBefore;
    std::string_view greetingBalanceAfter;
    std::string_view balanceBoxAfter;

    // The level, where the edition asks for one.
    std::string_view levelChoice;
    std::string_view levelEnter;

    // The sets.
    std::string_view setIntroduction;
    std::string_view correct;
    std::string_view wrong;  // followed by the right answer
    std::string_view resultBefore;
    std::string_view resultAfter;
    std::string_view practiceHarder;
    std::string_view beginToLearn;
    std::string_view excellentBefore;
    std::string_view excellentAfter;
    std::string_view bankReward;  // a line before the balance; empty where there is none
    std::string_view bankBefore;
    std::string_view bankAfter;
    std::string_view tryAgain;

    std::span<const std::string_view> farewell;  // lines
};

inline constexpr std::array<std::string_view, 3> FinnishFarewell{
    "HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?"_cp,
    " Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?"_cp,
    "imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !"_cp,
};

// The maker's address is a placeholder until a real one is given.
inline constexpr std::array<std::string_view, 4> EnglishFarewell{
    "Bye Bye !"_cp,
    "Do You need a family tree or an account book program ??"_cp,
    "Contact vokko@example.com or upload"_cp,
    "vokko*.zip... newest: vokko361.zip !!!"_cp,
};

// mathdrill's Finnish; mathdrill-fi starts from it too.
inline constexpr DrillTexts FinnishTexts{
    .namePrompt = "anna NIMESI"_cp,
    .nameRefusal = "tällä nimellä ei voi pelata, keksi toinen nimi!"_cp,
    .saveRefused = "tuloksiasi ei voi tallentaa tällä nimellä!"_cp,
    .resultsLost = "kaikkia tuloksiasi ei saatu opettajan listaan!"_cp,
    .greetingCountBefore = ", sinulla on jo: "_cp,
    .greetingCountAfter = " hienoa tulosta!"_cp,
    .greetingBalanceBefore = "\"PANKISSA\" on jo : "_cp,
    .greetingBalanceAfter = " markkaa!!"_cp,
    .balanceBoxAfter = " MARKKAA !"_cp,
    .levelChoice = "vaikeusaste: \"1\"=1...5  \"2\"=1...10   \"3\"=1...30   \"4\"=1..60"_cp,
    .levelEnter = "ja paina \"enter\""_cp,
    .setIntroduction = "SAAT NYT viisi LASKUTEHTÄVÄÄ ,"_cp,
    .correct = "OIKEIN !!"_cp,
    .wrong = "väärin,oikea vastaus on "_cp,
    .resultBefore = ", SAIT VIIDESTÄ TEHTÄVÄSTÄ "_cp,
    .resultAfter = " OIKEAA VASTAUSTA"_cp,
    .practiceHarder = "HARJOITTELEPA AHKERAMMIN"_cp,
    .beginToLearn = "ALAT OPPIA"_cp,
    .excellentBefore = "OLET MESTARI...erinomaisia tuloksia on jo "_cp,
    .excellentAfter = "kappaletta!"_cp,
    .bankReward = "jokaisesta kiitettävästä tuloksesta on luvassa 20 pennin palkkio!"_cp,
    .bankBefore = "SINULLA on jo hankittuna: "_cp,
    .bankAfter = " markkaa !"_cp,
    .tryAgain = "yritätkö uudestaan? K/E ?"_cp,
    .farewell = FinnishFarewell,
};

// mathdrill's English.
inline constexpr DrillTexts EnglishTexts{
    .namePrompt = "type your name"_cp,
    .nameRefusal = "you can't use that name, please choose another one!"_cp,
    .saveRefused = "your results can't be saved under that name!"_cp,
    .resultsLost = "not all your results could go on the teacher's list!"_cp,
    .greetingCountBefore = ", You have already got: "_cp,
    .greetingCountAfter = " fine results!"_cp,
    .greetingBalanceBefore = "\"in \"BANK\" : "_cp,
    .greetingBalanceAfter = " !!"_cp,
    .balanceBoxAfter = " !"_cp,
    .levelChoice = "choose level: \"1\"=1...5  \"2\"=1...10   \"3\"=1...30   \"4\"=1..60"_cp,
    .levelEnter = "and press Enter"_cp,
    .setIntroduction = "Now You have to solve 5 problems"_cp,
    .correct = "CORRECT !"_cp,
    .wrong = "wrong, the wright answer is "_cp,
    .resultBefore = ", You got "_cp,
    .resultAfter = " right answers in these five problems"_cp,
    .practiceHarder = "Practice harder !!"_cp,
    .beginToLearn = "You begin to learn"_cp,
    .excellentBefore = "VERY GOOD... You have already "_cp,
    .excellentAfter = " EXCELLENT results !"_cp,
    .bankReward = {},
    .bankBefore = " Your SALDO is: "_cp,
    .bankAfter = " !!!"_cp,
    .tryAgain = "Try again ? Y/N "_cp,
    .farewell = EnglishFarewell,
};

}  // namespace drill
