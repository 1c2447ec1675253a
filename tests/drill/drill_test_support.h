// Helpers shared by the drills' tests: a scratch directory, file bytes, a child who answers.
// The scratch directory, the files and the transcripts come from tests/support.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_host.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/transcripts.h"

namespace drill_test {

using Bytes = std::vector<unsigned char>;

// A fresh directory that is the current one while the object lives; removed afterwards.
class ScratchDirectory : public test_support::ScratchDirectory {
public:
    ScratchDirectory() : test_support::ScratchDirectory(Current::Enter) {}
};

// The whole file, or nullopt when it cannot be read.
std::optional<Bytes> readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
using test_support::exists;

// A 23-byte record: count, then the name and zeros.
Bytes recordBytes(std::int16_t count, std::string_view cp437Name);

// The value of the last problem written in text ("+12-7+3=? " gives 8), or nullopt.
std::optional<int> lastProblemValue(std::string_view text);

// A memory host whose typist is a child: each time the program waits for a line and every
// typed key has been read, the next step is typed. An answer step reads the last problem from
// what the program wrote and types its value (or a wrong one) and then the rest of the step.
class ChildHost : public console::MemoryHost {
public:
    ChildHost& keys(std::string bytes);
    ChildHost& right(std::string after = "\r");
    ChildHost& wrong(std::string after = "\r");
    // Right answers for a whole set, one line each.
    ChildHost& rightSet(int rightCount);
    // The next step is typed once milliseconds have passed on the virtual clock.
    ChildHost& think(int milliseconds);

    console::InputEvent readTerminal(std::string& bytes, int timeoutMs) override;

private:
    struct Step {
        enum class Kind { Keys, Right, Wrong, Think } kind;
        std::string text;
        int milliseconds = 0;
    };
    std::deque<Step> steps_;
    std::size_t typed_ = 0;
    std::size_t delivered_ = 0;
};

using test_support::coloredTranscript;
// The older spelling, kept for the tests that use it.
// The same with every problem and its typed answer ("+2+3=? 5") replaced by "<problem>" and
// the number of every correction by "<n>".
std::string withProblemsHidden(std::string text);

using test_support::countOf;

}  // namespace drill_test
