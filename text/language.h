// The language a program talks in: every program starts in Finnish, and the ones that offer
// English switch to it at most once per run.
#pragma once

#include <cstdint>

namespace text {

enum class Language : std::int16_t { Finnish = 1, English = 2 };

}  // namespace text
