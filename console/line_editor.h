// Editing of one typed line: the keys' effect on the text and on its echo.
#pragma once

#include <cstddef>
#include <string>

#include "console/key_decoder.h"

namespace console {

// Characters the line editor keeps of one typed line; the rest of a longer line is not taken.
inline constexpr std::size_t LineCapacity = 126;

// Where the editor shows what it does; the console echoes through its screen model.
class LineEcho {
public:
    virtual ~LineEcho() = default;
    virtual void echoCharacter(char byte) = 0;
    // Takes the last echoed character off the screen, stepping back across a wrap.
    virtual void eraseCharacter() = 0;
    virtual void echoLineEnd() = 0;
};

class LineEditor {
public:
    // Applies key; returns true when it completed the line (Enter). A character beyond
    // LineCapacity is neither kept nor echoed. Compose replaces the character typed just
    // before it, if that one was kept.
    bool apply(const Key& key, LineEcho& echo);
    // The characters typed so far, without the line end.
    const std::string& text() const { return text_; }
    void clear() {
        text_.clear();
        lastKept_ = false;
    }

private:
    std::string text_;
    bool lastKept_ = false;  // the last key applied was a character that the line kept
};

}  // namespace console
