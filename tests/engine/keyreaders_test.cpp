// The key readers that give up after a time, and the one that reads the
// joystick as keys when no key waits.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/timer.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"

namespace {

using namespace engine::keyboard;
namespace timer = engine::timer;

constexpr uint16_t keya = 0x1E;

void tap(uint16_t key) {
  pc::presskey(key);
  pc::releasekey(key);
  pc::safepoint();
}

class KeyReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    initkeyboard();
    flushkeys();  // the buffer outlives a machine
    timer::inittimer();
  }
  void TearDown() override {
    timer::restoretimer();
    restorekeyboard();
    engine::input::setjoystickenabled(0);
  }
  pc::scopedmachine machine;
};

// A key pressed from inside the timer after a given number of ticks.
uint32_t presstick = 0;
void pressatitstick() {
  if (presstick != 0 && timer::readticks() >= presstick) {
    presstick = 0;
    pc::presskey(keya);
    pc::releasekey(keya);
  }
}

TEST_F(KeyReaders, ATimedWaitEndsWithTheKeyOrWithNothingWhenTheTimeRunsOut) {
  struct testcase {
    const char* name;
    bool waiting;       // a key waits before the call
    int32_t pressat;    // ticks into the wait a key comes, 0 none
    int32_t limit;
    keycode expected;
    uint32_t ticks;     // about how long the wait took
  };
  const testcase cases[] = {
      {"a waiting key", true, 0, 50, 'a', 0},
      {"no key", false, 0, 50, 0, 50},
      {"a key during the wait", false, 20, 50, 'a', 20},
      {"a key too late", false, 80, 50, 0, 50},
      {"no time at all", false, 0, 0, 0, 0},
  };
  timer::addtimerroutine(pressatitstick);
  for (const testcase& c : cases) {
    flushkeys();
    if (c.waiting) tap(keya);
    uint32_t start = timer::readticks();
    presstick = c.pressat ? start + static_cast<uint32_t>(c.pressat) : 0;
    EXPECT_EQ(waitkeyticks(c.limit), c.expected) << c.name;
    uint32_t took = timer::ticksince(start);
    EXPECT_GE(took, c.ticks) << c.name;
    EXPECT_LE(took, c.ticks + 1) << c.name;
    presstick = 0;
  }
  timer::removetimerroutine(pressatitstick);
}

TEST_F(KeyReaders, AWaitUntilTheDeadlineAlreadySet) {
  timer::setdeadline(30);
  uint32_t start = timer::readticks();
  EXPECT_EQ(waitkeydeadline(), 0);
  EXPECT_GE(timer::ticksince(start), 30u);
  EXPECT_LE(timer::ticksince(start), 31u);
  // Once passed, the deadline ends the next wait at once.
  start = timer::readticks();
  EXPECT_EQ(waitkeydeadline(), 0);
  EXPECT_EQ(timer::ticksince(start), 0u);
  tap(keya);
  EXPECT_EQ(waitkeydeadline(), 'a');
}

// The stick is calibrated to 80..300 polls: 100 reads as left or up, 190 as
// the middle, 300 as right or down.
class StickKeys : public KeyReaders {
 protected:
  void SetUp() override {
    KeyReaders::SetUp();
    engine::input::enablejoystick();
    at(300, 300);
    for (int i = 0; i < 20; ++i) engine::input::readjoystick();
    at(190, 190);
    for (int i = 0; i < 4; ++i) engine::input::keyorjoystick();  // the middle, given as no key
  }
  static void at(uint16_t x, uint16_t y, uint8_t buttons = 0) {
    pc::setjoystickaxis(0, x);
    pc::setjoystickaxis(1, y);
    pc::setjoystickbuttons(buttons);
  }
};

TEST_F(StickKeys, EachNewStickValueIsGivenOnceAfterFourEqualReads) {
  struct testcase {
    const char* name;
    uint16_t x, y;
    uint8_t buttons;
    keycode expected;
  };
  const testcase cases[] = {
      {"up", 190, 100, 0, 0x4800},      {"up right", 300, 100, 0, 0x4900}, {"right", 300, 190, 0, 0x4D00},
      {"down right", 300, 300, 0, 0x5100}, {"down", 190, 300, 0, 0x5000}, {"down left", 100, 300, 0, 0x4F00},
      {"left", 100, 190, 0, 0x4B00},    {"up left", 100, 100, 0, 0x4700},  {"button 1", 190, 190, 1, 13},
      {"button 2 while left", 100, 190, 2, 13},
  };
  for (const testcase& c : cases) {
    at(c.x, c.y, c.buttons);
    for (int poll = 1; poll <= 3; ++poll) EXPECT_EQ(engine::input::keyorjoystick(), 0) << c.name << " poll " << poll;
    EXPECT_EQ(engine::input::keyorjoystick(), c.expected) << c.name;
    EXPECT_EQ(engine::input::keyorjoystick(), 0) << c.name << " given twice";
    at(190, 190);
    for (int poll = 0; poll < 4; ++poll) EXPECT_EQ(engine::input::keyorjoystick(), 0) << c.name << " back to the middle";
  }
}

TEST_F(StickKeys, AWaitingKeyComesBeforeTheStickAndAShortTwitchIsNotAKey) {
  at(100, 190);
  engine::input::keyorjoystick();
  engine::input::keyorjoystick();
  tap(keya);
  EXPECT_EQ(engine::input::keyorjoystick(), 'a');
  // The key's poll did not read the stick: two more make four.
  EXPECT_EQ(engine::input::keyorjoystick(), 0);
  EXPECT_EQ(engine::input::keyorjoystick(), 0x4B00);
  // Three reads to the right and back left: neither is given.
  at(300, 190);
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(engine::input::keyorjoystick(), 0);
  at(100, 190);
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(engine::input::keyorjoystick(), 0);
  EXPECT_EQ(engine::input::keyorjoystick(), 0x4B00);
}

}  // namespace
