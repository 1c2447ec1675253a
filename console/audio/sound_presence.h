// Whether the machine may have somewhere to play sound, found from its files and the
// environment alone: nothing is loaded and nothing is connected to.
//
// A classroom server reached over SSH has neither a sound card nor a sound server, and a
// session there must cost no more than a quiet one. The speaker asks this first, and loads a
// sound library only where the answer is yes.
#pragma once

#include <string>

namespace console::audio {

// The places that tell; fromSystem() fills them in as this process sees the machine.
struct SoundPlaces {
    std::string soundDevices = "/dev/snd";  // ALSA's device nodes
    std::string runtimeDirectory;           // $XDG_RUNTIME_DIR, or /run/user/UID
    std::string home;                       // $HOME
    std::string configHome;                 // $XDG_CONFIG_HOME, or $HOME/.config
    std::string systemAlsaConfig = "/etc/asound.conf";
    std::string systemPulseDirectory = "/run/pulse";
    std::string pulseServer;       // $PULSE_SERVER
    std::string pipewireRemote;    // $PIPEWIRE_REMOTE
    bool alsaConfigNamed = false;  // ALSA_CONFIG_PATH set

    static SoundPlaces fromSystem();
};

struct SoundOutlets {
    bool card = false;  // an ALSA playback device node
    // A PulseAudio or PipeWire socket that takes a connection, or a server named by an
    // address other than a local socket. A socket left behind by a server that has gone
    // counts for nothing: PulseAudio's client library, once loaded, can never be unloaded.
    bool server = false;
    bool alsaConfig = false;  // an ALSA configuration of the machine's or the user's own

    bool any() const { return card || server || alsaConfig; }
};

SoundOutlets findSoundOutlets(const SoundPlaces& places);

}  // namespace console::audio
