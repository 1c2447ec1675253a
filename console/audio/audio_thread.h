// A thread for the speaker's work, started with the terminal host's signals blocked.
#pragma once

#include <functional>
#include <thread>

namespace console::audio {

// Signals are the terminal host's, and wake its waits on the program's own thread. The new
// thread, and every thread the sound libraries start from it, inherit a mask that blocks
// them; faults stay deliverable so that a crash there is still reported. Throws
// std::system_error when no thread can be started.
std::thread startAudioThread(std::function<void()> work);

// Runs work on a thread of the lowest priority and waits for it, so that on a single CPU
// the program's first screen comes before the loading of sound libraries. Runs it here if no
// thread can be started.
void runAtLowestPriority(const std::function<void()>& work);

}  // namespace console::audio
