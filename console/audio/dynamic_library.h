// Binding a function of a library opened with dlopen, for the sound libraries loaded at run time.
#pragma once

#include <dlfcn.h>

namespace console::audio {

// Sets function to the library's symbol name; false when the library has none of that name.
template <typename Function>
bool bindSymbol(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace console::audio
