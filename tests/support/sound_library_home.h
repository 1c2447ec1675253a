// A home of its own for the sound libraries a test loads, in a scratch folder.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace test_support {

// PulseAudio's client library, which ALSA, SDL and eSpeak NG load, makes a run-time folder
// under /tmp and a link to it in the user's configuration folder, and leaves both behind.
// While this lives, the home, configuration and run-time folders of this process (and of the
// children that inherit its environment) lie in a scratch folder instead; environment()
// gives the same settings for a program started with an environment of its own. A test
// program holds one for its whole run, as a global.
class SoundLibraryHome {
public:
    SoundLibraryHome();
    ~SoundLibraryHome();
    SoundLibraryHome(const SoundLibraryHome&) = delete;
    SoundLibraryHome& operator=(const SoundLibraryHome&) = delete;

    // "NAME=value" for each setting.
    const std::vector<std::string>& environment() const { return environment_; }
    // The settings followed by more of a test's own.
    std::vector<std::string> environmentWith(std::vector<std::string> more) const;

private:
    ScratchDirectory directory_;
    std::vector<std::string> environment_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support
