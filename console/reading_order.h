// The dialogue as a reader takes it in: the running text in the order it is written, and what
// is drawn elsewhere on the screen (the balance) as lines of their own, only when it changed.
// The one reader of what the console writes on its screen, whatever the display.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/listener.h"
#include "console/screen.h"

namespace console {

// Follows the writes into a screen model and tells the listeners each write as it is made,
// then in reading order. Text written where the running text goes on is told at once. Text
// written elsewhere (after a jump of the cursor) is gathered, and once the writing is back at
// the running text, each place whose text differs from what it showed last is told as a
// line of its own, at the next start of a line: never in the middle of the running line,
// nor of a line being typed.
class ReadingOrder {
public:
    // Both must outlive it.
    ReadingOrder(const Screen& screen, const Listeners& listeners);

    // Before the write is made in the model: a character at its cell, a line end at the
    // model's cursor, a clear, or a typed character taken back at the cell it is erased from.
    void write(const TranscriptEntry& entry);
    // The program is about to wait (for keys, or during a tune).
    void pause();
    // The program ends: what is still held back is told.
    void finish();

private:
    void put(int x, int y, char byte, bool echo);
    void lineEnd(bool echo);
    void clear();
    void erase(int x, int y, char byte);
    // What was written away from the running text is compared with what its place showed.
    void gatherPlaced();
    void tellHeldBack();

    const Screen& screen_;
    const Listeners& listeners_;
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
