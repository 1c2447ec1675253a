// Keyboard input: the key decoder's throughput, the line editor, and a whole typed line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/console/discarding_host.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"

namespace {

using console::Key;

// What a terminal sends for each kind of keyboard input, one round of each.
constexpr std::string_view PlainText = "kissa istuu ikkunalla ja katsoo lintuja 12 + 7 = 19\r";
constexpr std::string_view FinnishText = "Äiti söi hyvää jäätelöä, Öljy ÄÄ öö ää\r";
// Arrows, Ctrl+arrow, F1 (SS3), F5, Home, Alt+x, a pasted word in bracketed paste
// markers, Backspace, a character code page 437 lacks (€) and one outside the BMP.
constexpr std::string_view EscapeText =
    "\x1b[A\x1b[B\x1b[1;5C\x1bOP\x1b[15~\x1b[H\x1bx\x1b[200~sana\x1b[201~\x7f€😀";

std::string repeatedTo(std::string_view round, std::size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += round;
    return bytes;
}

std::string mixedRound() {
    std::string round(PlainText);
    round += FinnishText;
    round += EscapeText;
    round += "\r\n";  // a terminal that sends CR LF for Enter
    return round;
}

void KeyDecoderThroughput(benchmark::State& state, std::string round) {
    const std::string bytes = repeatedTo(round, 64 * 1024);
    console::KeyDecoder decoder;
    std::size_t keys = 0;
    for (auto _ : state) {
        for (char byte : bytes) {
            keys += decoder.feed(byte).size();
        }
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["keys_per_byte"] =
        static_cast<double>(keys) / static_cast<double>(state.iterations() * bytes.size());
}
BENCHMARK_CAPTURE(KeyDecoderThroughput, ascii, std::string(PlainText));
BENCHMARK_CAPTURE(KeyDecoderThroughput, finnish_utf8, std::string(FinnishText));
BENCHMARK_CAPTURE(KeyDecoderThroughput, escape_sequences, std::string(EscapeText));
BENCHMARK_CAPTURE(KeyDecoderThroughput, mixed, mixedRound());

// A child typing a full line: 126 characters, with a slip put right every twelve keys.
std::string typedFullLine() {
    std::string bytes;
    std::size_t kept = 0;
    while (kept < console::LineCapacity) {
        bytes += static_cast<char>('a' + kept % 26);
        ++kept;
        if (kept % 12 == 0 && kept < console::LineCapacity) {
            bytes += "xy\x7f\x7f";  // two wrong keys, two Backspaces
        }
    }
    bytes += '\r';
    return bytes;
}

std::vector<Key> decodedKeys(const std::string& bytes) {
    console::KeyDecoder decoder;
    std::vector<Key> keys;
    for (char byte : bytes) {
        for (const Key& key : decoder.feed(byte)) keys.push_back(key);
    }
    return keys;
}

// Counts what the editor echoes, so that the echo calls are not optimised away.
class CountingEcho final : public console::LineEcho {
public:
    void echoCharacter(char) override { ++changes; }
    void eraseCharacter() override { ++changes; }
    void echoLineEnd() override { ++changes; }
    std::size_t changes = 0;
};

void LineEditorFullLine(benchmark::State& state) {
    const std::vector<Key> keys = decodedKeys(typedFullLine());
    console::LineEditor editor;
    CountingEcho echo;
    for (const Key& key : keys) editor.apply(key, echo);
    if (editor.text().size() != console::LineCapacity) {
        state.SkipWithError("the script does not type a full line");
        return;
    }
    for (auto _ : state) {
        editor.clear();
        for (const Key& key : keys) benchmark::DoNotOptimize(editor.apply(key, echo));
        benchmark::DoNotOptimize(editor.text().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(LineEditorFullLine);

// The whole path of a typed line through the console: decoder, editor, screen model, echo
// rendering and the sends to the terminal. range(0) is the bytes one read delivers: 1 as
// typed key by key (one echo sent per key), 0 for the whole line typed ahead.
void ReadLineThroughConsole(benchmark::State& state) {
    const std::string bytes = typedFullLine();
    const std::size_t perRead =
        state.range(0) == 0 ? bytes.size() : static_cast<std::size_t>(state.range(0));
    bench::DiscardingHost host(bytes, perRead);
    console::Console console(host);
    if (console.readLine().size() != console::LineCapacity) {
        state.SkipWithError("the script does not type a full line");
        return;
    }
    const std::uint64_t sentBefore = host.bytesWritten();
    for (auto _ : state) benchmark::DoNotOptimize(console.readLine());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["sent_per_key"] = static_cast<double>(host.bytesWritten() - sentBefore) /
                                     static_cast<double>(state.iterations() * bytes.size());
}
BENCHMARK(ReadLineThroughConsole)->ArgName("bytes_per_read")->Arg(1)->Arg(0);

}  // namespace
