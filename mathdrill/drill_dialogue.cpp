// The dialogue of mathdrill: the name loop with its switch to English, the level, then the
// drills' common sets and farewell.
#include "mathdrill/drill_dialogue.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "drill/drill.h"
#include "mathdrill/drill_problem.h"
#include "text/cp437.h"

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
    std::string name;
    while (true) {
        if (isEnglishRequest(name)) {
            state.language = Language::English;
            console.setLanguage(Language::English);
        }
        console.writeLine();
        console.writeLine();
        console.textColor(console::LightRed);
        console.writeLine(state.texts().namePrompt);
        name = console.readLine(255);
        console.clearScreen();
        console.writeLine();
        if (isEnglishRequest(name) || name.empty()) continue;
        switch (drill::openRecord(console, state, name)) {
            case drill::RecordOpening::Created:
                console.writeLine();
                return;
            case drill::RecordOpening::Loaded:
                console.writeLine();
                drill::writeGreeting(console, state);
                return;
            case drill::RecordOpening::Refused:
            case drill::RecordOpening::NotARecord:
            case drill::RecordOpening::Failed:  // ended the program already
                console.writeLine(state.texts().nameRefusal);
                break;
        }
    }
}

const LevelLimits& chooseLevel(console::Console& console, drill::DrillState& state) {
    console.textColor(console::Yellow);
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

// The whole run, from the first screen to the saved record.
void run(console::Console& console, drill::DrillState& state) {
    console.clearScreen();
    console.writeLine();
    console.setCursorShape(5, 7);
    console.writeLine(text::LineIn{Language::English, "if you are english, then type E+Enter"_cp});
    chooseName(console, state);
    const LevelLimits& level = chooseLevel(console, state);
    state.level = level.level;
    drill::runSets(console, state,
                   [&level](console::Console& drawing) { return generateProblem(drawing, level); });
    drill::sayFarewell(console, state);
    console.setCursorShape(5, 7);
}

}  // namespace

void runDrill(console::Console& console, results_log::ResultsLog* log) {
    drill::DrillState state(BilingualEdition);
    drill::keepLog(state, log);
    run(console, state);
}

}  // namespace mathdrill
