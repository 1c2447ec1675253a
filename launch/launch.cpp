// The shared settings read once, and the game run with them.
#include "launch/launch.h"


#include "speech/speaking_terminal.h"
#include "tty/error_output.h"

namespace launch {

console::TerminalOptions terminalOptions(const command_line::Invocation& invocation) {
    // Designated initializers must follow the order in which TerminalOptions declares its fields;
    // a field not named here keeps its default.
    return {.quiet = invocation.has(command_line::QuietOption),
            .pauseOnError = invocation.has(command_line::PauseOnErrorOption),
            .plain = invocation.has(command_line::PlainOption)};
}

int play(std::string_view program, const command_line::Invocation& invocation,
         const std::function<void(console::Console&)>& game) {
    speech::SpeechOptions speech;
    speech.speak = invocation.has(command_line::SpeakOption);
    // Runs with or without --speak, and before the terminal is started, so a refused voice or rate
    // is reported on plain standard error and game is never called.
    if (!speech::readSpeechChoice(program, invocation.value(command_line::SpeakWithOption),
                                  invocation.value(command_line::SpeakRateOption), speech,
                                  tty::ErrorOutput())) {
        return command_line::ExitUsage;
    }
    // The exit code of the run passes through unchanged to play's caller.
    return speech::runOnTerminal(game, terminalOptions(invocation), speech);
}

}  // namespace launch
