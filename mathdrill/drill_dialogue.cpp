// The dialogue of mathdrill: name loop, level loop, sets of five, rating, farewell.
#include "mathdrill/drill_dialogue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "mathdrill/drill_problem.h"
#include "mathdrill/player_record.h"

namespace mathdrill {
namespace {

struct DrillTexts {
    std::string_view namePrompt;
    std::string_view setIntroduction;
    std::string_view levelChoice;
    std::string_view levelEnter;
    std::string_view correct;
    std::string_view wrong;
    std::string_view resultBefore;
    std::string_view resultAfter;
    std::string_view practiceHarder;
    std::string_view beginToLearn;
    std::string_view excellentBefore;
    std::string_view excellentAfter;
    std::string_view tryAgain;
};

constexpr DrillTexts FinnishTexts{
    "anna NIMESI"_cp,
    "SAAT NYT viisi LASKUTEHTÄVÄÄ ,"_cp,
    "vaikeusaste: \"1\"=1...5  \"2\"=1...10   \"3\"=1...30   \"4\"=1..60"_cp,
    "ja paina \"enter\""_cp,
    "OIKEIN !!"_cp,
    "väärin,oikea vastaus on "_cp,
    ", SAIT VIIDESTÄ TEHTÄVÄSTÄ "_cp,
    " OIKEAA VASTAUSTA"_cp,
    "HARJOITTELEPA AHKERAMMIN"_cp,
    "ALAT OPPIA"_cp,
    "OLET MESTARI...erinomaisia tuloksia on jo "_cp,
    "kappaletta!"_cp,
    "yritätkö uudestaan? K/E ?"_cp,
};

constexpr DrillTexts EnglishTexts{
    "type your name"_cp,
    "Now You have to solve 5 problems"_cp,
    "choose level: \"1\"=1...5  \"2\"=1...10   \"3\"=1...30   \"4\"=1..60"_cp,
    "and press Enter"_cp,
    "CORRECT !"_cp,
    "wrong, the wright answer is "_cp,
    ", You got "_cp,
    " right answers in these five problems"_cp,
    "Practice harder !!"_cp,
    "You begin to learn"_cp,
    "VERY GOOD... You have already "_cp,
    " EXCELLENT results !"_cp,
    "Try again ? Y/N "_cp,
};

// The maker's address in the English farewell; a placeholder until a real one is given.
constexpr std::string_view ContactAddress = "vokko@example.com"_cp;

constexpr std::array<console::Note, 3> RightTune{{{400, 200}, {300, 500}, {400, 100}}};
constexpr std::array<console::Note, 1> WrongTune{{{40, 500}}};
constexpr std::array<console::Note, 3> AgainTune{{{300, 400}, {600, 200}, {800, 300}}};
constexpr std::array<console::Note, 6> FarewellTune{
    {{600, 200}, {800, 300}, {300, 400}, {600, 200}, {800, 300}, {300, 400}}};

constexpr int ProblemsPerSet = 5;

struct DrillState {
    Language language = Language::Finnish;
    std::string nameBuffer;
    PlayerFile player;
    const LevelLimits* level = nullptr;
    int rightAnswers = 0;
    Problem problem;
    std::int16_t answer = 0;
    char again = 'k';

    const DrillTexts& texts() const {
        return language == Language::Finnish ? FinnishTexts : EnglishTexts;
    }
};

bool isEnglishRequest(std::string_view name) { return name == "E" || name == "e"; }

// Asks for the name until one names a usable record, switching to English on "E"; then loads
// the child's record or makes a new one.
void chooseName(console::Console& console, DrillState& state) {
    while (true) {
        if (isEnglishRequest(state.nameBuffer)) state.language = Language::English;
        console.writeLine();
        console.writeLine();
        console.textColor(console::LightRed);
        console.writeLine(state.texts().namePrompt);
        state.nameBuffer = console.readLine(255);
        console.clearScreen();
        console.writeLine();
        if (isEnglishRequest(state.nameBuffer) || state.nameBuffer.empty()) continue;
        if (checkPlayerName(state.nameBuffer) != NameCheck::Usable) {
            console.writeLine(nameRefusal(state.language));
            continue;
        }
        console.writeLine();
        if (!playerFileExists(state.nameBuffer)) {
            createPlayerRecord(console, state.player, state.nameBuffer);
            return;
        }
        if (loadPlayerRecord(console, state.player, state.nameBuffer, state.language)) return;
        // The file changed into something that is not a record since the check.
        console.writeLine(nameRefusal(state.language));
    }
}

void chooseLevel(console::Console& console, DrillState& state) {
    state.rightAnswers = 0;
    console.textColor(console::Yellow);
    state.again = 'k';
    console.writeLine(state.texts().setIntroduction);
    while (state.level == nullptr) {
        console.writeLine(state.texts().levelChoice);
        console.writeLine(state.texts().levelEnter);
        // A level that is not a number is asked for again, like one out of range.
        if (const auto number = console.readInteger()) {
            state.level = findLevel(static_cast<std::int16_t>(static_cast<std::uint16_t>(*number)));
        }
    }
}

void runSet(console::Console& console, DrillState& state) {
    const DrillTexts& texts = state.texts();
    console.textColor(console::Yellow);
    for (int problemNumber = 1; problemNumber <= ProblemsPerSet; ++problemNumber) {
        state.problem = generateProblem(console, *state.level);
        if (readAnswer(console, state.problem, state.answer)) {
            console.writeLine(texts.correct);
            console.playTune(RightTune);
            ++state.rightAnswers;
        } else {
            console.writeText(texts.wrong);
            console.writeText(int{state.problem.expectedResult});
            console.writeLine();
            console.playTune(WrongTune);
        }
        drawBalanceBox(console, state.player, state.language);
    }
    console.writeLine();
    console.writeText(texts.resultBefore);
    console.writeText(state.rightAnswers);
    console.writeLine(texts.resultAfter);
    // Drops what is left of the last answer's line, its line end at least.
    console.skipLine();
}

void rateSet(console::Console& console, DrillState& state) {
    const DrillTexts& texts = state.texts();
    if (state.rightAnswers <= 1) {
        console.writeText(texts.practiceHarder);
        return;
    }
    if (state.rightAnswers <= 3) {
        console.textColor(console::Yellow);
        console.writeText(texts.beginToLearn);
        return;
    }
    console.textColor(console::Red);
    state.player.addExcellentResult();
    const std::int16_t count = state.player.excellentCount();
    console.writeText(texts.excellentBefore);
    console.writeText(int{count});
    console.writeLine(texts.excellentAfter);
    if (count % 5 != 0) return;
    console.textColor(console::LightRed);
    console.writeLine();
    if (state.language == Language::Finnish) {
        console.writeLine("jokaisesta kiitettävästä tuloksesta on luvassa 20 pennin palkkio!"_cp);
        console.writeText("SINULLA on jo hankittuna: "_cp);
        console.writeText(balanceText(count));
        console.writeLine(" markkaa !"_cp);
    } else {
        console.writeText(" Your SALDO is: "_cp);
        console.writeText(balanceText(count));
        console.writeLine(" !!!"_cp);
    }
}

bool isAgainAnswer(char character) {
    return std::string_view("EKNYekny").find(character) != std::string_view::npos;
}

bool isYes(char character) {
    return character == 'K' || character == 'Y' || character == 'k' || character == 'y';
}

// Asks until the character read is one of the eight letters; each refused character of the
// typed line, its CR and LF included, asks once more.
void askAgain(console::Console& console, DrillState& state) {
    do {
        console.writeLine(state.texts().tryAgain);
        state.again = console.readChar();
    } while (!isAgainAnswer(state.again));
}

void sayFarewell(console::Console& console, const DrillState& state) {
    if (state.language == Language::Finnish) {
        console.writeLine("HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?"_cp);
        console.writeLine(" Joko olet tutustunut TALKOORA-SUKUPUUOHJELMAAN sekä KASSIOLAAN ?"_cp);
        console.writeLine("imuroi tiedosto \"vokko*.zip\"... siitä ne löydät !"_cp);
    } else {
        console.writeLine("Bye Bye !"_cp);
        console.writeLine("Do You need a family tree or an account book program ??"_cp);
        console.writeText("Contact "_cp);
        console.writeText(ContactAddress);
        console.writeLine(" or upload"_cp);
        console.writeLine("vokko*.zip... newest: vokko361.zip !!!"_cp);
    }
    console.playTune(FarewellTune);
}

}  // namespace

void runDrill(console::Console& console) {
    DrillState state;
    console.clearScreen();
    console.writeLine();
    console.setCursorShape(5, 7);
    console.writeLine("if you are english, then type E+Enter"_cp);
    chooseName(console, state);
    chooseLevel(console, state);
    while (isYes(state.again)) {
        runSet(console, state);
        rateSet(console, state);
        console.writeLine();
        askAgain(console, state);
        if (!isYes(state.again)) break;
        state.rightAnswers = 0;
        console.playTune(AgainTune);
    }
    sayFarewell(console, state);
    savePlayerRecord(console, state.player);
    console.setCursorShape(5, 7);
}

}  // namespace mathdrill
