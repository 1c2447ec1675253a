// The second yardstick for start-up: the trivial program as a C++ program that links the
// shared C++ runtime, as ours do. Its line is a std::string made from argv, so that the
// runtime is really loaded and used (its allocation and string code, not inlined copies).
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return 1;
    std::string line = "trivial C++ program ready";
    // One argument more per argument given: none in the benchmark, but the compiler cannot
    // know, so the string is built at run time.
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    line += '\n';
    const bool written = ::write(terminal, line.data(), line.size()) ==
                         static_cast<ssize_t>(line.size());
    ::close(terminal);
    return written ? 0 : 1;
}
