// The line editor's keys.
#include "console/line_editor.h"

namespace console {

// Keeps the typed text and its echo in step: a character added, replaced or removed in one is
// matched in the other, and only Enter reports the line finished.
bool LineEditor::apply(const Key& key, LineEcho& echo) {
    const bool lastKept = lastKept_;
    // A kept character or a composition sets this again; after a Backspace, a combining mark finds
    // nothing to replace.
    lastKept_ = false;
    switch (key.kind) {
        case Key::Kind::Character:
            if (text_.size() < LineCapacity) {
                text_ += key.byte;
                echo.echoCharacter(key.byte);
                lastKept_ = true;
            }
            return false;
        case Key::Kind::Compose:
            // When a 127th character was refused, its mark must not alter the 126th.
            if (lastKept && !text_.empty()) {
                text_.back() = key.byte;
                echo.eraseCharacter();
                echo.echoCharacter(key.byte);
                lastKept_ = true;
            }
            return false;
        case Key::Kind::Backspace:
            if (!text_.empty()) {
                text_.pop_back();
                echo.eraseCharacter();
            }
            return false;
        case Key::Kind::EraseLine:
            while (!text_.empty()) {
                text_.pop_back();
                echo.eraseCharacter();
            }
            return false;
        case Key::Kind::Enter:
            // The text stays for the caller to read until clear().
            echo.echoLineEnd();
            return true;
        case Key::Kind::HearAgain:
            return false;
    }
    return false;
}

}  // namespace console
