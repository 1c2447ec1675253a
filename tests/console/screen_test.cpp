// The screen model read back as text.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"

namespace console {
namespace {

TEST(Screen, RowsAndTextTrimBlanks) {
    Screen screen;
    EXPECT_EQ(screen.text(), "");
    screen.cell(1, 2).byte = '\x8E';
    screen.cell(3, 2).byte = '\x01';
    screen.cell(80, 4).byte = 'z';
    screen.cell(5, 5).byte = '\0';  // drawn as a blank
    EXPECT_EQ(screen.rowText(1), "");
    EXPECT_EQ(screen.rowText(2), "Ä ☺");
    EXPECT_EQ(screen.rowText(4), std::string(79, ' ') + "z");
    EXPECT_EQ(screen.text(), "\nÄ ☺\n\n" + std::string(79, ' ') + "z");
}

}  // namespace
}  // namespace console
