// The terminfo program of terminfo_terminal_program.c built as C++: the same screen and the
// same loop, with its prompt made as a std::string so that the shared C++ runtime is linked
// and loaded, as it is in every C++ program of ours. The yardstick for what is our own
// beyond that runtime's fixed cost.
#include "terminfo_terminal_program.c"
