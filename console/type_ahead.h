// Bytes typed but not yet decoded: kept from one line to the next and while the window is small.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

struct TypeAhead {
    // Bytes kept while the window is too small to show the screen: far more than anyone
    // types there, and a bound on what a paste into it can cost.
    static constexpr std::size_t WaitLimit = 64 * 1024;

    bool usedUp() const { return position >= bytes.size(); }
    char take() { return bytes[position++]; }
    // Drops what has been taken; the rest stays for the next line.
    void dropTaken() {
        bytes.erase(0, position);
        position = 0;
    }
    // Typed while the screen cannot be shown: kept, as in a PC's type-ahead buffer, for the
    // line editor to take once it is back; but not without limit.
    void keepWhileWaiting(std::string_view typed) {
        if (bytes.size() + typed.size() <= WaitLimit) bytes += typed;
    }

    std::string bytes;
    std::size_t position = 0;  // the next byte to decode
};

}  // namespace console
