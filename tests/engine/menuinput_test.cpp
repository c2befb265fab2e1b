/*
 * Drives checkinput with simulated keys, mouse and joystick, and checks what it returns, when the
 * mouse counts as in use and what the pointer does to the screen. Input set through pc:: reaches
 * the menu state at the next checkinput, whose argument is the number of ticks that have passed.
 * Tests that draw compare screensum values, so a restored background shows up as the same sum as
 * before.
 */
#include "engine/menuinput.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/input.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

using namespace engine::menuinput;

class MenuInput : public Stage {
 protected:
  void SetUp() override { boot(""); }
  static void tap(const char* key) {
    pc::presskey(pc::keynamed(key));
    pc::releasekey(pc::keynamed(key));
  }
  static void mouseto(int x, int y) { pc::setmouseposition(2 * x, y); }  // the driver counts x twice
};

TEST_F(MenuInput, AKeyComesFirstAndTakesTheMouseOutOfUse) {
  tap("a");
  mouseto(100, 50);
  EXPECT_EQ(checkinput(1), 'a');
  EXPECT_FALSE(mouseactive()) << "the move in the same poll does not count";
  // The first poll has already taken in the move to 100, so an unchanged position does not count
  // now; only the move to 101 does.
  EXPECT_EQ(checkinput(1), 0);
  EXPECT_FALSE(mouseactive());
  mouseto(101, 50);
  EXPECT_EQ(checkinput(1), 0);
  EXPECT_TRUE(mouseactive());
  EXPECT_EQ(mousex(), 101);
}

TEST_F(MenuInput, HeldJoystickButtonsAndMouseButtonsRepeatEveryTwentyTicks) {
  engine::input::enablejoystick();
  pc::setjoystickbuttons(1);
  int joystick = 0;
  // 101 polls of one tick each report the button at t = 0, 20, 40, 60, 80 and 100, hence six.
  for (int t = 0; t <= 100; ++t) joystick += checkinput(1) == 32;
  EXPECT_EQ(joystick, 6);
  pc::setjoystickbuttons(0);
  engine::input::setjoystickenabled(0);
  checkinput(1);
  mouseto(10, 10);
  pc::setmousebuttons(2);  // the right button reads as Enter
  int mouse = 0;
  // Reports come at t = 0, 20 and 40.
  for (int t = 0; t <= 40; ++t) mouse += checkinput(1) == 13;
  EXPECT_EQ(mouse, 3);
  EXPECT_EQ(heldflags() & 0x30, 0x10);
}

TEST_F(MenuInput, ThePointerGoesAfterFiveHundredTicksWithoutAMove) {
  const uint32_t plain = screensum();
  showcursor();
  mouseto(200, 100);
  checkinput(1);
  const uint32_t withpointer = screensum();
  EXPECT_NE(withpointer, plain);
  // 499 ticks after the move the pointer is still there; two more make 501 and pass the limit.
  checkinput(499);
  EXPECT_TRUE(mouseactive());
  checkinput(2);
  EXPECT_FALSE(mouseactive());
  EXPECT_EQ(screensum(), plain);
  mouseto(200, 101);
  checkinput(1);
  EXPECT_NE(screensum(), plain) << "back with the next move";
}

TEST_F(MenuInput, ThePointerAtTheScreensCornerStaysOnTheScreen) {
  // The 320 by 200 picture takes 64000 bytes, so this is the first byte behind it, and 1536 more
  // reach the end of the segment. A pointer drawn past the bottom row would change the pattern.
  const pc::farptr behind(0xA000, 64000);
  pc::fill(behind, 0x5A, 1536);
  const uint32_t plain = screensum();
  showcursor();
  for (const auto& at : {std::array<int, 2>{319, 199}, {0, 199}, {319, 0}}) {
    mouseto(at[0], at[1]);
    checkinput(1);
  }
  hidecursor();
  EXPECT_EQ(screensum(), plain);
  for (uint16_t i = 0; i < 1536; ++i) ASSERT_EQ(pc::peek8(behind + i), 0x5A) << i;
}

TEST_F(MenuInput, HitsAreInsideBoundsAndOnlyWhileTheMouseIsInUse) {
  // The third area covers the whole screen and overlaps the others, so the first match must win.
  // Bounds are inclusive: x = 19 is still area 0, 20 is area 1, and 30 falls through to area 2.
  const std::array<area, 3> areas{{{10, 19, 10, 19}, {20, 29, 10, 19}, {0, 319, 0, 199}}};
  mouseto(25, 15);
  EXPECT_EQ(hittest(areas), -1) << "not in use before it moved";
  checkinput(1);
  const struct {
    int x, y, hit;
  } cases[] = {{10, 10, 0}, {19, 19, 0}, {20, 10, 1}, {29, 19, 1}, {30, 15, 2}, {15, 20, 2}};
  for (const auto& c : cases) {
    mouseto(c.x, c.y);
    checkinput(1);
    EXPECT_EQ(hittest(areas), c.hit) << c.x << "," << c.y;
  }
  deactivatemouse();
  EXPECT_EQ(hittest(areas), -1);
}

TEST_F(MenuInput, TheCursorStateComesBackAfterADialog) {
  const uint32_t plain = screensum();
  showcursor();
  mouseto(50, 50);
  checkinput(1);
  const uint32_t shown = screensum();
  pushcursorstate();
  hidecursor();
  deactivatemouse();
  EXPECT_EQ(screensum(), plain);
  popcursorstate();
  EXPECT_EQ(screensum(), shown);
  EXPECT_TRUE(mouseactive());
}

}  // namespace
}  // namespace enginetest
