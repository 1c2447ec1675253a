// Loads SDL2 with dlopen, binds the functions the speaker calls and keeps the audio libraries quiet.
#include "console/audio/sdl_library.h"

#include <dlfcn.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdlib>

namespace console::audio {
namespace {

// Nothing from the audio libraries may reach the terminal the child is looking at.
void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}

// ALSA reports a missing card or an underrun with a handler of its own that prints to
// standard error. Its type, from alsa/error.h: file, line, function, error, format, ....
extern "C" void discardAlsaError(const char*, int, const char*, int, const char*, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void silenceAlsa() {
    // The same library SDL links or loads, found by its soname; never closed, since its
    // handler must stay in place for as long as SDL may call into it.
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto* setHandler =
            reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
        setHandler(discardAlsaError);
    }
}

// PulseAudio's client library writes its errors to standard error, that is onto the child's
// screen: a shared-memory pool that a file-size limit (ulimit -f) refuses is one of them.
// Sent to the system log instead, they stay off the terminal. The library reads this once,
// when SDL first loads it, which happens later on this same thread.
void silencePulseAudio() { ::setenv("PULSE_LOG_SYSLOG", "1", 0); }

template <typename Function>
bool bind(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const SdlLibrary* load() {
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SdlLibrary sdl{};
    const bool complete = bind(library, sdl.setHint, "SDL_SetHint") &&
                          bind(library, sdl.logSetOutputFunction, "SDL_LogSetOutputFunction") &&
                          bind(library, sdl.initSubSystem, "SDL_InitSubSystem") &&
                          bind(library, sdl.quitSubSystem, "SDL_QuitSubSystem") &&
                          bind(library, sdl.getCurrentAudioDriver, "SDL_GetCurrentAudioDriver") &&
                          bind(library, sdl.openAudioDevice, "SDL_OpenAudioDevice") &&
                          bind(library, sdl.closeAudioDevice, "SDL_CloseAudioDevice") &&
                          bind(library, sdl.pauseAudioDevice, "SDL_PauseAudioDevice") &&
                          bind(library, sdl.lockAudioDevice, "SDL_LockAudioDevice") &&
                          bind(library, sdl.unlockAudioDevice, "SDL_UnlockAudioDevice") &&
                          bind(library, sdl.tlsCleanup, "SDL_TLSCleanup");
    // An incomplete library stays loaded: something may already hold a pointer into it.
    if (!complete) return nullptr;

    sdl.logSetOutputFunction(discardSdlLog, nullptr);
    silenceAlsa();
    silencePulseAudio();
    // The terminal host owns SIGINT and SIGTERM; SDL would otherwise take them over.
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The name a sound server shows in its mixer.
    sdl.setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, program_invocation_short_name);
    return &sdl;
}

}  // namespace

const SdlLibrary* loadSdlLibrary() {
    static const SdlLibrary* const library = load();
    return library;
}

}  // namespace console::audio
