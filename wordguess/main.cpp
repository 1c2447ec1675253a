// wordguess: a word-guessing game whose vocabulary the players extend themselves.
#include "console/console.h"
#include "wordguess/menus.h"

int main() {
    return console::runOnTerminal([](console::Console& console) { wordguess::runWordGuess(console); });
}
