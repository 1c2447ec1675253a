// SDL2, loaded at run time on the speaker's start-up thread.
//
// Loading it late keeps the fifty-odd libraries SDL pulls in out of the programs' start-up,
// so the first screen never waits for them, and a machine without SDL is simply silent. A
// speaker whose start fails lets the library go again, so that it holds no memory.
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
    decltype(&::SDL_Quit) quit;

    void* handle = nullptr;
    void* alsaHandle = nullptr;  // ALSA, held while SDL may call it, for its error handler
};

// SDL2 loaded and held, with its log and ALSA's error messages silenced and its signal
// handlers turned off; nullptr when the library or one of the functions is missing (nothing
// is held then). Safe to call from any thread; each hold is given back by releaseSdlLibrary.
const SdlLibrary* loadSdlLibrary();

// Gives back one hold, once this holder has shut SDL's audio down. The last one unloads the
// library and all it brought in; the next loadSdlLibrary loads it anew.
void releaseSdlLibrary();

}  // namespace console::audio
