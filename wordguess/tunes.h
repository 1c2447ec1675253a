// The word game's tunes: (frequency in Hz, duration in ms) notes, played with the speaker.
#pragma once

#include <array>

#include "console/console.h"

namespace wordguess {

// Before every prompt once the players have guessed long enough.
inline constexpr std::array<console::Note, 1> TauntTune{{{200, 300}}};
// A solved word and a give-up alike.
inline constexpr std::array<console::Note, 2> WordEndTune{{{400, 400}, {800, 100}}};

// Every tune of the game, for whatever must go through all of them.
inline constexpr std::array<console::NamedTune, 2> Tunes{{
    {"taunt", TauntTune},
    {"wordEnd", WordEndTune},
}};

}  // namespace wordguess
