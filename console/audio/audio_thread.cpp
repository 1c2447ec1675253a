// The speaker's threads: signals blocked, and a low-priority one for loading libraries.
#include "console/sound_backend.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

namespace console {

// Widens the caller's own signal mask just while the thread is created, since a new thread
// inherits its creator's mask, and restores it whether or not creation throws. Lowest-priority
// work gets a short-lived thread, so the caller keeps its own priority.
std::thread startAudioThread(std::function<void()> work) {
    sigset_t blocked;
    ::sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
        ::sigdelset(&blocked, fault);
    }
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    try {
        std::thread thread(std::move(work));
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return thread;
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
}

void runAtLowestPriority(const std::function<void()>& work) {
    try {
        // Capturing by reference holds because the join below outlasts the thread's use of work.
        std::thread loader([&] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            work();
        });
        loader.join();
    } catch (const std::system_error&) {
        // The thread's constructor threw before work began, so this does not run it twice.
        work();
    }
}

}  // namespace console
