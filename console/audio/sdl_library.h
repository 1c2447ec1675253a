// SDL2, loaded at run time on the speaker's start-up thread.
//
// Loading it late keeps the fifty-odd libraries SDL pulls in out of the programs' start-up,
// so the first screen never waits for them, and a machine without SDL is simply silent.
#pragma once

#include <SDL.h>

namespace console::audio {

// The SDL functions the speaker calls.
struct SdlLibrary {
    decltype(&::SDL_SetHint) setHint;
    decltype(&::SDL_LogSetOutputFunction) logSetOutputFunction;
    decltype(&::SDL_InitSubSystem) initSubSystem;
    decltype(&::SDL_QuitSubSystem) quitSubSystem;
    decltype(&::SDL_GetCurrentAudioDriver) getCurrentAudioDriver;
    decltype(&::SDL_OpenAudioDevice) openAudioDevice;
    decltype(&::SDL_CloseAudioDevice) closeAudioDevice;
    decltype(&::SDL_PauseAudioDevice) pauseAudioDevice;
    decltype(&::SDL_LockAudioDevice) lockAudioDevice;
    decltype(&::SDL_UnlockAudioDevice) unlockAudioDevice;
    decltype(&::SDL_TLSCleanup) tlsCleanup;
};

// SDL2 loaded once per process, with its log and ALSA's error messages silenced and its
// signal handlers turned off; nullptr when the library or one of the functions is missing.
// Safe to call from any thread.
const SdlLibrary* loadSdlLibrary();

}  // namespace console::audio
