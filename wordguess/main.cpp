// wordguess: a word-guessing game whose vocabulary the players extend themselves.
#include "command_line/command_line.h"
#include "console/console.h"
#include "wordguess/menus.h"
#include "wordguess/word_tools.h"

int main(int argc, char** argv) {
    return command_line::run(
        command_line::Wordguess, argc, argv,
        {.play =
             [](const command_line::Invocation& invocation) {
                 return console::runOnTerminal(
                     [](console::Console& console) { wordguess::runWordGuess(console); },
                     {.quiet = invocation.quiet});
             },
         .list = wordguess::listWords,
         .add = wordguess::addWordList,
         .remove = wordguess::removeWords});
}
