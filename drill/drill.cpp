// The drills' common dialogue: the sets of five, their rating, the question and the farewell.
#include "drill/drill.h"

#include "drill/tunes.h"

namespace drill {
namespace {

// One set of five problems; gives its right answers.
int runSet(console::Console& console, DrillState& state, const ProblemGenerator& generate) {
    const DrillTexts& texts = state.texts();
    int rightAnswers = 0;
    console.textColor(console::Yellow);
    for (int problemNumber = 1; problemNumber <= ProblemsPerSet; ++problemNumber) {
        const Problem problem = generate(console);
        const std::int64_t shownAt = console.monotonicMs();
        const std::int16_t answer = readAnswer(console);
        if (state.problemAnswered) {
            state.problemAnswered(
                console, state,
                {problemExpression(problem), answer, answer == problem.expectedResult,
                 console.monotonicMs() - shownAt});
        }
        if (answer == problem.expectedResult) {
            console.writeLine(texts.correct);
            console.playTune(RightTune);
            ++rightAnswers;
        } else {
            console.writeText(texts.wrong);
            console.writeText(int{problem.expectedResult});
            console.writeLine();
            console.playTune(WrongTune);
        }
        drawBalanceBox(console, state);
    }
    console.writeLine();
    console.writeText(texts.resultBefore);
    console.writeText(rightAnswers);
    console.writeLine(texts.resultAfter);
    // Drops what is left of the last answer's line, its line end at least.
    console.skipLine();
    return rightAnswers;
}

void writeBankReport(console::Console& console, const DrillState& state, std::int16_t count) {
    const DrillTexts& texts = state.texts();
    console.textColor(console::LightRed);
    console.writeLine();
    if (!texts.bankReward.empty()) console.writeLine(texts.bankReward);
    console.writeText(texts.bankBefore);
    console.writeText(player_record::balanceText(count));
    console.writeLine(texts.bankAfter);
}

// The rating's text; an excellent set adds to the record, and every fifth one brings the
// bank report. False when the excellent result could not be stored.
bool writeRating(console::Console& console, DrillState& state, int rightAnswers) {
    const DrillTexts& texts = state.texts();
    switch (rateSet(rightAnswers)) {
        case SetRating::PracticeHarder:
            console.writeText(texts.practiceHarder);
            return true;
        case SetRating::BeginToLearn:
            console.textColor(console::Yellow);
            console.writeText(texts.beginToLearn);
            return true;
        case SetRating::Excellent:
            break;
    }
    const bool boxAfterRating = state.edition->boxAfterRating;
    console.textColor(console::Red);
    state.player.addExcellentResult();
    const bool stored = saveRecord(console, state);
    const std::int16_t count = state.player.excellentCount();
    console.writeText(texts.excellentBefore);
    console.writeText(int{count});
    if (boxAfterRating) {
        console.writeText(texts.excellentAfter);
    } else {
        console.writeLine(texts.excellentAfter);
    }
    if (count % 5 == 0) writeBankReport(console, state, count);
    if (boxAfterRating) drawBalanceBox(console, state);
    return stored;
}

// Asks until the character read is one the edition takes; each refused character of the
// typed line, its CR and LF included, asks once more. True when it asks for another set.
bool askAgain(console::Console& console, const DrillState& state) {
    char again = '\0';
    do {
        console.writeLine(state.texts().tryAgain);
        again = console.readChar();
    } while (state.edition->againAnswers.find(again) == std::string_view::npos);
    return state.edition->yesAnswers.find(again) != std::string_view::npos;
}

}  // namespace

const DrillTexts& DrillState::texts() const {
    if (language == Language::English && edition->english != nullptr) return *edition->english;
    return *edition->finnish;
}

void keepLog(DrillState& state, results_log::ResultsLog* log) {
    state.log = log;
    if (log == nullptr) return;
    state.problemAnswered = [log](console::Console& console, const DrillState& answering,
                                  const AnsweredProblem& problem) {
        log->addProblem(answering.player.fileName, answering.level, problem.problem, problem.answer,
                        problem.right, problem.milliseconds,
                        [&console] { console.delayMs(fileio::LockPauseMs); });
    };
}

RecordOpening openRecord(console::Console& console, DrillState& state, std::string_view name) {
    // Ctrl-C, a hang-up or SIGTERM ends a wait for the directory's lock at once.
    const player_record::OpenResult opened = player_record::openPlayerRecord(
        state.player, name, [&console] { console.delayMs(fileio::LockPauseMs); });
    console::guard(console, opened);
    return opened.status;
}

bool saveRecord(console::Console& console, DrillState& state) {
    if (state.recordLost) return false;
    // Ctrl-C, a hang-up or SIGTERM ends the wait for another drill's lock at once.
    const player_record::FileResult saved = player_record::savePlayerRecord(
        state.player, [&console] { console.delayMs(fileio::LockPauseMs); });
    console::guard(console, saved);
    state.recordLost = !saved.done();
    return saved.done();
}

void writeGreeting(console::Console& console, const DrillState& state) {
    const DrillTexts& texts = state.texts();
    const std::int16_t count = state.player.excellentCount();
    console.writeText(state.player.record.playerName());
    console.writeText(texts.greetingCountBefore);
    console.writeText(int{count});
    console.writeLine(texts.greetingCountAfter);
    console.writeText(texts.greetingBalanceBefore);
    console.writeText(player_record::balanceText(count));
    console.writeLine(texts.greetingBalanceAfter);
}

void drawBalanceBox(console::Console& console, const DrillState& state) {
    const int column = console.whereX();
    const int row = console.whereY();
    console.gotoXY(60, 2);
    console.writeText(std::string(19, ' '));
    console.gotoXY(60, 2);
    console.writeText(player_record::balanceText(state.player.excellentCount()));
    console.writeText(state.texts().balanceBoxAfter);
    console.gotoXY(column, row);
}

void runSets(console::Console& console, DrillState& state, const ProblemGenerator& generate) {
    for (;;) {
        const int rightAnswers = runSet(console, state, generate);
        const bool stored = writeRating(console, state, rightAnswers);
        if (state.log != nullptr) {
            state.log->addSet(state.player.fileName, state.level, rightAnswers,
                              [&console] { console.delayMs(fileio::LockPauseMs); });
        }
        // It ends the rating text, or gives an empty line after a bank report.
        console.writeLine();
        if (!stored) console.writeLine(state.texts().saveRefused);
        if (state.edition->boxAfterRating) drawBalanceBox(console, state);
        if (!askAgain(console, state)) break;
        console.playTune(AgainTune);
    }
}

void sayFarewell(console::Console& console, DrillState& state) {
    // A teacher who counts on the log hears of it from the child.
    if (state.log != nullptr && state.log->lost()) console.writeLine(state.texts().resultsLost);
    for (const std::string_view line : state.texts().farewell) console.writeLine(line);
    console.playTune(FarewellTune);
    // Every excellent result was stored when it was rated; only one whose save found the
    // file replaced is left, and that file is not written.
    if (state.player.earned > 0 && !state.recordLost && !saveRecord(console, state)) {
        console.writeLine(state.texts().saveRefused);
    }
}

}  // namespace drill
