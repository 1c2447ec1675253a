// A game's start from its command line: the rows that every game's option table begins and
// ends with, and the run on the terminal that they ask for.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "command_line/command_line.h"
#include "console/console.h"

namespace launch {

// The settings every game takes, in the order --help lists them.
inline constexpr command_line::Option SharedOptions[] = {
    command_line::DirectoryOption,    command_line::UserFolderOption,
    command_line::QuietOption,        command_line::PauseOnErrorOption,
    command_line::SpeakOption,        command_line::SpeakWithOption,
    command_line::SpeakRateOption,    command_line::PlainOption,
};

// A game's whole table: the shared settings, then the game's own rows, then --help and
// --version.
template <std::size_t N>
constexpr auto optionTable(const command_line::Option (&own)[N]) {
    constexpr std::size_t Shared = std::size(SharedOptions);
    std::array<command_line::Option, Shared + N + 2> table{};
    for (std::size_t i = 0; i < Shared; ++i) table[i] = SharedOptions[i];
    for (std::size_t i = 0; i < N; ++i) table[Shared + i] = own[i];
    table[Shared + N] = command_line::HelpOption;
    table[Shared + N + 1] = command_line::VersionOption;
    return table;
}

// How the shared settings of invocation run a game on the terminal.
console::TerminalOptions terminalOptions(const command_line::Invocation& invocation);

// Runs program's game on the terminal as the shared settings of invocation ask, speaking
// with --speak, and returns its exit code; ExitUsage, said on standard error, for a
// --speak-with or --speak-rate that is not understood.
int play(std::string_view program, const command_line::Invocation& invocation,
         const std::function<void(console::Console&)>& game);

}  // namespace launch
