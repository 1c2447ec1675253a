// What a dialogue on the in-memory host showed, as text to compare.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/memory_host.h"

namespace test_support {

// The transcript as UTF-8 with each change of colour marked "{n}" (n the console colour, -1
// the terminal's own), line ends as '\n', clears as '\f'.
std::string coloredTranscript(const console::MemoryHost& host);
// The characters written in color, in order, as UTF-8.
std::string writtenIn(const console::MemoryHost& host, int color);
// How often needle occurs in text, not overlapping.
int countOf(std::string_view text, std::string_view needle);

}  // namespace test_support
