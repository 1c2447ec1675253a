// Standard error and input as streams of their own, on the descriptors directly.
#include "tty/error_output.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <istream>
#include <streambuf>
#include <string_view>

#include "tty/tty.h"

namespace tty {
namespace {

// Each buffer is built when its accessor is first called and then serves every later call. Output
// sets up no put area, so bytes go to the descriptor within the call that writes them; input is
// refilled by the block once the reader has used up the last one.
class StandardErrorBuffer final : public std::streambuf {
protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        writeAll(STDERR_FILENO, std::string_view(bytes, static_cast<std::size_t>(count)));
        // writeAll reports no failure, so the full count is returned even when bytes were lost.
        return count;
    }
    int_type overflow(int_type character) override {
        // Eof means there is no character to write; any other value returned signals success.
        if (traits_type::eq_int_type(character, traits_type::eof())) {
            return traits_type::not_eof(character);
        }
        const char byte = traits_type::to_char_type(character);
        writeAll(STDERR_FILENO, std::string_view(&byte, 1));
        return character;
    }
};

class StandardInputBuffer final : public std::streambuf {
protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t got = 0;
        do {
            got = ::read(STDIN_FILENO, block_.data(), block_.size());
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return traits_type::eof();
        // A read of 5 bytes leaves just 5 to take, whatever the block's size.
        setg(block_.data(), block_.data(), block_.data() + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::array<char, 65536> block_;
};

}  // namespace

std::ostream& standardError() {
    // Declared before the stream that points to it, so it is destroyed after it.
    static StandardErrorBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

std::istream& standardInput() {
    static StandardInputBuffer buffer;
    static std::istream stream(&buffer);
    return stream;
}

}  // namespace tty
