// Loads SDL2 with dlopen, binds the functions the speaker calls and keeps the audio libraries quiet.
#include "console/audio/sdl_library.h"

#include <dlfcn.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdlib>
#include <mutex>

#include "console/audio/alsa_library.h"
#include "console/sound_backend.h"

namespace console::audio {
namespace {

// Nothing from the audio libraries may reach the terminal the child is looking at.
void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}

// The same library SDL links or loads, found by its soname; held until SDL is let go, since
// its handler must stay in place for as long as SDL may call into it.
void* silenceAlsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return nullptr;
    if (auto* setHandler = reinterpret_cast<decltype(&::snd_lib_error_set_handler)>(
            ::dlsym(alsa, "snd_lib_error_set_handler"))) {
        setHandler(discardAlsaError);
    }
    return alsa;
}

// PulseAudio's client library writes its errors to standard error, that is onto the child's
// screen: a shared-memory pool that a file-size limit (ulimit -f) refuses is one of them.
// Sent to the system log instead, they stay off the terminal. The library reads this once,
// when SDL first loads it, which happens later on this same thread.
void silencePulseAudio() { ::setenv("PULSE_LOG_SYSLOG", "1", 0); }

std::mutex loadMutex;
SdlLibrary sdl{};
int holders = 0;

const SdlLibrary* load() {
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    sdl = {};
    const bool complete =
        bindSymbol(library, sdl.setHint, "SDL_SetHint") &&
        bindSymbol(library, sdl.logSetOutputFunction, "SDL_LogSetOutputFunction") &&
        bindSymbol(library, sdl.initSubSystem, "SDL_InitSubSystem") &&
        bindSymbol(library, sdl.quitSubSystem, "SDL_QuitSubSystem") &&
        bindSymbol(library, sdl.getCurrentAudioDriver, "SDL_GetCurrentAudioDriver") &&
        bindSymbol(library, sdl.openAudioDevice, "SDL_OpenAudioDevice") &&
        bindSymbol(library, sdl.closeAudioDevice, "SDL_CloseAudioDevice") &&
        bindSymbol(library, sdl.pauseAudioDevice, "SDL_PauseAudioDevice") &&
        bindSymbol(library, sdl.lockAudioDevice, "SDL_LockAudioDevice") &&
        bindSymbol(library, sdl.unlockAudioDevice, "SDL_UnlockAudioDevice") &&
        bindSymbol(library, sdl.tlsCleanup, "SDL_TLSCleanup") &&
        bindSymbol(library, sdl.quit, "SDL_Quit");
    if (!complete) {
        // Nothing has called into it yet.
        ::dlclose(library);
        sdl = {};
        return nullptr;
    }
    sdl.handle = library;

    sdl.logSetOutputFunction(discardSdlLog, nullptr);
    sdl.alsaHandle = silenceAlsa();
    silencePulseAudio();
    // The terminal host owns SIGINT and SIGTERM; SDL would otherwise take them over.
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The name a sound server shows in its mixer.
    sdl.setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, program_invocation_short_name);
    return &sdl;
}

}  // namespace

const SdlLibrary* loadSdlLibrary() {
    std::lock_guard lock(loadMutex);
    if (holders == 0 && load() == nullptr) return nullptr;
    ++holders;
    return &sdl;
}

void releaseSdlLibrary() {
    std::lock_guard lock(loadMutex);
    if (holders == 0 || --holders > 0) return;
    // What SDL keeps for the whole process (its hints, say) is freed before it goes.
    sdl.quit();
    ::dlclose(sdl.handle);
    if (sdl.alsaHandle != nullptr) {
        // ALSA keeps the configuration that SDL's driver had it read.
        if (auto* freeConfiguration = reinterpret_cast<decltype(&::snd_config_update_free_global)>(
                ::dlsym(sdl.alsaHandle, "snd_config_update_free_global"))) {
            freeConfiguration();
        }
        ::dlclose(sdl.alsaHandle);
    }
    sdl = {};
}

}  // namespace console::audio
