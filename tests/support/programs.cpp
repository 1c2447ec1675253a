// Where the programs under test are.
#include "tests/support/programs.h"

#include <cstdlib>

namespace test_support {

std::string binaryDirectory() {
    const char* directory = std::getenv("LEARNING_BIN_DIR");
    return directory != nullptr && *directory != '\0' ? directory : LEARNING_BUILT_BIN_DIR;
}

std::string programPath(const std::string& name) { return binaryDirectory() + "/" + name; }

}  // namespace test_support
