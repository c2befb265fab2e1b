/*
 * Checks the game port at 201h and the mouse driver through the port reads and interrupts a game
 * uses. The tests set the input with pc:: calls and read it back: an axis as polls counted after a
 * write to the port, a button as a low bit, the mouse through interrupt 33h.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "tests/platform/fixture.h"

using gameporttest = machinetest;

namespace {

// Polls after a write until the axis bit falls, as a game's timing loop does.
int timeaxis(int axis, int limit = 4000) {
  // The write restarts the timing; without it, a y of 300 read after 80 polls for x would measure
  // 220.
  pc::outb(0x201, 0);
  for (int polls = 0; polls < limit; ++polls)
    if (!(pc::inb(0x201) & (1 << axis))) return polls;
  // A bit that never falls gives the limit, so the axis values tested must stay below it.
  return limit;
}

}  // namespace

TEST_F(gameporttest, AxesAreTimedByPollCount) {
  struct stick {
    uint16_t x, y;
  };
  const stick sticks[] = {{0, 0}, {80, 300}, {1000, 5}};
  for (const auto& s : sticks) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    pc::setjoystickaxis(0, s.x);
    pc::setjoystickaxis(1, s.y);
    EXPECT_EQ(timeaxis(0), s.x);
    EXPECT_EQ(timeaxis(1), s.y);
  }
}

TEST_F(gameporttest, WithoutAStickEveryBitStaysHigh) {
  EXPECT_EQ(pc::inb(0x201), 0xFF);
  EXPECT_EQ(timeaxis(0), 4000);
}

TEST_F(gameporttest, ButtonsReadLowWhilePressed) {
  pc::setjoystickbuttons(0);
  EXPECT_EQ(pc::inb(0x201) & 0xF0, 0xF0);
  pc::setjoystickbuttons(1);
  EXPECT_EQ(pc::inb(0x201) & 0xF0, 0xE0);
  pc::setjoystickbuttons(3);
  EXPECT_EQ(pc::inb(0x201) & 0x30, 0x00);
}

TEST_F(gameporttest, MouseDriverKeepsPositionInsideItsRanges) {
  pc::regs r;
  pc::intr(0x33, r);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  auto call = [](uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    pc::regs q;
    q.ax = function;
    q.cx = cx;
    q.dx = dx;
    pc::intr(0x33, q);
    return q;
  };
  call(7, 0, 638);
  call(8, 0, 199);
  call(4, 200, 50);
  pc::regs where = call(3);
  EXPECT_EQ(where.cx, 200);
  EXPECT_EQ(where.dx, 50);
  // Both values lie outside the ranges set above: 900 is held to 638, -5 to 0.
  pc::setmouseposition(900, -5);
  pc::setmousebuttons(1);
  where = call(3);
  EXPECT_EQ(where.cx, 638);
  EXPECT_EQ(where.dx, 0);
  EXPECT_EQ(where.bx, 1);

  pc::regs reset;
  reset.ax = 0xC201;
  pc::intr(0x15, reset);
  EXPECT_FALSE(reset.carry);
}
