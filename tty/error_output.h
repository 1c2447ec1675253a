// Standard error and standard input as C++ streams, made only when a run first uses them.
//
// The standard stream objects (std::cerr, std::cin) are built at start-up in every program
// that includes <iostream>, and the first C++ stream of any kind sets up the C++ runtime's
// locale: some 500 kB of the runtime's code and a page of its data that a session would
// touch at start and keep. A game that meets no error on its command line needs neither.
#pragma once

#include <ostream>

namespace tty {

// Standard error, unbuffered as std::cerr is: each write goes out at once.
std::ostream& standardError();

// Standard input, read in blocks; the end of input and a read error both end the stream.
std::istream& standardInput();

// Where a function that may meet an error says so: standard error, made at the first
// message, or a stream given (a tool's err).
class ErrorOutput {
public:
    ErrorOutput() = default;
    explicit ErrorOutput(std::ostream& stream) : stream_(&stream) {}

    std::ostream& stream() const {
        if (stream_ == nullptr) stream_ = &standardError();
        return *stream_;
    }
    template <typename Value>
    std::ostream& operator<<(const Value& value) const {
        return stream() << value;
    }

private:
    mutable std::ostream* stream_ = nullptr;
};

}  // namespace tty
