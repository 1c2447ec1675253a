// The sound libraries' home in a scratch folder.
#include "tests/support/sound_library_home.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace test_support {

// Points three environment variables at folders in the scratch directory, keeping the old values
// for the destructor and the new ones as a list for child programs. Only code that reads the
// variables after construction sees the new paths. The destructor's body restores them before the
// member directory_ is deleted.
SoundLibraryHome::SoundLibraryHome() {
    const std::pair<const char*, std::string> settings[] = {
        {"HOME", directory_ / "home"},
        {"XDG_CONFIG_HOME", directory_ / "home/.config"},
        {"XDG_RUNTIME_DIR", directory_ / "run"},
    };
    for (const auto& [name, path] : settings) {
        std::filesystem::create_directories(path);
        // As the user's own run-time folder is: PulseAudio refuses one that others may enter.
        ::chmod(path.c_str(), 0700);
        // Read and copied before setenv, which may invalidate the pointer. An unset variable is
        // kept as nullopt, apart from an empty one, so that it is unset again later.
        const char* value = std::getenv(name);
        saved_.emplace_back(name,
                            value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        ::setenv(name, path.c_str(), 1);
        environment_.push_back(std::string(name) + "=" + path);
    }
}

SoundLibraryHome::~SoundLibraryHome() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

std::vector<std::string> SoundLibraryHome::environmentWith(std::vector<std::string> more) const {
    std::vector<std::string> all = environment_;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

}  // namespace test_support
