// ALSA's own library, libasound.so.2, loaded at run time by the speaker.
//
// It is four libraries in all, and it reaches a PulseAudio or PipeWire server through their
// ALSA plug-ins, which it loads itself when its configuration routes the default device there.
#pragma once

#include <alsa/asoundlib.h>

namespace console::audio {

// The ALSA functions the speaker calls.
struct AlsaLibrary {
    decltype(&::snd_pcm_open) pcmOpen;
    decltype(&::snd_pcm_close) pcmClose;
    decltype(&::snd_pcm_wait) pcmWait;
    decltype(&::snd_pcm_set_params) pcmSetParams;
    decltype(&::snd_pcm_get_params) pcmGetParams;
    decltype(&::snd_pcm_writei) pcmWritei;
    decltype(&::snd_pcm_recover) pcmRecover;
    decltype(&::snd_pcm_drop) pcmDrop;
    decltype(&::snd_config_update_free_global) configUpdateFreeGlobal;

    void* handle = nullptr;
};

// ALSA reports a missing card or an underrun with a handler of its own that prints to
// standard error, that is onto the child's screen; this one, set in its place, drops them.
extern "C" void discardAlsaError(const char* file, int line, const char* function, int error,
                                 const char* format, ...);

// Loads the library, with its error messages and PulseAudio's silenced; false when it or one
// of the functions is missing, and nothing is then held.
bool loadAlsaLibrary(AlsaLibrary& alsa);

// Lets go of the configuration ALSA read and the plug-ins it loaded for it (PulseAudio's
// client and its libraries among them), while the library itself stays. No device may be
// open.
void releaseAlsaConfiguration(const AlsaLibrary& alsa);

// Releases the configuration and unloads the library.
void unloadAlsaLibrary(AlsaLibrary& alsa);

}  // namespace console::audio
