// A test-only program: runs one console scenario, named by its argument, on the real terminal.
#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "console/console.h"
#include "text/cp437.h"

using namespace text::cp437::literals;

namespace {

using console::Console;

// 85 characters: the last five wrap onto the second row.
void wrap(Console& console) {
    for (int tens = 0; tens < 8; ++tens) console.writeText("0123456789"_cp);
    console.writeText("ABCDE"_cp);
    console.readLine();
    console.writeLine();
    for (int line = 1; line <= 30; ++line) {
        console.writeText("line "_cp);
        console.writeLine(line);
    }
    console.writeText("> "_cp);
    console.readLine();
}

// A scroll leaves the cursor in column 1 of row 25 on terminals that return the carriage
// with the line feed; going back to the old column must still move there.
void scrollThenGoto(Console& console) {
    console.gotoXY(1, 25);
    console.writeText("abc"_cp);
    console.writeLine();
    console.gotoXY(4, 25);
    console.writeText('X');
    console.readLine();
}

void colors(Console& console) {
    for (int color = 0; color <= 15; ++color) {
        console.textColor(color);
        console.writeText('#');
    }
    console.writeLine();
    console.readLine();
}

void clear(Console& console) {
    console.writeLine("before"_cp);
    console.textColor(14);
    console.clearScreen();
    console.writeText("after"_cp);
    console.readLine();
}

void finnishClear(Console& console) {
    console.clearScreen(7, 0);
    console.writeLine("tekstiä"_cp);
    console.readLine();
}

void gotoXY(Console& console) {
    console.gotoXY(81, 1);
    console.gotoXY(0, 0);
    console.gotoXY(1, 26);
    console.writeText('A');
    console.gotoXY(10, 5);
    console.writeText('B');
    console.writeText(console.whereX());
    console.writeText(',');
    console.writeText(console.whereY());
    console.readLine();
}

// Each line back in brackets with its length, until "end".
void echo(Console& console) {
    for (;;) {
        console.writeText("> "_cp);
        const std::string line = console.readLine();
        if (line == "end") return;
        console.writeText('[');
        console.writeText(line);
        console.writeText("] "_cp);
        console.writeLine(static_cast<int>(line.size()));
    }
}

// The codes readChar gives, up to a '.'.
void readChars(Console& console) {
    std::vector<int> codes;
    for (;;) {
        const char character = console.readChar();
        codes.push_back(static_cast<unsigned char>(character));
        if (character == '.') break;
    }
    console.writeText("codes"_cp);
    for (const int code : codes) {
        console.writeText(' ');
        console.writeText(code);
    }
    console.writeLine();
    console.readLine();
}

void runtimeError(Console& console) {
    console.writeLine("failing"_cp);
    console.runtimeError(text::ErrorAccessDenied);
}

// Half a minute of notes: long enough that only a break can end it in a test's time.
void tune(Console& console) {
    std::array<console::Note, 150> notes{};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        notes[i] = {i % 2 == 0 ? 440 : 660, 200};
    }
    console.writeLine("playing"_cp);
    console.playTune(notes);
    console.writeLine("done"_cp);
    console.readLine();
}

void cursor(Console& console) {
    console.setCursorShape(5, 7);
    console.writeText("a> "_cp);
    console.readLine();
    console.hideCursor();
    console.writeText("b> "_cp);
    console.readLine();
}

// A real memory fault, from a page that may not be read.
void fault(Console& console) {
    console.writeLine("faulting"_cp);
    console.delayMs(0);  // shows the line: nothing is sent once the program has crashed
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    void* page = ::mmap(nullptr, static_cast<std::size_t>(pageSize), PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) console.runtimeError(text::ErrorShortRead);
    const volatile char* forbidden = static_cast<const volatile char*>(page);
    console.writeText(*forbidden);
}

// Recursion that only the end of the stack stops: each call keeps a page of its own.
std::size_t deeper(std::size_t depth) {
    if (depth == 0) return 0;
    volatile char page[4096];
    page[0] = static_cast<char>(depth);
    return deeper(depth - 1) + static_cast<std::size_t>(page[0]);
}

void stackOverflow(Console& console) {
    console.writeLine("overflowing"_cp);
    console.delayMs(0);
    console.writeText(static_cast<int>(deeper(static_cast<std::size_t>(-1))));
}

struct Scenario {
    std::string_view name;
    void (*run)(Console&);
};

constexpr std::array Scenarios = {
    Scenario{"wrap", wrap},
    Scenario{"scroll-goto", scrollThenGoto},
    Scenario{"colors", colors},
    Scenario{"clear", clear},
    Scenario{"fi-clear", finnishClear},
    Scenario{"goto", gotoXY},
    Scenario{"echo", echo},
    Scenario{"char", readChars},
    Scenario{"error", runtimeError},
    Scenario{"tune", tune},
    Scenario{"cursor", cursor},
    Scenario{"fault", fault},
    Scenario{"overflow", stackOverflow},
};

// The signals not at their default action, ignored or handled, a line each. A sanitizer
// build finds its own handlers of the crash signals in place before main.
std::string signalActions() {
    std::string ignored = "ignored:";
    std::string handled = "handled:";
    for (int signo = 1; signo < NSIG; ++signo) {
        struct sigaction action{};
        if (::sigaction(signo, nullptr, &action) != 0 || action.sa_handler == SIG_DFL) continue;
        std::string& list = action.sa_handler == SIG_IGN ? ignored : handled;
        list += ' ';
        list += std::to_string(signo);
    }
    return ignored + "\n" + handled + "\n";
}

}  // namespace

// driver SCENARIO [--signal-actions]
int main(int argc, char** argv) {
    const std::string_view wanted = argc > 1 ? argv[1] : "";
    const bool reportActions = argc > 2 && std::string_view(argv[2]) == "--signal-actions";
    for (const Scenario& scenario : Scenarios) {
        if (scenario.name != wanted) continue;
        // With --signal-actions: the actions as the program found them, then as the console
        // left them, on standard output.
        const std::string found = reportActions ? signalActions() : "";
        const int exitCode = console::runOnTerminal(scenario.run);
        if (reportActions) std::printf("found\n%sleft\n%s", found.c_str(), signalActions().c_str());
        return exitCode;
    }
    return 2;
}
