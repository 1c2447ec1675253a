// The figures of the report: the sets and problems of the logs added up per child.
#include <algorithm>
#include <cstdint>

#include "class_report/class_report.h"
#include "sets/sets.h"

namespace class_report {
namespace {

// The most problems a set left in the middle can have answered.
constexpr int LeftSetMost = sets::ProblemsPerSet - 1;

std::size_t placeOf(const std::string& program, std::optional<int> level) {
    if (program != "mathdrill" || !level || *level < 1 || *level > static_cast<int>(Levels)) {
        return FinnishDrill;
    }
    return static_cast<std::size_t>(*level - 1);
}

void add(Answers& answers, int asked, int right) {
    answers.asked += asked;
    answers.right += right;
}

void seeDay(ChildFigures& child, const std::string& day) {
    if (child.firstDay.empty() || day < child.firstDay) child.firstDay = day;
    if (day > child.lastDay) child.lastDay = day;
}

// The numbers of a problem's text and the signs before them, or nothing when it is not one.
struct Step {
    char sign;
    int number;
};
std::vector<Step> stepsOf(std::string_view problem) {
    std::vector<Step> steps;
    std::size_t at = 0;
    while (at < problem.size()) {
        const char sign = problem[at++];
        if (sign != '+' && sign != '-') return {};
        int number = 0;
        std::size_t digits = 0;
        while (at < problem.size() && problem[at] >= '0' && problem[at] <= '9' && digits < 3) {
            number = number * 10 + (problem[at++] - '0');
            ++digits;
        }
        if (digits == 0) return {};
        steps.push_back({sign, number});
    }
    if (steps.size() < 2 || steps.front().sign != '+') return {};
    return steps;
}

// A step from a number of 0 or more that gives one of 0 or more, whose ones do not fit in
// the ten they start in: 8 + 5, 45 + 38, 13 − 6. Reaching a ten (8 + 2) or starting from one
// (10 − 3) is no crossing.
bool crossesATen(int from, char sign, int number, int to) {
    if (from < 0 || to < 0) return false;
    const int ones = from % 10;
    return sign == '+' ? ones + number % 10 > 10 : ones != 0 && ones < number % 10;
}

}  // namespace

bool isProblem(std::string_view problem) { return !stepsOf(problem).empty(); }

std::vector<Kind> kindsOf(std::string_view problem) {
    const std::vector<Step> steps = stepsOf(problem);
    if (steps.empty()) return {};
    bool crosses = false;
    bool subtraction = false;
    int value = steps.front().number;
    for (std::size_t k = 1; k < steps.size(); ++k) {
        const int next = steps[k].sign == '+' ? value + steps[k].number : value - steps[k].number;
        crosses = crosses || crossesATen(value, steps[k].sign, steps[k].number, next);
        subtraction = subtraction || steps[k].sign == '-';
        value = next;
    }
    std::vector<Kind> kinds;
    if (crosses) kinds.push_back(Kind::CrossesTen);
    if (value >= 10) kinds.push_back(Kind::ResultTenOrMore);
    if (subtraction) kinds.push_back(Kind::Subtraction);
    return kinds;
}

void Tally::addSet(const SetLine& line) {
    ChildFigures& child = children_[line.name];
    const std::size_t place = placeOf(line.program, line.level);
    ++child.played;
    ++child.finished;
    if (sets::rateSet(line.right) == sets::Rating::Excellent) ++child.excellent;
    add(child.answers, sets::ProblemsPerSet, line.right);
    ++child.setsAt[place];
    add(child.answersAt[place], sets::ProblemsPerSet, line.right);
    DayFigures& day = child.days[line.when.day];
    ++day.played;
    ++day.finished;
    add(day.answers, sets::ProblemsPerSet, line.right);
    seeDay(child, line.when.day);
    if (keepSetTimes_) {
        streams_[{line.name, line.program}].setTimes.push_back(static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(line.when.utcSeconds, 0, UINT32_MAX)));
    }
}

void Tally::leave(ChildFigures& child, Stream& stream, const Kept& problem) {
    const int right = problem.right ? 1 : 0;
    ++stream.leftOver;
    add(child.answers, 1, right);
    add(child.answersAt[problem.place], 1, right);
    add(child.days[problem.day].answers, 1, right);
    stream.lastDay = problem.day;
    stream.lastPlace = problem.place;
}

void Tally::closeSet(ChildFigures& child, Stream& stream) {
    ++stream.nextSet;
    // The problems kept back were the set's own: its line has counted them.
    stream.recentCount = 0;
    countLeftSets(child, stream);
}

void Tally::countLeftSets(ChildFigures& child, Stream& stream) {
    if (stream.leftOver == 0) return;
    const int left = (stream.leftOver + LeftSetMost - 1) / LeftSetMost;
    child.played += left;
    child.setsAt[stream.lastPlace] += left;
    child.days[stream.lastDay].played += left;
    stream.leftOver = 0;
}

void Tally::addProblem(const ProblemLine& line) {
    if (!problemLog_) {
        problemLog_ = true;
        // A clock set back while the drills ran leaves set lines out of order.
        for (auto& [key, stream] : streams_) std::ranges::sort(stream.setTimes);
    }
    ChildFigures& child = children_[line.name];
    Stream& stream = streams_[{line.name, line.program}];
    stream.program = line.program;
    while (stream.nextSet < stream.setTimes.size() &&
           stream.setTimes[stream.nextSet] < line.when.utcSeconds) {
        closeSet(child, stream);
    }
    Kept problem{placeOf(line.program, line.level), line.right, line.when.day};
    if (stream.nextSet == stream.setTimes.size()) {
        // No set line is to come for it.
        leave(child, stream, problem);
    } else {
        // The next set's own are its last five before its line; an older one was of a set
        // left in the middle.
        const std::size_t capacity = stream.recent.size();
        if (stream.recentCount == capacity) {
            leave(child, stream, stream.recent[stream.recentStart]);
            stream.recent[stream.recentStart] = std::move(problem);
            stream.recentStart = (stream.recentStart + 1) % capacity;
        } else {
            stream.recent[(stream.recentStart + stream.recentCount) % capacity] =
                std::move(problem);
            ++stream.recentCount;
        }
    }
    seeDay(child, line.when.day);
    const int right = line.right ? 1 : 0;
    if (!problemsOf_ || *problemsOf_ == line.name) add(child.problems[line.problem], 1, right);
    for (const Kind kind : kindsOf(line.problem)) {
        add(child.kinds[static_cast<std::size_t>(kind)], 1, right);
    }
}

ClassFigures Tally::finish(const std::string& collation) {
    for (auto& [key, stream] : streams_) {
        ChildFigures& child = children_[key.first];
        while (stream.nextSet < stream.setTimes.size()) closeSet(child, stream);
        countLeftSets(child, stream);
    }
    ClassFigures figures;
    figures.problemLog = problemLog_;
    for (auto& [name, child] : children_) {
        child.name = name;
        ChildFigures& total = figures.total;
        total.played += child.played;
        total.finished += child.finished;
        total.excellent += child.excellent;
        add(total.answers, child.answers.asked, child.answers.right);
        for (std::size_t k = 0; k < child.setsAt.size(); ++k) total.setsAt[k] += child.setsAt[k];
        if (!child.firstDay.empty()) {
            seeDay(total, child.firstDay);
            seeDay(total, child.lastDay);
        }
        figures.children.push_back(std::move(child));
    }
    children_.clear();
    streams_.clear();

    sortByName(figures.children, collation);
    return figures;
}

}  // namespace class_report
