// Screen output: lines that wrap and scroll, clearing, and a full repaint of the model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/console/discarding_host.h"
#include "console/console.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "tests/support/memory_host.h"
#include "tests/support/scratch_directory.h"
#include "wordguess/menus.h"

using namespace text::cp437::literals;

namespace {

// 200 characters: each line takes three rows, and past row 25 every row scrolls.
std::string wrappingLine() {
    std::string line;
    while (line.size() < 200) line += "KISSA ISTUU IKKUNALLA JA KATSOO LINTUJA "_cp;
    line.resize(200);
    return line;
}

void WriteWrappingLines(benchmark::State& state) {
    const std::string line = wrappingLine();
    bench::DiscardingHost host;
    console::Console console(host);
    bool yellow = false;
    for (auto _ : state) {
        console.textColor(yellow ? console::Yellow : console::LightGrey);
        console.writeLine(line);
        yellow = !yellow;
    }
    console.delayMs(0);  // sends what is still buffered
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
    state.counters["sent_per_char"] = static_cast<double>(host.bytesWritten()) /
                                      static_cast<double>(state.iterations() * line.size());
}
BENCHMARK(WriteWrappingLines);

void ClearScreen(benchmark::State& state) {
    bench::DiscardingHost host;
    console::Console console(host);
    console.writeText("x"_cp);
    console.delayMs(0);
    const std::uint64_t sentBefore = host.bytesWritten();
    for (auto _ : state) {
        console.clearScreen();
        // Clearing alone never sends; a program's next wait or read would.
        console.delayMs(0);
    }
    state.counters["sent_per_clear"] = static_cast<double>(host.bytesWritten() - sentBefore) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(ClearScreen);

// Every cell in use, the colour changing at every word: the worst a resize or a return
// from Ctrl-Z makes the renderer send.
console::Screen busyScreen() {
    console::Screen screen;
    constexpr int Colors[] = {console::LightGrey, console::Yellow, console::LightRed, console::Red};
    const std::string_view text = "ÄITI SÖI JÄÄTELÖÄ 12 + 7 = 19 "_cp;
    std::size_t position = 0;
    int color = 0;
    for (int y = 1; y <= console::ScreenHeight; ++y) {
        for (int x = 1; x <= console::ScreenWidth; ++x) {
            const char byte = text[position++ % text.size()];
            if (byte == ' ') color = (color + 1) % 4;
            screen.cell(x, y) = console::Cell{byte, Colors[color], console::DefaultColor};
        }
    }
    screen.cursorX = 12;
    screen.cursorY = 25;
    return screen;
}

void FullRepaint(benchmark::State& state) {
    const console::Screen screen = busyScreen();
    console::Renderer renderer;
    std::size_t sent = 0;
    for (auto _ : state) {
        renderer.repaint(screen);
        sent += renderer.output().size();
        benchmark::DoNotOptimize(renderer.output().data());
        renderer.output().clear();
    }
    state.counters["sent_per_repaint"] =
        static_cast<double>(sent) / static_cast<double>(state.iterations());
}
BENCHMARK(FullRepaint);

// What a child's first screens of wordguess cost to send: the main menu, the play menu, a
// secret word typed in and a game of guesses to its end. A screen is what stands when the
// program waits for a line.
void WordGuessFirstScreens(benchmark::State& state) {
    const test_support::ScratchDirectory directory(test_support::ScratchDirectory::Current::Enter);
    std::string keys;
    for (const std::string_view line : {"p", "k", "KISSA", "a", "i", "s", "k", "l", "q"}) {
        keys += line;
        keys += '\r';
    }
    std::size_t sent = 0;
    std::size_t screens = 0;
    for (auto _ : state) {
        console::MemoryHost host(keys);
        std::string report;
        console::runProgram(host, [](console::Console& console) { wordguess::runWordGuess(console); },
                            report);
        sent += host.terminalOutput().size();
        screens += static_cast<std::size_t>(std::count(keys.begin(), keys.end(), '\r')) + 1;
    }
    state.counters["sent_per_screen"] =
        static_cast<double>(sent) / static_cast<double>(screens);
}
BENCHMARK(WordGuessFirstScreens);

}  // namespace
