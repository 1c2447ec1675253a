// The drills' tunes: (frequency in Hz, duration in ms) notes, played with the speaker.
#pragma once

#include <array>

#include "console/console.h"

namespace drill {

inline constexpr std::array<console::Note, 3> RightTune{{{400, 200}, {300, 500}, {400, 100}}};
inline constexpr std::array<console::Note, 1> WrongTune{{{40, 500}}};
inline constexpr std::array<console::Note, 3> AgainTune{{{300, 400}, {600, 200}, {800, 300}}};
// mathdrill-fi calls it the closing tune.
inline constexpr std::array<console::Note, 6> FarewellTune{
    {{600, 200}, {800, 300}, {300, 400}, {600, 200}, {800, 300}, {300, 400}}};

// Every tune of the drills, for whatever must go through all of them.
inline constexpr std::array<console::NamedTune, 4> Tunes{{
    {"right", RightTune},
    {"wrong", WrongTune},
    {"again", AgainTune},
    {"farewell", FarewellTune},
}};

}  // namespace drill
