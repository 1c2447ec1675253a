// The dialogue of mathdrill-fi: name, sets of five, rating, the question to go on, closing.
#include "mathdrill-fi/finnish_drill.h"

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "mathdrill-fi/two_operand_problem.h"
#include "mathdrill/player_record.h"

namespace mathdrill_fi {
namespace {

using mathdrill::Language;

constexpr std::array<console::Note, 3> RightTune{{{400, 200}, {300, 500}, {400, 100}}};
constexpr std::array<console::Note, 1> WrongTune{{{40, 500}}};
constexpr std::array<console::Note, 3> AgainTune{{{300, 400}, {600, 200}, {800, 300}}};
constexpr std::array<console::Note, 6> ClosingTune{
    {{600, 200}, {800, 300}, {300, 400}, {600, 200}, {800, 300}, {300, 400}}};

constexpr int ProblemsPerSet = 5;

struct DrillState {
    std::string nameBuffer;
    mathdrill::PlayerFile player;
    int rightAnswers = 0;
    Problem problem;
    std::int16_t answer = 0;
    char again = 'k';
};

// Asks for the name until it names a usable record, then loads the child's record or makes a
// new one. The line end of the typed name stays in the input unless a skipLine takes it.
void chooseName(console::Console& console, DrillState& state) {
    while (true) {
        console.textColor(console::LightRed);
        console.writeLine("anna NIMESI"_cp);
        state.nameBuffer = console.readString(255);
        if (state.nameBuffer.empty()) {
            console.skipLine();
            continue;
        }
        const bool usable = mathdrill::checkPlayerName(state.nameBuffer) ==
                            mathdrill::NameCheck::Usable;
        if (usable && !mathdrill::playerFileExists(state.nameBuffer)) {
            console.writeLine();
            // The line end stays: the first answer read skips it as white space.
            mathdrill::createPlayerRecord(console, state.player, state.nameBuffer);
            return;
        }
        if (usable) {
            console.writeLine();
            const bool loaded = mathdrill::readPlayerRecord(console, state.player, state.nameBuffer);
            console.skipLine();
            if (loaded) {
                mathdrill::writeGreeting(console, state.player, Language::Finnish);
                return;
            }
        } else {
            console.skipLine();
            console.writeLine();
        }
        console.writeLine(mathdrill::nameRefusal(Language::Finnish));
        console.writeLine();
    }
}

std::int16_t readAnswer(console::Console& console) {
    std::optional<std::int32_t> number = console.readInteger();
    while (!number) number = console.readInteger();
    // Numbers beyond 16 bits count by their low 16 bits: 65542 answers 6.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*number));
}

void runSet(console::Console& console, DrillState& state) {
    console.textColor(console::Yellow);
    for (int problemNumber = 1; problemNumber <= ProblemsPerSet; ++problemNumber) {
        state.problem = generateTwoOperandProblem(console);
        state.answer = readAnswer(console);
        if (state.answer == state.problem.expectedResult) {
            console.writeLine("OIKEIN !!"_cp);
            console.playTune(RightTune);
            ++state.rightAnswers;
        } else {
            console.writeText("VÄÄRIN,oikea vastaus on "_cp);
            console.writeText(int{state.problem.expectedResult});
            console.writeLine();
            console.playTune(WrongTune);
        }
        mathdrill::drawBalanceBox(console, state.player, Language::Finnish);
    }
    console.writeLine();
    console.writeText(", SAIT VIIDESTÄ TEHTÄVÄSTÄ "_cp);
    console.writeText(state.rightAnswers);
    console.writeLine(" OIKEAA VASTAUSTA"_cp);
    // Drops what is left of the last answer's line, a second number on it too.
    console.skipLine();
}

// The rating, written without a line end.
void rateSet(console::Console& console, DrillState& state) {
    if (state.rightAnswers <= 1) {
        console.writeText("HARJOITTELEPA AHKERAMMIN"_cp);
        return;
    }
    if (state.rightAnswers <= 3) {
        console.textColor(console::Yellow);
        console.writeText("ALAT OPPIA"_cp);
        return;
    }
    console.textColor(console::Red);
    state.player.addExcellentResult();
    const std::int16_t count = state.player.excellentCount();
    console.writeText("OLET MESTARI...erinomaisia tuloksia "_cp);
    console.writeText("on jo "_cp);
    console.writeText(int{count});
    console.writeText("kappaletta!"_cp);
    if (count % 5 == 0) {
        console.textColor(console::LightRed);
        console.writeLine();
        console.writeLine("jokaisesta kiitettävästä tuloksesta on luvassa 20 pennin palkkio!"_cp);
        console.writeText("SINULLA on jo hankittuna: "_cp);
        console.writeText(mathdrill::balanceText(count));
        console.writeLine(" markkaa !"_cp);
    }
    mathdrill::drawBalanceBox(console, state.player, Language::Finnish);
}

bool isAgainAnswer(char character) {
    return character == 'E' || character == 'K' || character == 'e' || character == 'k';
}

// Asks until the character read is E or K; each refused character of the typed line, its CR
// and LF included, asks once more.
void askAgain(console::Console& console, DrillState& state) {
    do {
        console.writeLine("VIELÄKÖ JATKAT? K/E ?"_cp);
        state.again = console.readChar();
    } while (!isAgainAnswer(state.again));
}

}  // namespace

void runFinnishDrill(console::Console& console) {
    DrillState state;
    console.hideCursor();
    console.clearScreen(console::LightGrey, console::Black);
    console.writeLine();
    console.writeLine();
    console.writeLine();
    chooseName(console, state);

    state.rightAnswers = 0;
    console.textColor(console::Yellow);
    state.again = 'k';
    console.writeLine("SAAT VIISI LASKUTEHTÄVÄÄ ,"_cp);
    console.writeLine();

    while (state.again == 'K' || state.again == 'k') {
        runSet(console, state);
        rateSet(console, state);
        console.writeLine();
        mathdrill::drawBalanceBox(console, state.player, Language::Finnish);
        askAgain(console, state);
        if (state.again == 'E' || state.again == 'e') break;
        state.rightAnswers = 0;
        console.playTune(AgainTune);
    }

    console.writeLine("HARJOITELLAAN JOSKUS TOISEN KERRAN LISÄÄ, JOOKOS?"_cp);
    console.playTune(ClosingTune);
    mathdrill::savePlayerRecord(console, state.player);
}

}  // namespace mathdrill_fi
