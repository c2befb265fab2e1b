/*
 * Checks the timer interrupt behind vector 8: a fast count of 100 ticks a second, a slow one of
 * 20, a list of routines run on fast ticks, and deadlines on both counts. SetUp keeps the BIOS
 * vector before inittimer replaces it, so a test can tell whether the timer was really put back.
 * The small list routines each append a letter to `calls`, which makes the order and number of
 * their runs readable as one string.
 */
#include "engine/timer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/exitlist.h"
#include "tests/support/fatalerror.h"
#include "tests/engine/fixture.h"

namespace {

using namespace engine::timer;
using enginetest::runseconds;

std::string calls;
void routinea() { calls += 'a'; }
void routineb() { calls += 'b'; }
void routinec() { calls += 'c'; }
void routined() { calls += 'd'; }
void routinee() { calls += 'e'; }

class Timer : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    // Must be read before inittimer, or it would hold the timer's own routine and the restore
    // checks would compare with the wrong vector.
    biostimer = pc::getvector(8);
    inittimer();
  }
  // Several tests have already restored the timer when this runs, so restoretimer must bear being
  // called twice.
  void TearDown() override {
    restoretimer();
    settimerpaused(0);
  }
  pc::scopedmachine machine;
  pc::farptr biostimer;
};

TEST_F(Timer, CountsFastAndSlowTicksAndChainsTheBiosAtTheSlowRate) {
  uint32_t fast = readticks();
  uint32_t slow = readslowticks();
  uint32_t bios = pc::biosticks();
  runseconds(1);
  // The margin of one tick allows for where within a tick period the measured second begins.
  EXPECT_NEAR(readticks() - fast, 100u, 1u);
  EXPECT_NEAR(readslowticks() - slow, 20u, 1u);
  EXPECT_NEAR(pc::biosticks() - bios, 20u, 1u);
}

TEST_F(Timer, RestoreGivesBackTheBiosVectorAndRate) {
  inittimer();  // a second set-up must not save our own routine as the old vector
  restoretimer();
  EXPECT_EQ(pc::getvector(8), biostimer);
  uint32_t fast = readticks();
  uint32_t bios = pc::biosticks();
  runseconds(1);
  EXPECT_EQ(readticks(), fast);
  EXPECT_NEAR(pc::biosticks() - bios, 18u, 1u);  // 1193182 / 65536
}

TEST_F(Timer, SetUpAndRestoreSwitchTheSpeakerOff) {
  for (void (*step)() : {inittimer, restoretimer}) {
    // 0x83 sets the two low bits, the speaker's gate and data, and one high bit. Expecting 0x80
    // checks that both are cleared and the rest of the port is left as it was.
    pc::outb(0x61, 0x83);
    step();
    EXPECT_EQ(pc::inb(0x61), 0x80);
  }
}

TEST_F(Timer, RestoreLeavesAVectorTakenOverSinceAlone) {
  // The replacement handler only acknowledges the interrupt controller. It stands for another
  // program's routine, which restoretimer must not overwrite with the saved BIOS vector.
  pc::setvector(8, pc::codeaddress([](pc::regs&) { pc::outb(0x20, 0x20); }));
  pc::farptr other = pc::getvector(8);
  restoretimer();
  EXPECT_EQ(pc::getvector(8), other);
}

TEST_F(Timer, TheExitListPutsTheTimerBack) {
  engine::exitlist::runexitlist();
  EXPECT_EQ(pc::getvector(8), biostimer);
}

TEST_F(Timer, PauseStopsFastTicksAndTheListButNotSlowTicks) {
  addtimerroutine(routinea);
  settimerpaused(1);
  uint32_t fast = readticks();
  uint32_t slow = readslowticks();
  runseconds(0.5);
  EXPECT_EQ(readticks(), fast);
  EXPECT_EQ(calls, "");
  // Half a second at 20 slow ticks a second.
  EXPECT_NEAR(readslowticks() - slow, 10u, 1u);
  settimerpaused(0);
  waitticks(3);
  EXPECT_EQ(calls, "aaa");
  removetimerroutine(routinea);
}

TEST_F(Timer, ListRunsInSlotOrderAndRemovalKeepsTheRestInOrder) {
  addtimerroutine(routinea);
  addtimerroutine(routineb);
  addtimerroutine(routinec);
  waitticks(1);
  EXPECT_EQ(calls, "abc");
  removetimerroutine(routineb);
  removetimerroutine(routined);  // not listed: ignored
  calls.clear();
  waitticks(1);
  EXPECT_EQ(calls, "ac");
  addtimerroutine(routinea);  // added twice, runs twice
  calls.clear();
  waitticks(1);
  EXPECT_EQ(calls, "aca");
  // The list is a, c, a at this point; dropping its first entry leaves c, a.
  removetimerroutine(routinea);  // only the first entry goes
  calls.clear();
  waitticks(1);
  EXPECT_EQ(calls, "ca");
  removetimerroutine(routinea);
  removetimerroutine(routinec);
}

TEST_F(Timer, SixthRoutineIsAFatalError) {
  // These five fill the list, so the next addition has no slot.
  for (auto r : {routinea, routineb, routinec, routined, routinee}) addtimerroutine(r);
  EXPECT_FATAL(addtimerroutine(routinea), "NO ROOM LEFT ON TIMER INTERRUPT ROUTINE LIST");
  EXPECT_EQ(pc::getvector(8), biostimer);  // the exit list put the timer back
}

// A routine that is still running when the next interrupt arrives: that
// interrupt counts its tick but skips the list.
int slowcalls = 0;
// The first run waits inside the interrupt until the tick count changes, which needs a second
// interrupt to arrive meanwhile. Later runs return at once, so the list can finish.
void slowroutine() {
  if (++slowcalls > 1) return;
  uint32_t start = readticks();
  while (readticks() == start) pc::idle();
}

TEST_F(Timer, InterruptWhileTheListRunsCountsButSkipsTheList) {
  slowcalls = 0;
  addtimerroutine(slowroutine);
  uint32_t start = readticks();
  while (slowcalls == 0) pc::idle();
  // One tick is the interrupt that started the routine, the other the one that came during it.
  // From 500, the routine starts at 501 and leaves its loop at 502; a single call shows that 502
  // skipped the list.
  EXPECT_EQ(readticks() - start, 2u);
  EXPECT_EQ(slowcalls, 1);
  waitticks(1);
  EXPECT_EQ(slowcalls, 2);  // the list runs again afterwards
  removetimerroutine(slowroutine);
}

TEST_F(Timer, TickDeltaAndTickSince) {
  // Throws away the ticks counted since an earlier call, so that the next call starts from a known
  // point.
  tickdelta();
  EXPECT_EQ(tickdelta(), 0u);
  uint32_t start = readticks();
  waitticks(7);
  EXPECT_EQ(ticksince(start), 7u);
  EXPECT_EQ(tickdelta(), 7u);
  resetticks();
  EXPECT_EQ(readticks(), 0u);
}

TEST_F(Timer, DeadlinesAreReachedOnTime) {
  setdeadline(5);
  setslowdeadline(2);
  EXPECT_FALSE(deadlinepassed());
  EXPECT_FALSE(slowdeadlinepassed());
  uint32_t start = readticks();
  waitdeadline();
  EXPECT_EQ(readticks() - start, 5u);
  uint32_t slowstart = readslowticks();
  waitslowdeadline();
  // The slow deadline was set before the five fast ticks were waited out, so part of its two ticks
  // may be gone already.
  EXPECT_LE(readslowticks() - slowstart, 2u);
  EXPECT_TRUE(slowdeadlinepassed());
  // A negative count puts the deadline in the past.
  setdeadline(-1);
  EXPECT_TRUE(deadlinepassed());
  uint32_t before = readslowticks();
  waitslowticks(3);
  EXPECT_EQ(readslowticks() - before, 3u);
}

// Deadlines whose low word wraps: reached exactly 10 ticks later, not at once
// and not a wrap of 65536 ticks later.
TEST_F(Timer, DeadlineAcrossTheLowWordWrap) {
  // Both counters go through the same check by way of these function pointers.
  struct counter {
    const char* name;
    uint32_t (*read)();
    void (*setdeadline)(int32_t);
    bool (*passed)();
    void (*wait)(int32_t);
  };
  const counter counters[] = {
      {"fast", readticks, setdeadline, deadlinepassed, waitticks},
      {"slow", readslowticks, setslowdeadline, slowdeadlinepassed, waitslowticks},
  };
  for (const counter& c : counters) {
    SCOPED_TRACE(c.name);
    uint32_t now = c.read();
    // Finds the next count whose low word is 0xFFF6, ten short of the wrap. With now at 0x1FFF8
    // the first result, 0x1FFF6, is already past, so the target becomes 0x2FFF6 and the deadline
    // falls on 0x30000.
    uint32_t target = (now & 0xFFFF0000u) + 0xFFF6u;
    if (target < now) target += 0x10000u;
    c.wait(static_cast<int32_t>(target - now));
    ASSERT_EQ(c.read(), target);
    c.setdeadline(10);
    c.wait(9);
    EXPECT_FALSE(c.passed());
    c.wait(1);
    EXPECT_TRUE(c.passed());
    EXPECT_EQ(c.read() & 0xFFFFu, 0u);
  }
}

}  // namespace
