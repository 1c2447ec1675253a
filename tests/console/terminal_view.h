// The libvterm view the rendering tests read the console's output back through.
#pragma once

#include "tests/support/terminal_view.h"

namespace console_test {

using TerminalView = test_support::TerminalView;

}  // namespace console_test
