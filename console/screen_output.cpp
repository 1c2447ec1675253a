// The screen model written: wrapping, scrolling, clearing and the echo, told and shown.
#include "console/screen_output.h"

#include "console/plain_display.h"
#include "console/screen_display.h"

namespace console {

namespace {

// The choice is made once, at construction, by the host's display mode. A plain display is added
// to the listeners here, before the constructor goes on to build reading_ over the same list.
std::unique_ptr<Display> displayFor(Host& host, ProgramStop& stops, TypeAhead& typeAhead,
                                    Listeners& listeners) {
    if (host.display() != DisplayMode::Plain) {
        return std::make_unique<ScreenDisplay>(host, stops, typeAhead, listeners);
    }
    auto plain = std::make_unique<PlainDisplay>(host);
    listeners.addFirst(*plain);
    return plain;
}

}  // namespace

ScreenOutput::ScreenOutput(Host& host, ProgramStop& stops, TypeAhead& typeAhead,
                           Listeners& listeners)
    : host_(host),
      display_(displayFor(host, stops, typeAhead, listeners)),
      reading_(screen_, listeners) {}

ScreenOutput::~ScreenOutput() {
    try {
        if (started_) {
            flush();
            // The sequence that ScreenDisplay::start gives the host refers to the display and to
            // screen_, which are about to be destroyed.
            host_.setSuspendSequence({});
        }
    } catch (...) {
        // The terminal is gone; nothing more can be shown.
    }
}

void ScreenOutput::ensureStarted() {
    if (started_) return;
    // Set before the display starts, so that leave() still hands the terminal back if start throws
    // halfway.
    started_ = true;
    traits_ = host_.terminalTraits();
    display_->start(screen_, traits_);
}

// Takes the cursor as it stands, so callers make the entry before they move it.
TranscriptEntry ScreenOutput::entry(TranscriptEntry::Kind kind, char byte) const {
    return {kind, byte, screen_.foreground, screen_.cursorX, screen_.cursorY, echoing_};
}

// The cursor never rests past column 80: a byte put at column 80 of row 25, with height 25, fills
// that cell, then nextRow scrolls and leaves the cursor at column 1 of row 25.
void ScreenOutput::put(char byte) {
    ensureStarted();
    if (display_->writesAside(byte)) return;
    const int x = screen_.cursorX;
    const int y = screen_.cursorY;
    reading_.write(entry(TranscriptEntry::Kind::Character, byte));
    screen_.cell(x, y) = Cell{byte, screen_.foreground, screen_.background};
    display_->touch(x, y);
    if (x < ScreenWidth) {
        screen_.cursorX = x + 1;
    } else {
        nextRow();
    }
    if (display_->full()) display_->send(screen_);
}

void ScreenOutput::putText(std::string_view text) {
    for (char byte : text) put(byte);
}

void ScreenOutput::lineEnd() {
    ensureStarted();
    if (display_->endsLineAside()) return;
    reading_.write(entry(TranscriptEntry::Kind::LineEnd));
    nextRow();
}

void ScreenOutput::clear() {
    ensureStarted();
    // Written out instead of using entry(), because the cursor is moved home only further down.
    reading_.write({TranscriptEntry::Kind::Clear, 0, screen_.foreground, 1, 1, false});
    for (int y = 1; y <= screen_.height; ++y) {
        for (int x = 1; x <= ScreenWidth; ++x) {
            screen_.cell(x, y) = Cell{' ', screen_.foreground, screen_.background};
        }
    }
    display_->modelCleared(screen_);
    screen_.cursorX = 1;
    screen_.cursorY = 1;
}

void ScreenOutput::showCursorShape() {
    ensureStarted();
    display_->cursorShapeChanged(screen_);
}

void ScreenOutput::sizeChanged() { display_->sizeChanged(screen_); }

void ScreenOutput::flush() {
    if (!started_) return;
    reading_.pause();
    display_->send(screen_);
}

// The steps are guarded separately, so a failed write still lets the unsent bytes be dropped and
// the suspend sequence be removed. With started_ false, the destructor sends nothing more.
void ScreenOutput::leave() noexcept {
    try {
        if (started_) {
            reading_.finish();
            display_->leave(screen_);
        }
    } catch (...) {}
    display_->drop();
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
        // Without this, program output after an exception would be recorded as echo.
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

void ScreenOutput::lineTyped(std::string_view text) {
    echoText(text);
    echoLineEnd();
}

// Steps back across a wrap: from column 1 of row 5 it goes to column 80 of row 4. At the top left
// corner there is nothing to erase.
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
    // Told before the cell is blanked, as the entry carries the byte being erased.
    reading_.write({TranscriptEntry::Kind::Erase, cell.byte, screen_.foreground, screen_.cursorX,
                    screen_.cursorY, true});
    cell = Cell{' ', screen_.foreground, screen_.background};
    display_->touch(screen_.cursorX, screen_.cursorY);
}

void ScreenOutput::nextRow() {
    screen_.cursorX = 1;
    if (screen_.cursorY < screen_.height) {
        ++screen_.cursorY;
        return;
    }
    // Touched cells are marked by position, so they must be drawn before the model's rows move;
    // afterwards the marks would point at other text. The display scrolls only once the model has.
    display_->scrolling(screen_);
    screen_.scrollUp(Cell{' ', screen_.foreground, screen_.background});
    display_->scrolled(screen_);
}

}  // namespace console
