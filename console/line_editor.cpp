// The line editor's keys.
#include "console/line_editor.h"

#include "console/console.h"

namespace console {

bool LineEditor::apply(const Key& key, LineEcho& echo) {
    switch (key.kind) {
        case Key::Kind::Character:
            if (text_.size() < LineCapacity) {
                text_ += key.byte;
                echo.echoCharacter(key.byte);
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
            echo.echoLineEnd();
            return true;
    }
    return false;
}

}  // namespace console
