// The screen drawn on the terminal: rendering, sending, the window's size and the hand-back.
#include "console/screen_display.h"

#include <array>

#include "console/charset.h"
#include "text/cp437.h"
#include "text/language.h"

using namespace text::cp437::literals;

namespace console {

namespace {

// Output is sent in pieces of about this size even when the program never waits.
constexpr std::size_t SendThreshold = 16 * 1024;

// The request to enlarge a window too small, in both languages, as the program's language
// is not known before its first screen; each says how to play in the window as it is.
constexpr std::array SmallWindowNotice = {
    text::LineIn{text::Language::Finnish, "Suurenna ikkuna vähintään 80 x 24 merkin kokoiseksi."_cp},
    text::LineIn{text::Language::Finnish,
                 "Tai käynnistä ohjelma valinnalla --plain: se toimii kaikenkokoisessa ikkunassa."_cp},
    text::LineIn{text::Language::English, "Please make the window at least 80 x 24."_cp},
    text::LineIn{text::Language::English,
                 "Or start the program with --plain: it plays in a window of any size."_cp},
};

}  // namespace

ScreenDisplay::ScreenDisplay(Host& host, ProgramStop& stops, TypeAhead& typeAhead,
                             const Listeners& listeners)
    : host_(host), stops_(stops), typeAhead_(typeAhead), listeners_(listeners) {}

void ScreenDisplay::start(Screen& screen, const TerminalTraits& traits) {
    renderer_.setTraits(traits);
    host_.setSuspendSequence([this, &screen] { return suspendSequence(screen); });
    if (tooSmall()) {
        waitUntilLargeEnough();
        screen.setHeight(rowsForWindow(host_.terminalSize()));
        renderer_.repaint(screen);
    } else {
        screen.setHeight(rowsForWindow(host_.terminalSize()));
        renderer_.start(screen);
    }
}

// Ctrl-C while the window is too small: "^C" goes below the request, not into it.
bool ScreenDisplay::writesAside(char byte) {
    if (!askingToGrow_) return false;
    host_.writeTerminal(inCharset(std::string_view(&byte, 1), renderer_.traits().charset));
    return true;
}

bool ScreenDisplay::endsLineAside() {
    if (!askingToGrow_) return false;
    host_.writeTerminal("\r\n");
    return true;
}

// The terminal shows the rows as they were before the scroll moves them.
void ScreenDisplay::scrolling(const Screen& screen) { renderer_.drawChanges(screen); }

void ScreenDisplay::sizeChanged(Screen& screen) {
    if (tooSmall()) waitUntilLargeEnough();
    screen.setHeight(rowsForWindow(host_.terminalSize()));
    renderer_.repaint(screen);
}

bool ScreenDisplay::full() { return renderer_.output().size() >= SendThreshold; }

void ScreenDisplay::send(const Screen& screen) {
    if (askingToGrow_) return;
    renderer_.drawChanges(screen);
    renderer_.placeCursor(screen);
    std::string& out = renderer_.output();
    if (out.empty()) return;
    host_.writeTerminal(out);
    out.clear();
}

void ScreenDisplay::leave(const Screen& screen) {
    if (askingToGrow_) {
        // The request stays as it is, with the cursor below it: the reset of the scrolling
        // region homes the cursor, so its place is saved around it.
        host_.writeTerminal("\x1b" "7" + leaveSequence(renderer_.traits()) + "\x1b" "8");
        return;
    }
    send(screen);
    renderer_.leave(screen, host_.terminalSize());
    host_.writeTerminal(renderer_.output());
    renderer_.output().clear();
}

// A size of zero means the terminal cannot tell; drawing is then all we can do.
bool ScreenDisplay::tooSmall() {
    const TerminalSize size = host_.terminalSize();
    if (size.columns <= 0 || size.rows <= 0) return false;
    return size.columns < ScreenWidth || size.rows < ScreenHeight - 1;
}

void ScreenDisplay::waitUntilLargeEnough() {
    askingToGrow_ = true;
    while (tooSmall()) {
        std::string request = "\x1b[0m\x1b[r\x1b[?7h\x1b[H\x1b[2J";
        const Charset charset = renderer_.traits().charset;
        for (const text::LineIn& line : SmallWindowNotice) {
            request += inCharset(line.text, charset);
            request += "\r\n";
        }
        host_.writeTerminal(request);
        for (const text::LineIn& line : SmallWindowNotice) {
            listeners_.tell([&line](ConsoleListener& listener) { listener.notice(line); });
        }
        for (;;) {
            std::string typed;
            const InputEvent event = host_.readTerminal(typed, -1);
            typeAhead_.keepWhileWaiting(typed);
            if (!typed.empty()) {
                listeners_.tell([](ConsoleListener& listener) { listener.keysTyped(); });
            }
            stops_.check();
            if (event == InputEvent::Stop) stops_.stop(StopRequest::HangUp);
            if (event == InputEvent::Resized || event == InputEvent::Resumed) break;
        }
    }
    askingToGrow_ = false;
}

// Made apart from the renderer, whose own output may hold bytes not yet sent; the repaint
// after the stop puts its state right again.
std::string ScreenDisplay::suspendSequence(const Screen& screen) {
    Renderer handBack;
    handBack.setTraits(renderer_.traits());
    handBack.suspend(screen, host_.terminalSize());
    return std::move(handBack.output());
}

}  // namespace console
