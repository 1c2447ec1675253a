// Where the programs under test are.
#pragma once

#include <string>

namespace test_support {

// The directory of the built programs: $LEARNING_BIN_DIR, which CTest sets, or else the
// build tree's own bin/ (for a test or benchmark started by hand).
std::string binaryDirectory();
// The path of the program name (e.g. "mathdrill") in binaryDirectory().
std::string programPath(const std::string& name);

}  // namespace test_support
