/*
 * Checks how held keys, the joystick and the mouse become direction flags, button flags and screen
 * coordinates. Input is set on the simulated hardware and read back through the engine's
 * functions, with a fresh machine for each fixture test. Joystick reads are not free of side
 * effects: each one can move the calibrated minimum or maximum, so in those tests the number and
 * order of reads matter as much as the values.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/input.h"
#include "tests/engine/fixture.h"

namespace {

using namespace engine::input;
using engine::keyboard::initkeyboard;
using engine::keyboard::restorekeyboard;

constexpr uint8_t rightdown = dirright | dirdown;
constexpr uint8_t leftup = dirleft | dirup;

class Input : public ::testing::Test {
 protected:
  // The machine is a member, so it exists before SetUp and is destroyed after TearDown; the
  // keyboard is therefore hooked and unhooked on a live machine.
  void SetUp() override {
    initkeyboard();
    engine::keyboard::flushkeys();
  }
  void TearDown() override {
    restorekeyboard();
    // The enabled state would otherwise carry over into the next test, and the test of a disabled
    // joystick relies on starting with it off.
    setjoystickenabled(0);
  }
  void hold(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) pc::presskey(k);
    pc::safepoint();
  }
  void letgo(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) pc::releasekey(k);
    pc::safepoint();
  }
  pc::scopedmachine machine;
};

// Both axes of the stick at the same place, so both time out on one poll.
void stickat(uint16_t polls) {
  pc::setjoystickaxis(0, polls);
  pc::setjoystickaxis(1, polls);
}

// Returns the flags of the last read only, but the earlier reads count too, as they feed the
// calibration.
uint8_t readat(uint16_t polls, int reads = 1) {
  stickat(polls);
  uint8_t flags = 0;
  for (int i = 0; i < reads; ++i) flags = readjoystick();
  return flags;
}

TEST_F(Input, DirectionKeysGiveTheirFlagsAndCodes) {
  const uint16_t e = pc::extendedkey;
  struct held {
    std::initializer_list<uint16_t> keys;
    uint8_t flags;
    uint8_t code;
  };
  const held cases[] = {
      {{e | 0x48}, dirup, 1},
      {{e | 0x49}, dirup | dirright, 2},
      {{e | 0x4D}, dirright, 3},
      {{e | 0x51}, rightdown, 4},
      {{e | 0x50}, dirdown, 5},
      {{e | 0x4F}, dirdown | dirleft, 6},
      {{e | 0x4B}, dirleft, 7},
      {{e | 0x47}, leftup, 8},  // Home
      {{e | 0x48, e | 0x50}, dirup | dirdown, 0},  // opposite directions cancel
      {{e | 0x4B, e | 0x4D, e | 0x48}, dirleft | dirright | dirup, 1},
      {{0x39}, button1, 0},
      {{0x1C, e | 0x4B}, button2 | dirleft, 7},
  };
  for (const held& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int(c.flags));
    hold(c.keys);
    EXPECT_EQ(readdirection(), c.flags);
    EXPECT_EQ(directioncode(readdirection()), c.code);
    letgo(c.keys);
  }
  EXPECT_EQ(readdirection(), 0);
}

TEST(DirectionCode, AllSixteenCombinations) {
  // The index is the flags value, with up 1, down 2, right 4 and left 8. Opposite directions
  // cancel: 13 is up, right and left, which leaves up, code 1.
  const uint8_t expected[16] = {0, 1, 5, 0, 3, 2, 4, 3, 7, 8, 6, 7, 0, 1, 5, 0};
  for (uint8_t flags = 0; flags < 16; ++flags) {
    EXPECT_EQ(directioncode(flags), expected[flags]) << int(flags);
    EXPECT_EQ(directioncode(flags | button1 | button2), expected[flags]) << int(flags);
  }
}

TEST_F(Input, ADisabledJoystickIsNotRead) {
  stickat(300);
  pc::setjoystickbuttons(3);
  EXPECT_EQ(readjoystick(), 0);
  EXPECT_EQ(readdirection(), 0);
  EXPECT_EQ(readbuttons(), 0);
  hold({0x39});
  EXPECT_EQ(readbuttons(), button1);
  letgo({0x39});
}

TEST_F(Input, ButtonsReadLowOnThePort) {
  enablejoystick();
  stickat(300);
  pc::setjoystickbuttons(1);
  // The directions are masked out because a stick at 300 also reports right and down.
  EXPECT_EQ(readjoystick() & (button1 | button2), button1);
  EXPECT_EQ(readbuttons(), button1);
  pc::setjoystickbuttons(2);
  EXPECT_EQ(readjoystick() & (button1 | button2), button2);
  hold({0x1C});
  EXPECT_EQ(readbuttons(), button2);
  letgo({0x1C});
}

TEST_F(Input, AMissingStickKeepsThePresetCounts) {
  enablejoystick();
  EXPECT_EQ(readjoystick() & (button1 | button2), 0);
  EXPECT_EQ(joystickx(), -31);  // count 80 at the minimum 80
  EXPECT_EQ(joysticky(), -31);
}

TEST_F(Input, TheMaximumMovesAfterTwentyReadsAboveIt) {
  enablejoystick();
  EXPECT_EQ(readat(300, 19), rightdown);
  // The 20th read: the maximum becomes 300, the dead zone 135 to 244.
  EXPECT_EQ(readat(300), rightdown);
  // The dead zone starts a quarter of the range in from either end: 80 to 300 spans 220, a quarter
  // is 55, so 135 is the first centred count and 245 the first beyond it.
  EXPECT_EQ(readat(190), 0);
  EXPECT_EQ(readat(134), leftup);
  EXPECT_EQ(readat(135), 0);
  EXPECT_EQ(readat(244), 0);
  EXPECT_EQ(readat(245), rightdown);
  EXPECT_EQ(joystickx(), 16);
  // 19 reads above and one inside leave the maximum at 300.
  readat(400, 19);
  // A read inside the range ends the run of high reads, so the count towards twenty starts again.
  readat(190);
  EXPECT_EQ(readat(300), rightdown);
  // Full deflection at 300 shows that the maximum did not move; with a maximum of 400 the same
  // count would give a smaller value.
  EXPECT_EQ(joystickx(), 32);
  EXPECT_EQ(readat(20), leftup);
  EXPECT_EQ(joystickx(), -31);  // below the minimum counts as the minimum
}

TEST_F(Input, TheMinimumTakesTheLargestOfNineteenLowReads) {
  enablejoystick();
  readat(300, 20);  // maximum 300
  for (uint16_t i = 0; i < 19; ++i) readat(static_cast<uint16_t>(58 - i));
  readat(190);  // one read in range: the minimum stays 80
  // With the minimum at 80 the dead zone starts at 135, so 130 is still left and up; a minimum of
  // 58 would make it centred.
  EXPECT_EQ(readat(130), leftup);
  for (uint16_t i = 0; i < 19; ++i) readat(static_cast<uint16_t>(40 + i));
  // The new minimum is 58, the largest of the nineteen reads before, and not this 30; one stray
  // low count therefore cannot stretch the range.
  readat(30);  // the 20th: the minimum becomes 58, the dead zone 119 to 238
  EXPECT_EQ(readat(130), 0);
  EXPECT_EQ(readat(118), leftup);
  EXPECT_EQ(readat(239), rightdown);
}

TEST_F(Input, ReadDirectionFallsBackToTheJoystick) {
  enablejoystick();
  // Raises the maximum to 300 first, so that the stick at 100 lies clearly below the dead zone.
  readat(300, 20);
  stickat(100);
  EXPECT_EQ(readdirection(), leftup);
  hold({pc::extendedkey | 0x4D});
  EXPECT_EQ(readdirection(), dirright);  // a held key wins over the stick
  letgo({pc::extendedkey | 0x4D});
}

TEST_F(Input, MouseCoordinatesForA320PixelScreen) {
  EXPECT_EQ(initmouse(320, 200), 0xFFFF);
  setmouseposition(100, 50);
  pc::regs r;
  r.ax = 3;
  pc::intr(0x33, r);
  EXPECT_EQ(r.cx, 200);
  EXPECT_EQ(r.dx, 50);
  uint16_t buttons;
  int16_t x, y;
  // On a 320 pixel screen the driver counts two steps per pixel, so 200 and 201 both halve to 100;
  // y is not scaled.
  for (int driverx : {200, 201}) {
    pc::setmouseposition(driverx, 60);
    pc::setmousebuttons(2);
    readmouse(buttons, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(buttons, 2);
  }
  pc::setmouseposition(5000, 5000);  // held inside the range initmouse set
  readmouse(buttons, x, y);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 199);
}

TEST_F(Input, MouseCoordinatesForOtherWidthsAreNotShifted) {
  EXPECT_EQ(initmouse(640, 480), 0xFFFF);
  setmouseposition(100, 50);
  uint16_t buttons;
  int16_t x, y;
  readmouse(buttons, x, y);
  EXPECT_EQ(x, 100);
  pc::setmouseposition(5000, 5000);
  readmouse(buttons, x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
}

TEST_F(Input, NumLockSwitchesAndPeeks) {
  pc::farptr flags(pc::biosdata, pc::bda::keyboardflags);
  pc::poke8(flags, 0x21);
  EXPECT_EQ(numlockoff(), 0);
  // Only the NumLock bit, 0x20, may change: 0x21 becomes 0x01 here and is 0x21 again after
  // numlockon.
  EXPECT_EQ(pc::peek8(flags), 0x01);
  pc::presskey(0x1E);
  pc::releasekey(0x1E);
  EXPECT_EQ(numlockon(), 'a');  // peeked, still waiting
  EXPECT_EQ(pc::peek8(flags), 0x21);
  EXPECT_EQ(engine::keyboard::biosreadkey(), 'a');
}

}  // namespace
