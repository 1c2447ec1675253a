// The dialogue as a reader takes it in: the running text in the order it is written, and what
// is drawn elsewhere on the screen (the balance) as lines of their own, only when it changed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen.h"

namespace console {

// Told the dialogue in reading order. Text is code page 437. Echo is the typed line as the
// console shows it back once it is finished.
class ReadingListener {
public:
    virtual ~ReadingListener() = default;
    // Text that continues the current line.
    virtual void text(char byte, bool echo) = 0;
    virtual void lineEnd(bool echo) = 0;
    // The screen was cleared.
    virtual void cleared() = 0;
    // Text drawn away from the running text that shows something new there: a line of its
    // own, given only at the start of a line.
    virtual void placedLine(std::string_view text) = 0;
};

// Follows the writes into a screen model. Text written where the running text goes on is
// passed on at once. Text written elsewhere (after a jump of the cursor) is gathered, and once
// the writing is back at the running text, each place whose text differs from what it showed
// last is told as a line of its own, at the next start of a line: never in the middle of the
// running line, nor of a line being typed.
class ReadingOrder {
public:
    ReadingOrder(const Screen& screen, ReadingListener& listener);

    // Before byte is put into the model's cell x, y.
    void put(int x, int y, char byte, bool echo);
    // Before a line end at the model's cursor.
    void lineEnd(bool echo);
    // Before the model is cleared.
    void clear();
    // The program is about to wait (for keys, or during a tune).
    void pause();
    // The program ends: what is still held back is told.
    void finish();

private:
    // What was written away from the running text is compared with what its place showed.
    void gatherPlaced();
    void tellHeldBack();

    const Screen& screen_;
    ReadingListener& listener_;
    int flowX_ = 1;  // where the running text goes on
    int flowY_ = 1;
    bool lineStart_ = true;
    // Rows written away from the running text: the first and last column touched.
    std::map<int, std::pair<int, int>> placedRows_;
    // What each place (row, first column) showed when last told.
    std::map<std::pair<int, int>, std::string> shown_;
    std::vector<std::string> heldBack_;
};

}  // namespace console
