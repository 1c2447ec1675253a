// The dialogue of mathdrill: the name loop with its switch to English, the level, then the
// drills' common sets and farewell.
#include "mathdrill/drill_dialogue.h"

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "text/cp437.h"
#include "drill/drill.h"
#include "mathdrill/drill_problem.h"

using namespace text::cp437::literals;

namespace mathdrill {
namespace {

constexpr drill::Edition BilingualEdition{
    .finnish = &drill::FinnishTexts,
    .english = &drill::EnglishTexts,
    .againAnswers = "EKNYekny",
    .yesAnswers = "KYky",
    .boxAfterRating = false,
};

bool isEnglishRequest(std::string_view name) { return name == "E" || name == "e"; }

// Asks for the name until one names a usable record, switching to English on "E"; then loads
// the child's record or makes a new one.
void chooseName(console::Console& console, drill::DrillState& state) {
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
        if (!drill::isUsableName(state.nameBuffer)) {
            console.writeLine(state.texts().nameRefusal);
            continue;
        }
        console.writeLine();
        switch (drill::openRecord(console, state)) {
            case drill::RecordOpening::Created:
                return;
            case drill::RecordOpening::Loaded:
                drill::writeGreeting(console, state);
                return;
            case drill::RecordOpening::NotARecord:
                // The file changed into something that is not a record since the check.
                console.writeLine(state.texts().nameRefusal);
                break;
        }
    }
}

const LevelLimits& chooseLevel(console::Console& console, drill::DrillState& state) {
    state.rightAnswers = 0;
    console.textColor(console::Yellow);
    state.again = 'k';
    console.writeLine(state.texts().setIntroduction);
    while (true) {
        console.writeLine(state.texts().levelChoice);
        console.writeLine(state.texts().levelEnter);
        // A level that is not a number is asked for again, like one out of range.
        if (const auto number = console.readInteger()) {
            const auto level = static_cast<std::int16_t>(static_cast<std::uint16_t>(*number));
            if (const LevelLimits* limits = findLevel(level)) return *limits;
        }
    }
}

}  // namespace

void runDrill(console::Console& console) {
    drill::DrillState state(BilingualEdition);
    console.clearScreen();
    console.writeLine();
    console.setCursorShape(5, 7);
    console.writeLine("if you are english, then type E+Enter"_cp);
    chooseName(console, state);
    const LevelLimits& level = chooseLevel(console, state);
    drill::runSets(console, state,
                   [&level](console::Console& drawing) { return generateProblem(drawing, level); });
    drill::sayFarewell(console, state);
    console.setCursorShape(5, 7);
}

}  // namespace mathdrill
