// Adds lines to the results log of the current directory until it is killed: child
// "Lapsi<n>" for n = argv[1], argv[1] + 1, ..., and after each line is in, says n on
// standard output.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "results_log/results_log.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    for (long number = std::strtol(argv[1], nullptr, 10);; ++number) {
        const results_log::Entry entry{results_log::localTime(std::time(nullptr)), "mathdrill",
                                       "Lapsi" + std::to_string(number),
                                       static_cast<int>(1 + number % 4),
                                       static_cast<int>(number % 6)};
        const auto result =
            results_log::appendLine(formatLine(entry), [] { ::usleep(1000); });
        if (result.status != results_log::AppendResult::Status::Done) return 1;
        const std::string said = std::to_string(number) + "\n";
        if (::write(STDOUT_FILENO, said.data(), said.size()) != static_cast<ssize_t>(said.size())) {
            return 1;
        }
    }
}
