// The drills' common dialogue: the record's screens, the set loop, the rating and the farewell.
// Each edition brings its texts, its generator and its own start, name and level steps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "drill/problem.h"
#include "drill/texts.h"
#include "player_record/player_record.h"
#include "results_log/results_log.h"
#include "sets/sets.h"
#include "text/language.h"

namespace drill {

using Language = text::Language;

using sets::ProblemsPerSet;
using SetRating = sets::Rating;
using sets::rateSet;

// One problem as the child answered it.
struct AnsweredProblem {
    std::string problem;  // as shown, without its "=? ": "+3+4-2"
    std::int16_t answer = 0;
    bool right = false;
    // From the moment the problem was shown to the answer, on the console's clock.
    std::int64_t milliseconds = 0;
};

// What sets one edition's dialogue apart from the other's.
struct Edition {
    const DrillTexts* finnish;
    const DrillTexts* english;      // nullptr for an edition in Finnish alone
    std::string_view againAnswers;  // the letters the try-again question takes
    std::string_view yesAnswers;    // those of them that start another set
    // mathdrill-fi leaves the excellent rating's last text open, redraws the box behind the
    // rating and again after its line end.
    bool boxAfterRating;
};

// Draws the next problem and writes it at the cursor, with no line end.
using ProblemGenerator = std::function<Problem(console::Console&)>;

// What lives for one child's whole run: the edition, the language and the record.
struct DrillState {
    explicit DrillState(const Edition& drillEdition) : edition(&drillEdition) {}

    const Edition* edition;
    Language language = Language::Finnish;
    player_record::PlayerFile player;
    // The level chosen, where the edition has levels; it goes into the results log.
    std::optional<int> level;
    // Where each finished set is logged; none: no log is kept.
    results_log::ResultsLog* log = nullptr;
    // Told of each problem as soon as it is answered, so that a set left in the middle
    // leaves its answered problems; none: nobody is told.
    std::function<void(console::Console&, const DrillState&, const AnsweredProblem&)>
        problemAnswered;
    // The record's file was found replaced at a save: the child has been told, and nothing
    // more is written.
    bool recordLost = false;

    const DrillTexts& texts() const;
};

// Logs the run's answered problems and finished sets in log; none: no log is kept.
void keepLog(DrillState& state, results_log::ResultsLog* log);

using RecordOpening = player_record::OpenStatus;
// Opens the record of the typed name (code page 437): creates it when the name names no
// file, or reads the existing one. Refused or NotARecord when the name cannot be a child's
// record. A failed file step ends the program with the run-time error report, so Failed is
// never returned.
RecordOpening openRecord(console::Console& console, DrillState& state, std::string_view name);

// Adds the results not yet stored to the record's file. True when they are stored; false,
// with nothing written, when the file was replaced (the child is then told by the caller).
bool saveRecord(console::Console& console, DrillState& state);

// The two greeting lines for a loaded record: its stored name, count and balance.
void writeGreeting(console::Console& console, const DrillState& state);
// Redraws the balance at column 60, row 2 in the current colour and puts the cursor back.
void drawBalanceBox(console::Console& console, const DrillState& state);

// Runs sets of five with generate, the first at once and each next one while the answer to
// the try-again question asks for it: each set, its rating and the question. An excellent set
// is stored as soon as it is rated, so that a run cut short keeps it; then every set goes into
// the results log.
void runSets(console::Console& console, DrillState& state, const ProblemGenerator& generate);

// A line when sets of this run are missing from the results log, the farewell lines and
// tune, then whatever is not stored yet saved.
void sayFarewell(console::Console& console, DrillState& state);

}  // namespace drill
