/*
 * Runs the toolkit's drawing, blinking, music and text input calls on a booted stage. The drawing
 * tests look at the result in screen memory at A000, where each byte is one pixel's colour number,
 * through pixel(). Each test boots for itself, since the script and the backdrop differ between
 * them. Timed behaviour is measured with the engine's tick counters.
 */
#include "engine/toolkit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "drivers/mcga/mcga.h"
#include "engine/display.h"
#include "engine/memory.h"
#include "engine/menumusic.h"
#include "engine/sounddriver.h"
#include "engine/timer.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

using namespace engine::toolkit;

class Toolkit : public Stage {
 protected:
  static uint8_t pixel(int x, int y) { return pc::peek8(pc::farptr(0xA000, static_cast<uint16_t>(320 * y + x))); }
};

TEST_F(Toolkit, AScrollBarsThumbStandsForTheVisiblePart) {
  boot("");
  // Twelve of 30 entries give a thumb of about 40 of the 100 rows; at position 18 it covers rows
  // 59 to 98. A visible part larger than the total fills the bar, and a total of 0 draws no thumb,
  // which the scan reports as -1.
  const struct {
    int16_t position, visible, total;
    int first, last;  // the thumb's rows on a bar 100 rows long
  } cases[] = {{18, 12, 30, 59, 98}, {0, 12, 30, 0, 38}, {0, 7, 5, 0, 99}, {3, 7, 0, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(drawscrollbar(0, 10, 8, 20, 100, c.position, c.visible, c.total), c.position);
    // The first row found sets both numbers; each later one moves only `last`.
    int first = -1, last = -1;
    for (int row = 0; row < 100; ++row)
      if (pixel(12, 20 + row) == 15) (first < 0 ? first : last) = row, last = row;
    EXPECT_EQ(first, c.first) << c.position << "/" << c.total;
    EXPECT_EQ(last, c.last) << c.position << "/" << c.total;
  }
}

TEST_F(Toolkit, AKeyDuringTheDissolveShowsTheWholePictureAtOnce) {
  for (const bool key : {false, true}) {
    boot("");
    const pc::farptr window = mcga::windowdef(320, 200, 15);
    setpicturewindow(window);
    drawtobuffer();
    // Twenty bands of 10 rows in colours 32 to 51, so a row tells its own colour: row 57 must show
    // 32 + 5 = 37.
    for (int16_t band = 0; band < 20; ++band) mcga::fillrect(0, static_cast<int16_t>(10 * band), 320, 10, static_cast<uint16_t>(32 + band));
    if (key) {
      pc::presskey(pc::keynamed("a"));  // there before the first pass
      pc::releasekey(pc::keynamed("a"));
    }
    EXPECT_EQ(flashsprite(window, 0), key ? 'a' : 0);
    for (int y = 0; y < 200; y += 7)
      for (int x = 0; x < 320; x += 3) ASSERT_EQ(pixel(x, y), 32 + y / 10) << x << "," << y;
  }
}

TEST_F(Toolkit, ButtonsCountTheirTextAndCentreItsLines) {
  boot("");
  drawtoscreenclear();
  EXPECT_EQ(drawbutton(nullptr, 10, 10, 40, 20, 15, 8, 7, 0), 0);
  EXPECT_EQ(drawbutton("GO]ON", 60, 10, 60, 30, 15, 8, 7, 1), 6);
  EXPECT_EQ(pixel(60, 10), 15);   // lit top left
  EXPECT_EQ(pixel(119, 39), 8);   // dark bottom right
  EXPECT_EQ(pixel(63, 13), 7);    // filled inside the outlines
  // The text is drawn in colour 1 and the button itself in 15, 8 and 7, so counting 1s finds the
  // letters alone.
  int inked = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 60; x < 120; ++x) inked += pixel(x, y) == 1;
  EXPECT_GT(inked, 0);
  for (int y = 10; y < 18; ++y)
    for (int x = 60; x < 120; ++x) ASSERT_NE(pixel(x, y), 1) << "two lines of 8 rows start at row 18";
}

TEST_F(Toolkit, TheBlinkShowsTheSecondColourForTheFirstHalfOfEachPeriod) {
  // Without the backdrop the inside of the box stays 0, which the outline check needs.
  boot("", gamedir(), false);
  const engine::menuinput::area box[] = {{100, 140, 50, 70}};
  const uint16_t colours[2] = {5, 14};
  resetblink();
  elapsedticks();
  // The waits add up to 1, 30, 32, 57, 62 and 122 ticks since the reset. With a period of 60, the
  // second colour shows up to tick 30, the first at 32 and 57, and the second again at 62 and 122.
  const struct {
    uint32_t wait;  // ticks before the call
    uint8_t colour;
  } steps[] = {{1, 14}, {29, 14}, {2, 5}, {25, 5}, {5, 14}, {60, 14}};
  for (const auto& s : steps) {
    engine::timer::waitticks(static_cast<int32_t>(s.wait));
    blinkrect(0, box, colours);
    EXPECT_EQ(pixel(100, 50), s.colour) << "after " << s.wait;
    EXPECT_EQ(pixel(120, 60), 0) << "only the outline";
  }
  EXPECT_GE(idleticks(), 120u);
}

TEST_F(Toolkit, TheMenuMusicPlaysAndFadesOut) {
  boot("");
  engine::menumusic::loadmusic("plovslct", "plovms", "SLCT");
  EXPECT_TRUE(engine::menumusic::musicloaded());
  EXPECT_EQ(engine::sound::flags().bSong, 1);
  // freemusic returns only when the fade is over, so the ticks spent in the call measure it.
  const uint32_t start = engine::timer::readticks();
  engine::menumusic::freemusic();
  EXPECT_GT(engine::timer::readticks() - start, 60u) << "faded out, 2 ticks a step";
  EXPECT_FALSE(engine::menumusic::musicloaded());
  EXPECT_EQ(engine::sound::flags().bSong, 0);
}

TEST_F(Toolkit, TypedTextLosesItsTrailingBlanks) {
  boot("wait 20\n" + typed("ab  ") + "key Enter\n");
  // Eight characters and the terminator; the typed text replaces "OLD".
  char buffer[9] = "OLD";
  EXPECT_EQ(inputtext(buffer, 8, 50, 50, 0), 13);
  EXPECT_STREQ(buffer, "ab");
}

}  // namespace
}  // namespace enginetest
