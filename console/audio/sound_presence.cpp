// The look for sound outlets: a few stat and readdir calls.
#include "console/audio/sound_presence.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "console/sound_backend.h"

namespace console::audio {
namespace {

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool exists(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

// Whether a server listens on the socket: the connection is closed again at once.
bool answers(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EAGAIN;
    ::close(fd);
    return connected;
}

// PULSE_SERVER is a list of addresses; "unix:PATH" and a plain path are local sockets, and
// anything else (tcp:host, a host name) is taken on trust.
bool pulseServerAnswers(const std::string& servers) {
    std::size_t from = 0;
    while (from < servers.size()) {
        const std::size_t to = std::min(servers.find(' ', from), servers.size());
        std::string address = servers.substr(from, to - from);
        from = to + 1;
        if (address.empty()) continue;
        if (address.starts_with("{")) {
            // {machine-id}address: the machine part is PulseAudio's own business.
            const std::size_t close = address.find('}');
            if (close == std::string::npos) continue;
            address.erase(0, close + 1);
        }
        if (address.starts_with("unix:")) address.erase(0, 5);
        if (!address.starts_with("/")) return true;
        if (answers(address)) return true;
    }
    return false;
}

// pcmC<card>D<device>p: a playback device.
bool hasPlaybackDevice(const std::string& directory) {
    DIR* devices = ::opendir(directory.c_str());
    if (devices == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(devices)) {
        const std::string_view name(entry->d_name);
        if (name.starts_with("pcmC") && name.ends_with('p')) {
            found = true;
            break;
        }
    }
    ::closedir(devices);
    return found;
}

}  // namespace

SoundPlaces SoundPlaces::fromSystem() {
    SoundPlaces places;
    places.runtimeDirectory = fromEnvironment("XDG_RUNTIME_DIR");
    if (places.runtimeDirectory.empty()) {
        places.runtimeDirectory = "/run/user/" + std::to_string(::getuid());
    }
    places.home = fromEnvironment("HOME");
    places.configHome = fromEnvironment("XDG_CONFIG_HOME");
    if (places.configHome.empty() && !places.home.empty()) {
        places.configHome = places.home + "/.config";
    }
    places.pulseServer = fromEnvironment("PULSE_SERVER");
    places.pipewireRemote = fromEnvironment("PIPEWIRE_REMOTE");
    places.alsaConfigNamed = !fromEnvironment("ALSA_CONFIG_PATH").empty();
    return places;
}

SoundOutlets findSoundOutlets(const SoundPlaces& places) {
    SoundOutlets outlets;
    outlets.card = hasPlaybackDevice(places.soundDevices);
    if (!places.pulseServer.empty()) {
        // Named, it is the only server PulseAudio's client tries.
        outlets.server = pulseServerAnswers(places.pulseServer);
    } else {
        outlets.server = answers(places.runtimeDirectory + "/pulse/native") ||
                         answers(places.systemPulseDirectory + "/native");
    }
    const std::string pipewire =
        places.pipewireRemote.empty() ? "pipewire-0" : places.pipewireRemote;
    outlets.server =
        outlets.server ||
        answers(pipewire.starts_with("/") ? pipewire : places.runtimeDirectory + "/" + pipewire);
    // A configuration of one's own may lead anywhere: a network sink, a file, another server.
    outlets.alsaConfig =
        places.alsaConfigNamed || exists(places.systemAlsaConfig) ||
        (!places.home.empty() && exists(places.home + "/.asoundrc")) ||
        (!places.configHome.empty() && exists(places.configHome + "/alsa/asoundrc"));
    return outlets;
}

}  // namespace console::audio

namespace console {

bool machineMayPlaySound() {
    return audio::findSoundOutlets(audio::SoundPlaces::fromSystem()).any();
}

}  // namespace console
