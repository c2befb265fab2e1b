/*
 * Prints through the debug console and checks the outcome by reading the text screen's memory,
 * where each cell is a character byte followed by an attribute byte. The cursor is a byte offset
 * into that memory and carries over from test to test, so the later tests begin with a form feed
 * to bring it home. The scroll top and the attribute are likewise set back after use.
 */
#include "engine/debugconsole.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fatalerror.h"

namespace {

using namespace engine::debugconsole;

// Unwritten cells read as dots and trailing dots are cut, so an empty row gives "" and text at
// column 10 has ten dots before it.
std::string row(uint16_t r) {
  std::string text;
  for (uint16_t column = 0; column < 80; ++column) {
    const uint8_t c = pc::peek8(pc::farptr(textsegment, static_cast<uint16_t>(r * rowbytes + column * 2)));
    text += c == 0 ? '.' : static_cast<char>(c);
  }
  const size_t end = text.find_last_not_of('.');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

class DebugConsole : public ::testing::Test {
 protected:
  pc::scopedmachine machine;
};

// Runs first in a fresh process, when the cursor is still the initial one.
TEST_F(DebugConsole, TheFirstOutputGoesOnTheBottomRowAndScrollsUp) {
  debugprintf("one");
  EXPECT_EQ(row(24), "one");
  EXPECT_EQ(pc::peek8(pc::farptr(textsegment, bottomrow + 1)), 0x07);
  debugprintf("\ntwo\nthree");
  EXPECT_EQ(row(22), "one");
  EXPECT_EQ(row(23), "two");
  EXPECT_EQ(row(24), "three");
  // Five cells are taken, so 75 of the 85 fit; the row then scrolls up and the other ten start the
  // new one, leaving the cursor 20 bytes in.
  debugprintf("%s", std::string(85, 'x').c_str());  // runs past the last cell
  EXPECT_EQ(row(23), "three" + std::string(75, 'x'));
  EXPECT_EQ(row(24), "xxxxxxxxxx");
  EXPECT_EQ(debugcursor(), bottomrow + 20);
}

TEST_F(DebugConsole, FormFeedTabAndBackspaceMoveTheCursor) {
  const struct {
    const char* text;
    uint16_t cursor;
  } cases[] = {
      {"\f", 0},
      {"\fabcde\t", 16},        // column 5 to 8
      {"\fabcdefgh\t", 32},     // column 8 to 16
      {"\f\b", 0},              // no step back from the first cell
      {"\fab\b", 2},
      {"\fab\n", rowbytes},
      {"\fab\x01\x1b", 4},      // other control characters are ignored
  };
  for (const auto& c : cases) {
    debugprintf("%s", c.text);
    EXPECT_EQ(debugcursor(), c.cursor) << c.text;
  }
  debugprintf("\fX");
  EXPECT_EQ(row(0), "X");
  EXPECT_EQ(row(1), "");
}

TEST_F(DebugConsole, NewLineOnTheBottomRowScrollsBelowTheScrollTop) {
  debugprintf("\f");
  for (int r = 0; r < 24; ++r) debugprintf("row%d\n", r);
  debugprintf("last");
  setdebugscrolltop(2);
  // Rows 3 to 24 each move up one, while rows 0 and 1 lie above the scroll top and stay.
  debugprintf("\n");
  EXPECT_EQ(row(1), "row1");
  EXPECT_EQ(row(2), "row3");  // row 2 scrolled away
  EXPECT_EQ(row(23), "last");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(debugcursor(), bottomrow);
  setdebugscrolltop(99);  // clamped to the last row: only row 24 clears
  debugprintf("end\n");
  EXPECT_EQ(row(23), "last");
  EXPECT_EQ(row(24), "");
  setdebugscrolltop(0);
}

TEST_F(DebugConsole, PrintingAtACellKeepsTheCursorAndUsesTheAttribute) {
  debugprintf("\fa");
  setdebugattribute(0x70);
  debugprintfat(10, 3, "%d", 42);
  setdebugattribute(0x07);
  EXPECT_EQ(row(3), "..........42");
  // Column 10 starts at byte 20 of the row, so its attribute is byte 21.
  EXPECT_EQ(pc::peek8(pc::farptr(textsegment, 3 * rowbytes + 21)), 0x70);
  EXPECT_EQ(debugcursor(), 2);
}

}  // namespace
