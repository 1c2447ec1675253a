// Loads ALSA with dlopen, binds the functions the speaker calls and keeps it quiet.
#include "console/audio/alsa_library.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstdlib>

#include "console/sound_backend.h"

namespace console::audio {

extern "C" void discardAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool loadAlsaLibrary(AlsaLibrary& alsa) {
    alsa = {};
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    decltype(&::snd_lib_error_set_handler) setErrorHandler = nullptr;
    const bool complete =
        bindSymbol(library, alsa.pcmOpen, "snd_pcm_open") &&
        bindSymbol(library, alsa.pcmClose, "snd_pcm_close") &&
        bindSymbol(library, alsa.pcmWait, "snd_pcm_wait") &&
        bindSymbol(library, alsa.pcmSetParams, "snd_pcm_set_params") &&
        bindSymbol(library, alsa.pcmGetParams, "snd_pcm_get_params") &&
        bindSymbol(library, alsa.pcmWritei, "snd_pcm_writei") &&
        bindSymbol(library, alsa.pcmRecover, "snd_pcm_recover") &&
        bindSymbol(library, alsa.pcmDrop, "snd_pcm_drop") &&
        bindSymbol(library, alsa.configUpdateFreeGlobal, "snd_config_update_free_global") &&
        bindSymbol(library, setErrorHandler, "snd_lib_error_set_handler");
    if (!complete) {
        ::dlclose(library);
        alsa = {};
        return false;
    }
    alsa.handle = library;
    setErrorHandler(discardAlsaError);
    // PulseAudio's client library, which ALSA's plug-in loads, writes its errors to standard
    // error; sent to the system log instead, they stay off the terminal. It reads this once,
    // when it is first loaded, later on this same thread.
    ::setenv("PULSE_LOG_SYSLOG", "1", 0);
    return true;
}

void releaseAlsaConfiguration(const AlsaLibrary& alsa) {
    if (alsa.handle == nullptr) return;
    alsa.configUpdateFreeGlobal();
    // What the configuration and the plug-ins took from the heap goes back to the system,
    // from the speaker thread's arena as well.
    ::malloc_trim(0);
}

void unloadAlsaLibrary(AlsaLibrary& alsa) {
    if (alsa.handle == nullptr) return;
    releaseAlsaConfiguration(alsa);
    ::dlclose(alsa.handle);
    alsa = {};
}

}  // namespace console::audio
