#include <gtest/gtest.h>

#include "platform/input.h"
#include "tests/platform/fixture.h"

namespace {

// What the handlers below saw; reset by each test.
struct {
  int calls = 0;
  int depth = 0;
  int deepest = 0;
  bool endinterrupt = true;
  bool nest = false;
} seen;

void counthandler(pc::regs&) {
  ++seen.calls;
  if (seen.endinterrupt) pc::outb(0x20, 0x20);
}

// Like the game's timer: end the interrupt, enable interrupts, and let time
// pass inside the handler as a long routine list would.
void nestinghandler(pc::regs&) {
  ++seen.calls;
  seen.deepest = std::max(seen.deepest, ++seen.depth);
  pc::outb(0x20, 0x20);
  if (seen.nest && seen.depth == 1) {
    pc::sti();
    pc::idle();
    pc::idle();
  }
  --seen.depth;
}

void setax(pc::regs& r) { r.ax = 0x1234; }

}  // namespace

class interrupttest : public machinetest {
 protected:
  void SetUp() override {
    machinetest::SetUp();
    seen = {};
  }
};

TEST_F(interrupttest, VectorsNameRegisteredRoutines) {
  pc::farptr address = pc::codeaddress(setax);
  EXPECT_EQ(pc::codeaddress(setax), address);
  EXPECT_NE(pc::codeaddress(counthandler), address);
  EXPECT_EQ(pc::routineat(address), &setax);
  EXPECT_EQ(pc::routineat(address + 1), nullptr);
  EXPECT_EQ(pc::routineat(pc::farptr(0x1234, 0)), nullptr);

  pc::setvector(0x60, setax);
  EXPECT_EQ(pc::getvector(0x60), address);
  EXPECT_EQ(pc::peekfar(pc::farptr(0, 0x60 * 4)), address);  // the table lives at 0000:0000
  pc::regs r;
  pc::intr(0x60, r);
  EXPECT_EQ(r.ax, 0x1234);
}

TEST_F(interrupttest, CallingWhereNoRoutineLivesIsAFault) {
  pc::setvector(0x60, pc::farptr(0x1234, 0x5678));
  pc::regs r;
  EXPECT_THROW(pc::intr(0x60, r), pc::memoryfault);
}

TEST_F(interrupttest, HandlersRunWithInterruptsOffAndTheFlagComesBack) {
  static bool inside = true;
  pc::setvector(0x60, +[](pc::regs&) { inside = pc::interruptsenabled(); });
  pc::sti();
  pc::regs r;
  pc::intr(0x60, r);
  EXPECT_FALSE(inside);
  EXPECT_TRUE(pc::interruptsenabled());
  {
    pc::interruptguard guard;
    EXPECT_FALSE(pc::interruptsenabled());
  }
  EXPECT_TRUE(pc::interruptsenabled());
}

TEST_F(interrupttest, TimerInterruptIsDeliveredOnlyWhenAllowed) {
  struct rule {
    const char* what;
    bool interruptflag;
    uint8_t mask;
    int expected;
  };
  const rule rules[] = {
      {"enabled", true, 0x00, 1},
      {"interrupt flag clear", false, 0x00, 0},
      {"masked at the controller", true, 0x01, 0},
      {"other line masked", true, 0x02, 1},
  };
  for (const auto& r : rules) {
    SCOPED_TRACE(r.what);
    boot({});
    seen = {};
    pc::setvector(0x08, counthandler);
    pc::outb(0x21, r.mask);
    r.interruptflag ? pc::sti() : pc::cli();
    pc::idle();
    EXPECT_EQ(seen.calls, r.expected);
    // Once allowed, the latched request arrives at the next safe point.
    pc::outb(0x21, 0);
    pc::sti();
    pc::safepoint();
    EXPECT_EQ(seen.calls, 1);
  }
}

TEST_F(interrupttest, IrqStaysInServiceUntilItsEndOfInterrupt) {
  seen.endinterrupt = false;
  pc::setvector(0x08, counthandler);
  pc::idle();
  pc::idle();
  pc::idle();
  EXPECT_EQ(seen.calls, 1);
  pc::outb(0x20, 0x20);
  pc::idle();
  EXPECT_EQ(seen.calls, 2);
}

TEST_F(interrupttest, KeyboardWaitsWhileTheTimerIsInService) {
  static int keys = 0;
  keys = 0;
  seen.endinterrupt = false;
  pc::setvector(0x08, counthandler);
  pc::setvector(0x09, +[](pc::regs&) {
    ++keys;
    pc::inb(0x60);
    pc::outb(0x20, 0x20);
  });
  pc::idle();  // timer in service, never ended
  pc::presskey(pc::keynamed("a"));
  pc::safepoint();
  EXPECT_EQ(keys, 0);
  pc::outb(0x20, 0x20);
  pc::safepoint();
  EXPECT_EQ(keys, 1);
}

TEST_F(interrupttest, TimerNestsWhenItsHandlerEnablesInterrupts) {
  pc::setvector(0x08, nestinghandler);
  seen.nest = true;
  pc::idle();
  EXPECT_EQ(seen.deepest, 2);
  EXPECT_EQ(seen.calls, 3);  // the outer one and two nested while it ran
}

TEST_F(interrupttest, TimerDoesNotNestWithInterruptsOff) {
  pc::setvector(0x08, +[](pc::regs& r) {
    nestinghandler(r);
    if (seen.calls == 1) {
      ++seen.depth;
      pc::idle();  // interrupts still off: the next tick waits for the return
      --seen.depth;
    }
  });
  pc::idle();
  EXPECT_EQ(seen.deepest, 1);
  EXPECT_EQ(seen.calls, 2);  // the tick latched meanwhile came after the return
}

TEST_F(interrupttest, TerminateUnwindsWithTheCode) {
  try {
    pc::terminate(7);
    FAIL();
  } catch (const pc::programexit& end) {
    EXPECT_EQ(end.code, 7);
  }
}
