// The language a program talks in: every program starts in Finnish, and the ones that offer
// English switch to it at most once per run.
#pragma once

#include <cstdint>
#include <string_view>

namespace text {

enum class Language : std::int16_t { Finnish = 1, English = 2 };

// A line of one language's screen that is written in the other language (the offer of
// English on a Finnish screen), so that it is read aloud in its own voice. Code page 437.
struct LineIn {
    Language language;
    std::string_view text;
};

}  // namespace text
