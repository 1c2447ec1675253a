// Reading order: the running text passed on as written, placed text as lines of their own.
#include "console/reading_order.h"

#include <algorithm>

namespace console {

ReadingOrder::ReadingOrder(const Screen& screen, ReadingListener& listener)
    : screen_(screen), listener_(listener) {}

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
    listener_.text(byte, echo);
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
    listener_.lineEnd(echo);
    lineStart_ = true;
    flowX_ = 1;
    flowY_ = std::min(screen_.cursorY + 1, screen_.height);
    tellHeldBack();
}

void ReadingOrder::clear() {
    gatherPlaced();
    // The empty line stands on its own, also after a line left open.
    if (!lineStart_) listener_.lineEnd(false);
    lineStart_ = true;
    tellHeldBack();
    listener_.cleared();
    lineStart_ = true;
    flowX_ = 1;
    flowY_ = 1;
}

void ReadingOrder::pause() {
    gatherPlaced();
    if (lineStart_) tellHeldBack();
}

void ReadingOrder::finish() {
    gatherPlaced();
    if (heldBack_.empty()) return;
    if (!lineStart_) {
        listener_.lineEnd(false);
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
    for (const std::string& line : heldBack_) listener_.placedLine(line);
    heldBack_.clear();
}

}  // namespace console
