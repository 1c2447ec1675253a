// Helpers shared by the drills' tests.
#include "tests/drill/drill_test_support.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "tests/support/file_fixtures.h"

namespace drill_test {

// Turns files into byte vectors and back, and plays the typist for a program under test. Steps
// wait in a queue; when the program reads again after taking every byte typed so far, the next
// step is typed, with its answer worked out from the last problem in the transcript. The counts of
// typed and delivered bytes decide when that is, so both must cover the same keys.
std::optional<Bytes> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes = test_support::readFile(path);
    return Bytes(bytes.begin(), bytes.end());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    test_support::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

Bytes recordBytes(std::int16_t count, std::string_view cp437Name) {
    const std::string record = test_support::playerRecord(count, cp437Name);
    return Bytes(record.begin(), record.end());
}

std::optional<int> lastProblemValue(std::string_view text) {
    const std::size_t end = text.rfind("=? ");
    if (end == std::string_view::npos) return std::nullopt;
    std::size_t begin = end;
    // The walk back stops at the first character that is neither digit nor sign: "!+12-7=? "
    // leaves "+12-7". The cast matters because isdigit is undefined for negative values, which a
    // non-ASCII char can have.
    while (begin > 0 && (std::isdigit(static_cast<unsigned char>(text[begin - 1])) ||
                         text[begin - 1] == '+' || text[begin - 1] == '-')) {
        --begin;
    }
    // A problem always starts with "+"; the box text before it ends in "!".
    const std::string_view problem = text.substr(begin, end - begin);
    if (problem.empty() || problem[0] != '+') return std::nullopt;
    int value = 0;
    std::size_t at = 0;
    // Each round takes one sign and the digits after it: "+12-7" adds 12, then -7, and gives 5.
    while (at < problem.size()) {
        const int sign = problem[at] == '-' ? -1 : 1;
        ++at;
        int number = 0;
        while (at < problem.size() && std::isdigit(static_cast<unsigned char>(problem[at]))) {
            number = number * 10 + (problem[at] - '0');
            ++at;
        }
        value += sign * number;
    }
    return value;
}

ChildHost& ChildHost::keys(std::string bytes) {
    steps_.push_back({Step::Kind::Keys, std::move(bytes)});
    return *this;
}

ChildHost& ChildHost::right(std::string after) {
    steps_.push_back({Step::Kind::Right, std::move(after)});
    return *this;
}

ChildHost& ChildHost::wrong(std::string after) {
    steps_.push_back({Step::Kind::Wrong, std::move(after)});
    return *this;
}

ChildHost& ChildHost::think(int milliseconds) {
    steps_.push_back({Step::Kind::Think, {}, milliseconds});
    return *this;
}

ChildHost& ChildHost::rightSet(int rightCount) {
    // The right answers come first: a count of 3 queues three right and then two wrong.
    for (int i = 0; i < 5; ++i) {
        if (i < rightCount) {
            right();
        } else {
            wrong();
        }
    }
    return *this;
}

console::InputEvent ChildHost::readTerminal(std::string& bytes, int timeoutMs) {
    // Thinking starts only when no typed key is left unread, so the time falls between two
    // answers; think steps in a row add up.
    while (delivered_ == typed_ && !steps_.empty() && steps_.front().kind == Step::Kind::Think) {
        sleepMs(steps_.front().milliseconds);
        steps_.pop_front();
    }
    if (delivered_ == typed_ && !steps_.empty()) {
        const Step step = steps_.front();
        steps_.pop_front();
        std::string typed;
        if (step.kind != Step::Kind::Keys) {
            const auto value = lastProblemValue(transcriptText());
            if (!value) throw std::logic_error("an answer step, but no problem on the screen");
            typed = std::to_string(step.kind == Step::Kind::Right ? *value : *value + 1);
        }
        // For a Keys step nothing precedes the text; for an answer the number does.
        typed += step.text;
        type(typed);
        typed_ += typed.size();
    }
    // The buffer may already hold earlier input, so only its growth counts as delivered.
    const std::size_t before = bytes.size();
    const console::InputEvent event = MemoryHost::readTerminal(bytes, timeoutMs);
    delivered_ += bytes.size() - before;
    return event;
}

std::string withProblemsHidden(std::string text) {
    // Matches two or three numbers and needs a typed answer, which may be negative; a problem
    // still unanswered is left as it is.
    static const std::regex problem(R"(\+\d+[-+]\d+([-+]\d+)?=\? -?\d+)");
    static const std::regex correction(R"((vastaus on |answer is )\d+)");
    return std::regex_replace(std::regex_replace(text, problem, "<problem>"), correction, "$1<n>");
}

}  // namespace drill_test
