// Helpers shared by the drills' tests.
#include "tests/mathdrill/drill_test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "console/cp437.h"

namespace drill_test {

// mkdtemp overwrites the X's in the buffer it gets, so the pattern has to be a writable string,
// and path_ is taken from it only afterwards. The new folder becomes the current directory of the
// whole process, so bare file names land in it until the destructor goes back.
ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "drill-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

// The current directory is restored before the folder is removed, so the process isn't left
// standing in a deleted one. The error_code overloads report failures without throwing, which a
// destructor must not do.
ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// A file that can't be opened gives nullopt and an empty one gives empty Bytes, so a comparison
// can tell a missing file from an empty file.
std::optional<Bytes> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An existing file is emptied and rewritten in place, so it remains the same file under that name.
// Tests that need a different file there have to rename one over it.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// symlink_status looks at the link itself, so a dangling link counts as existing. Only not_found
// gives false.
bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() !=
           std::filesystem::file_type::not_found;
}

Bytes recordBytes(std::int16_t count, std::string_view cp437Name) {
    // 23 bytes: the count in two, the name's length in one, and 20 for the name, zero-filled
    // behind it.
    Bytes bytes(23, 0);
    // Low byte first: 7 gives 07 00. The detour through uint16_t keeps a negative count from
    // dragging sign bits into the shift, so -1 gives FF FF.
    bytes[0] = static_cast<unsigned char>(static_cast<std::uint16_t>(count) & 0xFF);
    bytes[1] = static_cast<unsigned char>(static_cast<std::uint16_t>(count) >> 8);
    bytes[2] = static_cast<unsigned char>(cp437Name.size());
    for (std::size_t i = 0; i < cp437Name.size() && i < 20; ++i) {
        bytes[3 + i] = static_cast<unsigned char>(cp437Name[i]);
    }
    return bytes;
}

std::optional<int> lastProblemValue(std::string_view text) {
    // The last "=? " is the newest problem; earlier ones may still be in the text.
    const std::size_t end = text.rfind("=? ");
    if (end == std::string_view::npos) return std::nullopt;
    std::size_t begin = end;
    while (begin > 0 && (std::isdigit(static_cast<unsigned char>(text[begin - 1])) ||
                         text[begin - 1] == '+' || text[begin - 1] == '-')) {
        --begin;
    }
    // A problem always starts with "+"; the box text before it ends in "!".
    const std::string_view problem = text.substr(begin, end - begin);
    if (problem.empty() || problem[0] != '+') return std::nullopt;
    int value = 0;
    std::size_t at = 0;
    // Each round takes one sign and the digits behind it: "+12-5" adds 12, then -5, and gives 7.
    // The check above makes sure that the first character is a sign.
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

// Only the kind of answer is queued. Its number is worked out when the step is played, because the
// problem isn't on the screen while the script is being written.
ChildHost& ChildHost::right(std::string after) {
    steps_.push_back({Step::Kind::Right, std::move(after)});
    return *this;
}

ChildHost& ChildHost::wrong(std::string after) {
    steps_.push_back({Step::Kind::Wrong, std::move(after)});
    return *this;
}

// The right answers come first: rightSet(3) queues three right and two wrong.
ChildHost& ChildHost::rightSet(int rightCount) {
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
    // The next step waits until the program has read all bytes typed so far. An answer is
    // therefore computed from the transcript as it stands when the program asks for more input.
    if (delivered_ == typed_ && !steps_.empty()) {
        const Step step = steps_.front();
        steps_.pop_front();
        std::string typed;
        if (step.kind != Step::Kind::Keys) {
            const auto value = lastProblemValue(transcriptText());
            if (!value) throw std::logic_error("an answer step, but no problem on the screen");
            // One more than the value can't be right by accident.
            typed = std::to_string(step.kind == Step::Kind::Right ? *value : *value + 1);
        }
        typed += step.text;
        type(typed);
        typed_ += typed.size();
    }
    // The caller's buffer may already hold bytes, so only its growth counts as delivered.
    const std::size_t before = bytes.size();
    const console::InputEvent event = MemoryHost::readTerminal(bytes, timeoutMs);
    delivered_ += bytes.size() - before;
    return event;
}

std::string colouredTranscript(const console::MemoryHost& host) {
    std::string text;
    int colour = -2;
    for (const console::TranscriptEntry& entry : host.transcript()) {
        if (entry.kind == console::TranscriptEntry::Kind::Clear) {
            text += '\f';
            continue;
        }
        // A mark such as {14} is written only where the colour changes. A clear leaves the
        // remembered colour alone, so text after it in the same colour gets no new mark.
        if (entry.foreground != colour) {
            colour = entry.foreground;
            // Appended piece by piece: g++ 12 at -O2 sees a false overlap in "{" + string.
            text += '{';
            text += std::to_string(colour);
            text += '}';
        }
        if (entry.kind == console::TranscriptEntry::Kind::LineEnd) {
            text += '\n';
        } else {
            console::cp437::appendUtf8(text, entry.byte);
        }
    }
    return text;
}

std::string withProblemsHidden(std::string text) {
    // Matches two or three numbers together with the answer typed behind them: "+3+4=? 7" becomes
    // "<problem>". This makes transcripts with random problems comparable.
    static const std::regex problem(R"(\+\d+[-+]\d+([-+]\d+)?=\? -?\d+)");
    static const std::regex correction(R"((vastaus on |answer is )\d+)");
    return std::regex_replace(std::regex_replace(text, problem, "<problem>"), correction,
                              "$1<n>");
}

int countOf(std::string_view text, std::string_view needle) {
    // Matches don't overlap: "aa" is found twice in "aaaa". The needle must not be empty, since
    // the search moves on by its length.
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

}  // namespace drill_test
