// The dialogue of mathdrill-fi: its start and name, then the drills' common sets and closing.
#include "mathdrill-fi/finnish_drill.h"

#include <string>

#include "console/console.h"
#include "drill/drill.h"
#include "mathdrill-fi/two_operand_problem.h"
#include "text/cp437.h"

using namespace text::cp437::literals;

namespace mathdrill_fi {
namespace {

// The Finnish texts of mathdrill, with the few this edition words its own way.
constexpr drill::DrillTexts FinnishDrillTexts = [] {
    drill::DrillTexts texts = drill::FinnishTexts;
    texts.levelChoice = {};
    texts.levelEnter = {};
    texts.setIntroduction = "SAAT VIISI LASKUTEHTÄVÄÄ ,"_cp;
    texts.wrong = "VÄÄRIN,oikea vastaus on "_cp;
    texts.tryAgain = "VIELÄKÖ JATKAT? K/E ?"_cp;
    texts.farewell = std::span(drill::FinnishFarewell).first(1);
    return texts;
}();

constexpr drill::Edition FinnishEdition{
    .finnish = &FinnishDrillTexts,
    .english = nullptr,
    .againAnswers = "EKek",
    .yesAnswers = "Kk",
    .boxAfterRating = true,
};

// Asks for the name until it names a usable record, then loads the child's record or makes a
// new one. The line end of the typed name stays in the input unless a skipLine takes it.
void chooseName(console::Console& console, drill::DrillState& state) {
    const drill::DrillTexts& texts = state.texts();
    while (true) {
        console.textColor(console::LightRed);
        console.writeLine(texts.namePrompt);
        const std::string name = console.readString(255);
        if (name.empty()) {
            console.skipLine();
            continue;
        }
        const drill::RecordOpening opening = drill::openRecord(console, state, name);
        if (opening == drill::RecordOpening::Created) {
            // A new child's line end stays: the first answer read skips it as white space.
            console.writeLine();
            return;
        }
        console.skipLine();
        console.writeLine();
        if (opening == drill::RecordOpening::Loaded) {
            drill::writeGreeting(console, state);
            return;
        }
        console.writeLine(texts.nameRefusal);
        console.writeLine();
    }
}

// The whole run, from the first screen to the saved record.
void run(console::Console& console, drill::DrillState& state) {
    console.hideCursor();
    console.clearScreen(console::LightGrey, console::Black);
    console.writeLine();
    console.writeLine();
    console.writeLine();
    chooseName(console, state);

    console.textColor(console::Yellow);
    console.writeLine(state.texts().setIntroduction);
    console.writeLine();

    drill::runSets(console, state,
                   [](console::Console& drawing) { return generateTwoOperandProblem(drawing); });
    drill::sayFarewell(console, state);
}

}  // namespace

void runFinnishDrill(console::Console& console, results_log::ResultsLog* log) {
    drill::DrillState state(FinnishEdition);
    drill::keepLog(state, log);
    run(console, state);
}

}  // namespace mathdrill_fi
