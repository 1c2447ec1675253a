// The drawn display: the 80 × 25 colour screen on the terminal, kept to the model by the
// renderer, in a window large enough for it.
#pragma once

#include <string>
#include <string_view>

#include "console/display.h"
#include "console/host.h"
#include "console/listener.h"
#include "console/program_stop.h"
#include "console/renderer.h"
#include "console/type_ahead.h"

namespace console {

// Renders what changed and sends it in pieces. A window too small for the screen (under
// 80 × 24) is asked to grow, in place of the screen, until it is large enough; what is typed
// meanwhile is kept for the line editor, and the listeners are told that keys came.
class ScreenDisplay final : public Display {
public:
    // All must outlive it.
    // The listeners hear the request to grow, and the keys typed meanwhile.
    ScreenDisplay(Host& host, ProgramStop& stops, TypeAhead& typeAhead,
                  const Listeners& listeners);

    // Display
    void start(Screen& screen, const TerminalTraits& traits) override;
    bool writesAside(char byte) override;
    bool endsLineAside() override;
    void touch(int x, int y) override { renderer_.touch(x, y); }
    void modelCleared(const Screen& screen) override { renderer_.clearArea(screen); }
    void scrolling(const Screen& screen) override;
    void scrolled(const Screen& screen) override { renderer_.scrollUp(screen); }
    void cursorShapeChanged(const Screen& screen) override { renderer_.cursorShape(screen); }
    void sizeChanged(Screen& screen) override;
    bool full() override;
    // With the terminal's cursor where the model has it.
    void send(const Screen& screen) override;
    void leave(const Screen& screen) override;
    void drop() override { renderer_.output().clear(); }

private:
    bool tooSmall();
    void waitUntilLargeEnough();
    // What the host sends on Ctrl-Z, from the screen as it stands then.
    std::string suspendSequence(const Screen& screen);

    Host& host_;
    ProgramStop& stops_;
    TypeAhead& typeAhead_;
    const Listeners& listeners_;
    Renderer renderer_;
    // The request to enlarge the window is on the terminal in place of the screen.
    bool askingToGrow_ = false;
};

}  // namespace console
