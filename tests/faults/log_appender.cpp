// Adds lines to the results log of the current directory until it is killed: child
// "Lapsi<n>" for n = argv[1], argv[1] + 1, ..., and after each line is in, says n on
// standard output.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "results_log/results_log.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    for (long number = std::strtol(argv[1], nullptr, 10);; ++number) {
        const results_log::Entry entry{results_log::localTime(std::time(nullptr)), "mathdrill",
                                       "Lapsi" + std::to_string(number),
                                       static_cast<int>(1 + number % 4),
                                       static_cast<int>(number % 6)};
        const auto result = results_log::appendEntry(
            entry, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        if (!result.done()) return 1;
        const std::string said = std::to_string(number) + "\n";
        if (::write(STDOUT_FILENO, said.data(), said.size()) != static_cast<ssize_t>(said.size())) {
            return 1;
        }
    }
}
