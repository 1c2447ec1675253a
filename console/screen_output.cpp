// The screen model written and rendered: wrapping, scrolling, clearing, the echo and the window.
#include "console/screen_output.h"

#include <array>

#include "console/charset.h"
#include "text/cp437.h"

using namespace text::cp437::literals;

namespace console {

namespace {

// Output is sent in pieces of about this size even when the program never waits.
constexpr std::size_t FlushThreshold = 16 * 1024;

// A window of this many rows plays; the screen then scrolls a row sooner.
constexpr int MinimumRows = ScreenHeight - 1;

// The request to enlarge a window too small, in both languages, as the program's language
// is not known before its first screen; each says how to play in the window as it is.
constexpr std::array SmallWindowNotice = {
    "Suurenna ikkuna vähintään 80 x 24 merkin kokoiseksi."_cp,
    "Tai käynnistä ohjelma valinnalla --plain: se toimii kaikenkokoisessa ikkunassa."_cp,
    "Please make the window at least 80 x 24."_cp,
    "Or start the program with --plain: it plays in a window of any size."_cp,
};

}  // namespace

ScreenOutput::ScreenOutput(Host& host, ProgramStop& stops, TypeAhead& typeAhead)
    : host_(host),
      observer_(dynamic_cast<ConsoleObserver*>(&host)),
      stops_(stops),
      typeAhead_(typeAhead),
      plain_(host.display() == Display::Plain),
      plainText_(host.echoesTypedLines()),
      reading_(screen_, plainText_) {}

ScreenOutput::~ScreenOutput() {
    try {
        if (started_) {
            flush();
            host_.setSuspendSequence({});
        }
    } catch (...) {
        // The terminal is gone; nothing more can be shown.
    }
}

void ScreenOutput::ensureStarted() {
    if (started_) return;
    started_ = true;
    renderer_.setTraits(host_.terminalTraits());
    plainText_.setCharset(host_.terminalTraits().charset);
    host_.setSuspendSequence([this] { return suspendSequence(); });
    if (tooSmall()) {
        waitUntilLargeEnough();
        fitToWindow();
        renderer_.repaint(screen_);
    } else {
        fitToWindow();
        renderer_.start(screen_);
    }
}

void ScreenOutput::put(char byte) {
    ensureStarted();
    if (askingToGrow_) {
        // Ctrl-C while the window is too small: "^C" goes below the request, not into it.
        host_.writeTerminal(inCharset(std::string_view(&byte, 1), renderer_.traits().charset));
        return;
    }
    const int x = screen_.cursorX;
    const int y = screen_.cursorY;
    if (plain_ && !(echoing_ && typedHidden_)) reading_.put(x, y, byte, echoing_);
    screen_.cell(x, y) = Cell{byte, screen_.foreground, screen_.background};
    renderer_.touch(x, y);
    transcribe({TranscriptEntry::Kind::Character, byte, screen_.foreground, x, y, echoing_});
    if (x < ScreenWidth) {
        screen_.cursorX = x + 1;
    } else {
        nextRow();
    }
    if (plain_) {
        renderer_.output().clear();
        if (plainText_.output().size() >= FlushThreshold) sendPlain();
    } else if (renderer_.output().size() >= FlushThreshold) {
        flush();
    }
}

void ScreenOutput::putText(std::string_view text) {
    for (char byte : text) put(byte);
}

void ScreenOutput::lineEnd() {
    ensureStarted();
    if (askingToGrow_) {
        host_.writeTerminal("\r\n");
        return;
    }
    if (plain_ && !(echoing_ && typedHidden_)) reading_.lineEnd(echoing_);
    transcribe({TranscriptEntry::Kind::LineEnd, 0, screen_.foreground, screen_.cursorX,
                screen_.cursorY, echoing_});
    nextRow();
}

void ScreenOutput::clear() {
    ensureStarted();
    if (plain_) reading_.clear();
    for (int y = 1; y <= screen_.height; ++y) {
        for (int x = 1; x <= ScreenWidth; ++x) {
            screen_.cell(x, y) = Cell{' ', screen_.foreground, screen_.background};
        }
    }
    renderer_.clearArea(screen_);
    screen_.cursorX = 1;
    screen_.cursorY = 1;
    transcribe({TranscriptEntry::Kind::Clear, 0, screen_.foreground, 1, 1, false});
}

void ScreenOutput::showCursorShape() {
    ensureStarted();
    renderer_.cursorShape(screen_);
}

void ScreenOutput::sizeChanged() {
    if (plain_) return;  // lines already written stay as the terminal shows them
    if (tooSmall()) waitUntilLargeEnough();
    fitToWindow();
    renderer_.repaint(screen_);
}

void ScreenOutput::flush() {
    if (!started_ || askingToGrow_) return;
    if (plain_) {
        renderer_.output().clear();
        reading_.pause();
        sendPlain();
        return;
    }
    renderer_.drawChanges(screen_);
    renderer_.placeCursor(screen_);
    std::string& out = renderer_.output();
    if (out.empty()) return;
    host_.writeTerminal(out);
    out.clear();
}

void ScreenOutput::leave() noexcept {
    try {
        if (started_ && plain_) {
            reading_.finish();
            sendPlain();
        } else if (started_ && askingToGrow_) {
            // The request stays as it is, with the cursor below it: the reset of the
            // scrolling region homes the cursor, so its place is saved around it.
            host_.writeTerminal("\x1b" "7" + leaveSequence(renderer_.traits()) + "\x1b" "8");
        } else if (started_) {
            flush();
            renderer_.leave(screen_, host_.terminalSize());
            host_.writeTerminal(renderer_.output());
        }
    } catch (...) {}
    renderer_.output().clear();
    plainText_.output().clear();
    started_ = false;
    try {
        host_.setSuspendSequence({});
    } catch (...) {}
}

void ScreenOutput::echoCharacter(char byte) {
    echoing_ = true;
    try {
        put(byte);
    } catch (...) {
        echoing_ = false;
        throw;
    }
    echoing_ = false;
}

void ScreenOutput::echoLineEnd() {
    echoing_ = true;
    try {
        lineEnd();
    } catch (...) {
        echoing_ = false;
        throw;
    }
    echoing_ = false;
}

void ScreenOutput::echoText(std::string_view text) {
    for (const char byte : text) echoCharacter(byte);
}

void ScreenOutput::eraseCharacter() {
    if (screen_.cursorX > 1) {
        --screen_.cursorX;
    } else if (screen_.cursorY > 1) {
        screen_.cursorX = ScreenWidth;
        --screen_.cursorY;
    } else {
        return;
    }
    Cell& cell = screen_.cell(screen_.cursorX, screen_.cursorY);
    const char erased = cell.byte;
    cell = Cell{' ', screen_.foreground, screen_.background};
    renderer_.touch(screen_.cursorX, screen_.cursorY);
    transcribe({TranscriptEntry::Kind::Erase, erased, screen_.foreground, screen_.cursorX,
                screen_.cursorY, true});
}

// A size of zero means the terminal cannot tell; drawing is then all we can do.
bool ScreenOutput::tooSmall() {
    if (plain_) return false;  // long lines are the terminal's to wrap
    const TerminalSize size = host_.terminalSize();
    if (size.columns <= 0 || size.rows <= 0) return false;
    return size.columns < ScreenWidth || size.rows < MinimumRows;
}

void ScreenOutput::fitToWindow() {
    const TerminalSize size = host_.terminalSize();
    screen_.setHeight(size.rows > 0 && size.rows < ScreenHeight ? MinimumRows : ScreenHeight);
}

void ScreenOutput::waitUntilLargeEnough() {
    askingToGrow_ = true;
    while (tooSmall()) {
        std::string request = "\x1b[0m\x1b[r\x1b[?7h\x1b[H\x1b[2J";
        const Charset charset = renderer_.traits().charset;
        for (const std::string_view line : SmallWindowNotice) {
            request += inCharset(line, charset);
            request += "\r\n";
        }
        host_.writeTerminal(request);
        for (;;) {
            std::string typed;
            const InputEvent event = host_.readTerminal(typed, -1);
            typeAhead_.keepWhileWaiting(typed);
            stops_.check();
            if (event == InputEvent::Stop) stops_.stop(StopRequest::HangUp);
            if (event == InputEvent::Resized || event == InputEvent::Resumed) break;
        }
    }
    askingToGrow_ = false;
}

void ScreenOutput::sendPlain() {
    std::string& out = plainText_.output();
    if (out.empty()) return;
    host_.writeTerminal(out);
    out.clear();
}

void ScreenOutput::nextRow() {
    screen_.cursorX = 1;
    if (screen_.cursorY < screen_.height) {
        ++screen_.cursorY;
        return;
    }
    // The terminal shows the rows as they were before the scroll moves them.
    renderer_.drawChanges(screen_);
    screen_.scrollUp(Cell{' ', screen_.foreground, screen_.background});
    renderer_.scrollUp(screen_);
}

void ScreenOutput::transcribe(const TranscriptEntry& entry) {
    if (observer_ != nullptr) observer_->transcribe(entry);
}

// Made apart from the renderer, whose own output may hold bytes not yet sent; the repaint
// after the stop puts its state right again.
std::string ScreenOutput::suspendSequence() {
    Renderer handBack;
    handBack.setTraits(renderer_.traits());
    handBack.suspend(screen_, host_.terminalSize());
    return std::move(handBack.output());
}

}  // namespace console
