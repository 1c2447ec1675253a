// Arbitrary bytes as a compiled terminal description, for the console's own reader: no read
// outside the bytes, whatever their counts and offsets say, and answers that are consistent
// with what was read.
//
// The input is the file. What the reader makes of it is asked for every capability the
// console uses, the extended ones among them, and each string found is run through the
// parameter filling the console does for the cursor's colour.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminfo.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::require;

constexpr std::array<std::string_view, 6> Flags = {"gn", "hc", "bce", "AX", "XT", "nosuch"};
constexpr std::array<std::string_view, 3> Numbers = {"colors", "RGB", "nosuch"};
constexpr std::array<std::string_view, 7> Strings = {"civis", "ech", "Ss", "Se",
                                                     "Cs",    "Cr",  "nosuch"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<console::terminfo::Description> description =
        console::terminfo::Description::parse(bytes);
    if (size < 12) {
        require(!description, "bytes shorter than the header are no description");
        return 0;
    }
    if (!description) return 0;
    for (const std::string_view name : Flags) (void)description->flag(name);
    for (const std::string_view name : Numbers) {
        if (const std::optional<int> number = description->number(name)) {
            require(*number >= 0, "an absent or cancelled number is no number");
        }
    }
    for (const std::string_view name : Strings) {
        const std::optional<std::string> text = description->string(name);
        if (!text) continue;
        require(text->size() < size, "a string lies inside the description's bytes");
        require(text->find('\0') == std::string::npos, "a string ends at its first NUL");
        require(bytes.find(*text) != std::string::npos, "a string is one of the bytes' own");
        (void)console::terminfo::withStringParameter(*text, "#e5e5e5");
    }
    return 0;
}
