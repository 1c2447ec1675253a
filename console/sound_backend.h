// What a backend of sound needs, in the console's speaker or beside it (speech): whether the
// machine has anywhere to play, a thread for its work that leaves the terminal host's signals
// alone, and the functions of a library it loads at run time.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <thread>

namespace console {

// Whether the machine may have somewhere to play sound: a sound card, a sound server or an
// ALSA configuration, found from its files and the environment alone (nothing is loaded
// and nothing connected to).
bool machineMayPlaySound();

// Signals are the terminal host's, and wake its waits on the program's own thread. The new
// thread, and every thread the sound libraries start from it, inherit a mask that blocks
// them; faults stay deliverable so that a crash there is still reported. Throws
// std::system_error when no thread can be started.
std::thread startAudioThread(std::function<void()> work);

// Runs work on a thread of the lowest priority and waits for it, so that on a single CPU
// the program's first screen comes before the loading of sound libraries. Runs it here if no
// thread can be started.
void runAtLowestPriority(const std::function<void()>& work);

// Sets function to the symbol name of a library opened with dlopen; false when the library
// has none of that name.
template <typename Function>
bool bindSymbol(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace console
