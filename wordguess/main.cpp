// wordguess: a word-guessing game whose vocabulary the players extend themselves.
#include <unistd.h>

#include <istream>
#include <ostream>

#include "command_line/command_line.h"
#include "console/console.h"
#include "launch/launch.h"
#include "wordguess/menus.h"
#include "wordguess/word_tools.h"

namespace {

using command_line::Invocation;
using command_line::OptionKind;

// The command line, the input reader and the launcher all take the program's name from here, so it
// is the same wherever they use it.
constexpr std::string_view Name = "wordguess";

// The lambdas capture nothing and give the three word tools one common signature, leaving unnamed
// the arguments a tool has no use for.
constexpr auto Options = launch::optionTable({
    {.longName = "list",
     .help = "print the words of 'sanat', one per line",
     .kind = OptionKind::Tool,
     .tool = [](const Invocation&, std::ostream& out,
                std::ostream& err) { return wordguess::listWords(out, err); }},
    {.longName = "add",
     .valueName = "FILE",
     .needs = "a file (- for standard input)",
     .help = "add each line of FILE as a word; - is standard input",
     .kind = OptionKind::Tool,
     .tool =
         [](const Invocation& invocation, std::ostream&, std::ostream& err) {
             // A missing value counts as "-". For example, --add words.txt is not typed even when
             // started from a terminal, and neither is a list piped into --add -.
             const std::string source = invocation.value(*invocation.tool).value_or("-");
             // Words typed at a terminal are saved one by one, as the game saves them.
             const bool typed = source == "-" && ::isatty(STDIN_FILENO) == 1;
             // addWordList gets a stream either way and cannot tell a file from a keyboard by it,
             // so the typed flag goes along with it.
             return command_line::readInput(Name, source, err, [&](std::istream& lines) {
                 return wordguess::addWordList(lines, err, typed);
             });
         }},
    {.longName = "remove",
     .valueName = "WORD...",
     .needs = "at least one word",
     .help = "remove each WORD from 'sanat'",
     .kind = OptionKind::Tool,
     .tool = [](const Invocation& invocation, std::ostream& out,
                std::ostream& err) { return wordguess::removeWords(invocation.words, out, err); }},
});

// The notes describe what --add does with blank and refused lines, so they have to change together
// with addWordList.
constexpr command_line::Program Wordguess{
    .name = Name,
    .summary = "a word-guessing game whose words the players add themselves",
    .playName = "game",
    .options = Options,
    .notes = "Several -C go each into the folder inside the last; a FILE is read from there.\n"
             "--add skips blank lines and exits with 1 when a line was refused or did not fit.\n"};

}  // namespace

// The inner callback is where the game begins: launch::play supplies the console, runWordGuess
// uses it until the farewell, and the result of launch::play goes back to command_line::run.
int main(int argc, char** argv) {
    return command_line::run(Wordguess, argc, argv, [](const Invocation& invocation) {
        return launch::play(Name, invocation, [](console::Console& console) {
            wordguess::runWordGuess(console);
        });
    });
}
