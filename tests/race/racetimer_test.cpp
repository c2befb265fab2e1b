/*
 * Turns timer interrupts into input samples on an emulated machine and checks the log, the flags
 * and the recorded length they leave. A fixture test calls start, then sets flags or state,
 * because start clears both, and lets interrupts pass before it reads the bytes at logat. The
 * interrupt only marks the time limit and a due log shift as pending; applytimerevents carries
 * them out afterwards. Mouse steering also takes two stages: the interrupt samples, and
 * steertobits later adds the steering bit to the logged byte.
 */
#include "race/racetimer.h"

#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/timer.h"
#include "frontend/gamesetup.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "race/simulation.h"

namespace {

using namespace race::racetimer;
using race::simulation::state;

// The two blocks lie 0x1000 paragraphs, or 64 KB, apart, so a full log of 12000 bytes cannot run
// into the snapshots.
constexpr pc::farptr logat{0x6000, 0};
constexpr pc::farptr snapshotsat{0x7000, 0};
constexpr uint16_t upkey = 0x48 | pc::extendedkey;

// A headless machine with the game's timer and keyboard, a race set up at
// the given rate and the race timer running.
class RaceTimer : public ::testing::Test {
 protected:
  void start(uint16_t rate, uint8_t racestate = driving) {
    engine::keyboard::initkeyboard();
    engine::timer::inittimer();
    race::simulation::setratevalues(rate);
    race::simulation::setsnapshotblock(snapshotsat);
    race::simulation::clearsnapshots();
    state() = {};
    // With a limit of 1 and a countdown of 0 the race can run; a test ends it by raising the
    // countdown to 1.
    state().endcountdownlimit = 1;
    frontend::gamesetup::currentsetup().tickcount = 0;
    flags() = {};
    flags().racestate = racestate;
    engine::input::setmousecontrol(0);
    setinputlog(logat);
    resetraceflags();
    startracetimer();
    started = true;
  }
  // Undoes start in reverse, the race timer before the engine timer it runs on. Tests that loop
  // over rates call it themselves, and the started flag makes the later call from TearDown do
  // nothing.
  void finish() {
    if (!started) return;
    stopracetimer();
    engine::input::setmousecontrol(0);
    engine::timer::restoretimer();
    engine::keyboard::restorekeyboard();
    started = false;
  }
  void TearDown() override { finish(); }
  // Lets n timer interrupts pass.
  void interrupts(uint32_t n) {
    uint32_t end = engine::timer::readticks() + n;
    while (engine::timer::readticks() < end) pc::idle();
  }
  pc::scopedmachine machine;
  bool started = false;
};

TEST_F(RaceTimer, RecordsOneByteATick) {
  for (uint16_t rate : {20, 10}) {
    start(rate);
    pc::presskey(upkey);
    interrupts(100);
    // After the first, a sample follows every 100 / rate interrupts: at rate 20 on interrupts 1, 6
    // and so on to 96, which makes 20 bytes; at rate 10 it makes 10.
    uint16_t expected = static_cast<uint16_t>(1 + 99 / (100 / rate));  // the first interrupt samples
    EXPECT_EQ(flags().inputposition, expected) << rate;
    EXPECT_EQ(recordedlength(), expected) << rate;
    for (uint16_t i = 0; i < expected; ++i) ASSERT_EQ(pc::peek8(logat + i), accelerate) << i;
    EXPECT_EQ(flags().tickperiods, expected);
    pc::releasekey(upkey);
    finish();
  }
}

TEST_F(RaceTimer, ShiftKeysAddTheirBits) {
  start(20);
  pc::presskey(0x1E);  // A
  pc::presskey(0x2C);  // Z
  interrupts(1);
  EXPECT_EQ(pc::peek8(logat), shiftup | shiftdown);
}

TEST_F(RaceTimer, RecordsZerosWhileWaitingAndAfterTheEvent) {
  start(20, waiting);
  pc::presskey(upkey);
  // Samples fall on interrupts 1, 6 and 11, hence three bytes; the five interrupts below reach the
  // fourth on 16. Time keeps advancing in both states although the held key is logged as 0.
  interrupts(11);
  EXPECT_EQ(flags().inputposition, 3);
  flags().racestate = driving;
  state().endreason = 3;
  interrupts(5);
  EXPECT_EQ(flags().inputposition, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pc::peek8(logat + i), 0) << i;
}

TEST_F(RaceTimer, StandsStillOnceTheEndCountdownIsOver) {
  start(20);
  state().endcountdown = 1;
  interrupts(20);
  EXPECT_EQ(flags().inputposition, 0);
  EXPECT_EQ(flags().replaypaused, 1);
}

TEST_F(RaceTimer, ReplayPlaysToItsLengthThenPausesOnce) {
  for (uint8_t speed : {normalspeed, fastspeed}) {
    start(20, replaying);
    flags().replayspeed = speed;
    frontend::gamesetup::currentsetup().tickcount = 7;
    // At normal speed 20 interrupts cover only 4 ticks, so reaching 7 in that time shows the fast
    // speed. The 40 at normal speed cover 8, one more than the replay holds.
    interrupts(speed == fastspeed ? 20 : 40);
    EXPECT_EQ(flags().inputposition, 7) << int(speed);
    EXPECT_EQ(flags().raceover, ended);
    EXPECT_EQ(flags().replaypaused, 1);
    EXPECT_EQ(recordedlength(), 7) << "a replay records nothing";
    finish();
  }
}

TEST_F(RaceTimer, TimeLimitAbandonsTheRaceBetweenTicks) {
  for (uint16_t rate : {20, 10}) {
    start(rate);
    // Dropped ticks count towards the limit of 1500 seconds. At rate 20, 29995 dropped and 4 in
    // the log make 29999, so the next sample reaches 30000.
    flags().droppedticks = static_cast<uint16_t>(rate * 1500 - 5);
    flags().inputposition = 4;
    frontend::gamesetup::currentsetup().tickcount = 4;
    interrupts(100);
    EXPECT_EQ(flags().inputposition, 5) << "one more tick, then the limit";
    EXPECT_EQ(flags().timelimitpending, 1);
    EXPECT_EQ(flags().raceover, running) << "nothing changes inside the interrupt";
    EXPECT_EQ(+state().endreason, 0);
    applytimerevents();
    EXPECT_EQ(flags().raceover, ended);
    EXPECT_EQ(+state().endreason, 4);
    EXPECT_EQ(+state().endcountdownlimit, 1);
    finish();
  }
}

// A full log: the question once, then the oldest 30 seconds go, with the
// snapshots, at the next tick boundary.
TEST_F(RaceTimer, FullLogAsksOnceThenDropsItsHead) {
  for (uint16_t rate : {20, 10}) {
    start(rate);
    // One snapshot belongs to each 30 seconds of log: 600 ticks and 20 slots at rate 20, 300 ticks
    // and 40 slots at rate 10.
    uint16_t f = static_cast<uint16_t>(30 * rate);
    int slots = 12000 / f;
    for (int k = 0; k < slots; ++k) {
      state().stats.tick = static_cast<uint16_t>(k * f);
      state().valid = 1;
      state().player.x = k;
      race::simulation::savesnapshot(k);
    }
    // Each byte holds the number of its 30-second section, so the values show how far the log has
    // moved.
    for (uint16_t i = 0; i < 12000; ++i) pc::poke8(logat + i, static_cast<uint8_t>(i / f));
    flags().inputposition = 12000;
    frontend::gamesetup::currentsetup().tickcount = 12000;
    state().stats.tick = 12000;
    pc::presskey(upkey);
    interrupts(100 / rate);
    EXPECT_EQ(flags().logfullpending, 1) << rate;
    EXPECT_EQ(flags().logfullasked, 1);
    interrupts(300);
    EXPECT_EQ(flags().inputposition, 12000) << "nothing recorded while the question is open";
    // Only the pending flag is cleared; logfullasked stays 1, so the next full tick requests a
    // shift instead of asking again.
    flags().logfullpending = 0;  // the player keeps driving
    interrupts(100 / rate);
    EXPECT_EQ(flags().logshiftpending, 1);
    EXPECT_EQ(flags().inputposition, 12000);
    applytimerevents();
    EXPECT_EQ(flags().droppedticks, f);
    // At rate 20 the 12000 samples lose 600 and gain the waiting one, which gives 11401. With
    // droppedticks the total is 12001, so no tick is lost from the count.
    EXPECT_EQ(flags().inputposition, 12000 - f + 1);
    EXPECT_EQ(recordedlength(), 12000 - f + 1);
    EXPECT_EQ(+state().stats.tick, 12000 - f);
    EXPECT_EQ(pc::peek8(logat), 1) << "the log moved down by 30 seconds";
    EXPECT_EQ(pc::peek8(logat + 12000 - f - 1), slots - 1);
    EXPECT_EQ(pc::peek8(logat + 12000 - f), accelerate) << "the sample that found the log full";
    for (int k = 0; k < slots - 1; ++k) {
      // Restoring overwrites state(), so the current tick had to be checked before this loop.
      race::simulation::restoresnapshot(k);
      EXPECT_EQ(+state().player.x, k + 1) << rate << " slot " << k;
      EXPECT_EQ(+state().stats.tick, k * f);
    }
    EXPECT_FALSE(race::simulation::snapshotvalid(slots - 1));
    EXPECT_FALSE(race::simulation::snapshotvalid(slots)) << "the block holds no further slot";
    pc::releasekey(upkey);
    finish();
  }
}

// The mouse is dead within 18 of the centre at 160, then counts one for one: 250 - 178 gives 72,
// and 305 gives the largest target, 127. The joystick is dead up to 5 either way.
TEST(AnalogSteering, MouseAndJoystickTargets) {
  struct {
    int16_t x;
    int8_t target;
  } mouse[] = {{160, 0}, {143, 0}, {177, 0}, {142, 0}, {178, 0}, {141, -1}, {179, 1},
               {15, -127}, {305, 127}, {0, -127}, {319, 127}};
  for (const auto& m : mouse) EXPECT_EQ(mousetarget(m.x), m.target) << m.x;
  struct {
    int16_t v;
    int8_t target;
  } stick[] = {{0, 0}, {5, 0}, {-5, 0}, {6, 4}, {-6, -4}, {25, 84}, {-31, -127}, {33, 127}, {40, 127}};
  for (const auto& s : stick) EXPECT_EQ(joysticktarget(s.v), s.target) << s.v;
}

TEST_F(RaceTimer, MouseSteeringBecomesSteerBitsBeforeTheTick) {
  start(20);
  engine::input::setmousecontrol(1);
  pc::setmouseposition(250, 100);  // target 72
  pc::setmousebuttons(2);          // right button: accelerate
  interrupts(1);
  EXPECT_EQ(pc::peek8(logat), accelerate);
  steertobits();
  EXPECT_EQ(pc::peek8(logat), accelerate | steerright);
  steertobits();  // the ring entry is used once
  EXPECT_EQ(pc::peek8(logat), accelerate | steerright);
  // From 70 the wheel is already within one step of the target, so no steering bit may be added to
  // the second sample.
  state().player.steering = 70;  // a step of 8 would pass 72
  pc::setmouseposition(250, 100);
  interrupts(5);
  state().stats.tick = 1;
  steertobits();
  EXPECT_EQ(pc::peek8(logat + 1), accelerate);
}

}  // namespace
