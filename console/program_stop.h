// The console's parts end the program through this when the host asks for a stop.
#pragma once

#include "console/host.h"

namespace console {

class ProgramStop {
public:
    virtual ~ProgramStop() = default;
    // Ends the program (ProgramEnd is thrown) when the host has a stop request pending.
    virtual void check() = 0;
    // Ends the program for request; None counts as a hang-up.
    [[noreturn]] virtual void stop(StopRequest request) = 0;
};

}  // namespace console
