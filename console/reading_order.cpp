// Reading order: the running text passed on as written, placed text as lines of their own.
#include "console/reading_order.h"

#include <algorithm>

namespace console {

ReadingOrder::ReadingOrder(const Screen& screen, const Listeners& listeners)
    : screen_(screen), listeners_(listeners) {}

void ReadingOrder::write(const TranscriptEntry& entry) {
    listeners_.tell([&](ConsoleListener& listener) { listener.written(entry); });
    switch (entry.kind) {
        case TranscriptEntry::Kind::Character:
            put(entry.x, entry.y, entry.byte, entry.typed);
            break;
        case TranscriptEntry::Kind::LineEnd:
            lineEnd(entry.typed);
            break;
        case TranscriptEntry::Kind::Clear:
            clear();
            break;
        case TranscriptEntry::Kind::Erase:
            erase(entry.x, entry.y, entry.byte);
            break;
    }
}

void ReadingOrder::put(int x, int y, char byte, bool echo) {
    if (x != flowX_ || y != flowY_) {
        auto [row, inserted] = placedRows_.try_emplace(y, x, x);
        if (!inserted) {
            row->second.first = std::min(row->second.first, x);
            row->second.second = std::max(row->second.second, x);
        }
        return;
    }
    gatherPlaced();
    if (lineStart_) tellHeldBack();
    listeners_.tell([&](ConsoleListener& listener) { listener.text(byte, echo); });
    lineStart_ = false;
    // A character in the last column wraps on the screen; the line it belongs to goes on.
    if (x < ScreenWidth) {
        flowX_ = x + 1;
    } else {
        flowX_ = 1;
        flowY_ = std::min(y + 1, screen_.height);
    }
}

void ReadingOrder::lineEnd(bool echo) {
    gatherPlaced();
    listeners_.tell([&](ConsoleListener& listener) { listener.lineEnd(echo); });
    lineStart_ = true;
    flowX_ = 1;
    flowY_ = std::min(screen_.cursorY + 1, screen_.height);
    tellHeldBack();
}

void ReadingOrder::clear() {
    gatherPlaced();
    // The empty line stands on its own, also after a line left open.
    if (!lineStart_) {
        listeners_.tell([](ConsoleListener& listener) { listener.lineEnd(false); });
    }
    lineStart_ = true;
    tellHeldBack();
    listeners_.tell([](ConsoleListener& listener) { listener.cleared(); });
    flowX_ = 1;
    flowY_ = 1;
}

// The key taken back was the last of the running text, which goes on in its cell.
void ReadingOrder::erase(int x, int y, char byte) {
    listeners_.tell([&](ConsoleListener& listener) { listener.erased(byte); });
    flowX_ = x;
    flowY_ = y;
}

void ReadingOrder::pause() {
    gatherPlaced();
    if (lineStart_) tellHeldBack();
    listeners_.tell([](ConsoleListener& listener) { listener.waiting(); });
}

void ReadingOrder::finish() {
    gatherPlaced();
    if (!heldBack_.empty() && !lineStart_) {
        listeners_.tell([](ConsoleListener& listener) { listener.lineEnd(false); });
        lineStart_ = true;
    }
    tellHeldBack();
}

void ReadingOrder::gatherPlaced() {
    for (const auto& [y, columns] : placedRows_) {
        std::string text;
        for (int x = columns.first; x <= columns.second; ++x) text += screen_.cell(x, y).byte;
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;  // blanked, with nothing new in its place
        text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
        std::string& shown = shown_[{y, columns.first}];
        if (shown == text) continue;
        shown = text;
        heldBack_.push_back(std::move(text));
    }
    placedRows_.clear();
}

void ReadingOrder::tellHeldBack() {
    for (const std::string& line : heldBack_) {
        listeners_.tell([&](ConsoleListener& listener) { listener.placedLine(line); });
    }
    heldBack_.clear();
}

}  // namespace console
