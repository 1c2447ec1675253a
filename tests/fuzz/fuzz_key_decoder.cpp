// Typed bytes for the key decoder and the line editor on their own, with no console: the
// decoder fed a byte at a time, told of a pause after the bytes the input says, and the keys
// it gives edited into lines. The input layout is fuzz_keyboard's (keyboard_input.h); this
// target reads only its pauses and typed bytes, and shares its seeds.
//
// Each key is checked against the byte it came from, and the editor's echo against the line
// it keeps: what was echoed and not erased again is always the kept text, never longer than
// a line holds, and only Enter ends the echo of the line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/keyboard_input.h"

// The models and checks stand in namespace fuzz, which the fuzz build leaves without
// coverage tracing (coverage-ignore.txt).
namespace fuzz {
namespace {

using console::Key;

// The echo as a terminal would show it: the characters of the line being typed, at most a
// line's capacity and one more (which the checks then refuse).
class EchoModel : public console::LineEcho {
public:
    void echoCharacter(char byte) override {
        require(!ended, "nothing is echoed after the line end");
        require(length < shown.size(), "the echo stays within a line");
        shown[length++] = byte;
    }
    void eraseCharacter() override {
        require(length > 0, "an erase takes only what was echoed");
        --length;
    }
    void echoLineEnd() override {
        require(!ended, "a line ends once");
        ended = true;
    }
    std::string_view text() const { return {shown.data(), length}; }

    std::array<char, console::LineCapacity + 1> shown;  // the first length are echoed
    std::size_t length = 0;
    bool ended = false;
};

void checkKey(const Key& key) {
    if (key.kind != Key::Kind::Character) return;
    const auto byte = static_cast<unsigned char>(key.byte);
    require((byte >= 0x20 && byte < 0x7F) || byte >= 0x80,
            "a character key is a typable code page 437 byte, never a control code");
}

class Typist {
public:
    void type(std::string_view typed, std::uint8_t pauseMask) {
        for (std::size_t i = 0; i < typed.size(); ++i) {
            typeByte(static_cast<unsigned char>(typed[i]));
            if ((pauseMask >> (i % 8)) & 1) pause(inTextBefore_ && typed[i] == Escape);
        }
        pause(false);
        require(editor_.text() == echo_.text(), "the echo shows exactly the kept text");
    }

private:
    void typeByte(unsigned char byte) {
        inTextBefore_ = !decoder_.waitingForMore();
        const console::Keys keys = decoder_.feed(static_cast<char>(byte));
        for (const Key& each : keys) checkKey(each);
        // The byte's own key comes last, after any bytes of a broken sequence as Latin-1.
        const std::optional<Key> key =
            keys.empty() ? std::nullopt : std::optional<Key>(keys[keys.size() - 1]);
        if (inTextBefore_) {
            // Outside an escape sequence nothing typed on the main keys is lost.
            if (byte >= 0x20 && byte < 0x7F) {
                require(key == Key{Key::Kind::Character, static_cast<char>(byte)},
                        "a printable ASCII byte gives its own character");
            } else if (byte == static_cast<unsigned char>(CarriageReturn)) {
                require(key == Key{Key::Kind::Enter}, "CR gives Enter");
            } else if (byte == 0x08 || byte == 0x7F) {
                require(key == Key{Key::Kind::Backspace}, "BS and DEL give Backspace");
            } else if (byte == static_cast<unsigned char>(Escape)) {
                require(!key && decoder_.waitingForMore(), "Esc waits for what may follow it");
            }
        }
        edit(keys);
    }

    void pause(bool loneEscape) {
        const bool wasWaiting = decoder_.waitingForMore();
        const console::Keys keys = decoder_.timeout();
        require(!decoder_.waitingForMore(), "a pause always ends an escape sequence");
        require(wasWaiting || keys.empty(), "a pause outside a sequence gives no key");
        for (const Key& each : keys) {
            checkKey(each);
            require(each.kind == Key::Kind::Character ||
                        (each.kind == Key::Kind::EraseLine && keys.size() == 1),
                    "a pause gives the Esc key alone, or the bytes of a character cut short");
        }
        require(!loneEscape || (keys.size() == 1 && keys[0] == Key{Key::Kind::EraseLine}),
                "Esc followed by a pause is the Esc key");
        edit(keys);
    }

    void edit(const console::Keys& keys) {
        for (const Key& key : keys) {
            const bool completed = editor_.apply(key, echo_);
            const std::string& text = editor_.text();
            require(completed == (key.kind == Key::Kind::Enter), "only Enter completes a line");
            require(completed == echo_.ended, "a completed line has its line end echoed");
            require(text.size() <= console::LineCapacity, "a line keeps no more than it holds");
            // The whole line is compared when it ends; each key shows in its last character.
            require(text.size() == echo_.length &&
                        (text.empty() || text.back() == echo_.shown[echo_.length - 1]),
                    "the echo follows the kept text");
            if (completed) {
                require(text == echo_.text(), "the echo shows exactly the kept text");
                editor_.clear();
                echo_.length = 0;
                echo_.ended = false;
            }
        }
    }

    console::KeyDecoder decoder_;
    console::LineEditor editor_;
    EchoModel echo_;
    bool inTextBefore_ = true;
};

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Typing typing = fuzz::parseTyping({data, size});
    fuzz::Typist().type(typing.typed, typing.pauseMask);
    return 0;
}
