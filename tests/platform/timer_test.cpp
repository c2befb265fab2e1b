#include <gtest/gtest.h>

#include "platform/video.h"
#include "tests/platform/fixture.h"

namespace {

int ticks = 0;
void tickhandler(pc::regs&) {
  ++ticks;
  pc::outb(0x20, 0x20);
}

pc::farptr biosvector;
void chainedhandler(pc::regs& r) {
  ++ticks;
  pc::callhandler(biosvector, r);  // the BIOS ends the interrupt
}

void setcount(uint16_t count) {
  pc::outb(0x43, 0x36);
  pc::outb(0x40, static_cast<uint8_t>(count));
  pc::outb(0x40, static_cast<uint8_t>(count >> 8));
}

// Idles through the given virtual seconds, to the first timer period at or after them.
void runfor(uint64_t seconds) {
  uint64_t end = pc::clockticks() + seconds * pc::timerinputhz;
  while (pc::clockticks() < end) pc::idle();
}

}  // namespace

class timertest : public machinetest {
 protected:
  void SetUp() override {
    machinetest::SetUp();
    ticks = 0;
  }
};

TEST_F(timertest, RateFollowsTheCount) {
  struct rate {
    uint16_t count;
    int inten;  // ticks in ten seconds, 11931820 / the count (0 counts 65536), rounded up:
                // idling stops at the first tick at or after the end
  };
  const rate rates[] = {{11932, 1000}, {0, 183}, {23864, 500}, {1193, 10002}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.count);
    boot({});
    ticks = 0;
    pc::setvector(0x08, tickhandler);
    setcount(r.count);
    runfor(10);
    EXPECT_EQ(ticks, r.inten);
  }
}

TEST_F(timertest, BiosCountsItsTicksWhenChainedTo) {
  biosvector = pc::getvector(0x08);
  pc::setvector(0x08, chainedhandler);
  setcount(11932);
  runfor(1);
  EXPECT_EQ(ticks, 100);
  EXPECT_EQ(pc::biosticks(), static_cast<uint32_t>(ticks));
  // The BIOS handler alone, at its own rate, after the game puts it back.
  pc::setvector(0x08, biosvector);
  setcount(0);
  uint32_t before = pc::biosticks();
  runfor(10);
  EXPECT_EQ(pc::biosticks() - before, 183u);
}

TEST_F(timertest, LatchedCountReadsBackLowThenHigh) {
  setcount(11932);
  pc::outb(0x43, 0x00);
  uint16_t low = pc::inb(0x40);
  uint16_t high = pc::inb(0x40);
  uint16_t value = static_cast<uint16_t>(low | high << 8);
  EXPECT_GT(value, 0);
  EXPECT_LE(value, 11932);
}

TEST_F(timertest, SpeakerGateIsKeptOnPort61) {
  pc::outb(0x61, pc::inb(0x61) | 3);
  EXPECT_EQ(pc::inb(0x61) & 3, 3);
  pc::outb(0x61, pc::inb(0x61) & 0xFC);
  EXPECT_EQ(pc::inb(0x61) & 3, 0);
}

TEST_F(timertest, FramesLetTimePass) {
  pc::setvector(0x08, tickhandler);
  setcount(11932);
  uint64_t start = pc::clockticks();
  for (int frame = 0; frame < 70; ++frame) pc::present();
  EXPECT_NEAR(static_cast<double>(pc::clockticks() - start), pc::timerinputhz, pc::timerinputhz / 100);
  EXPECT_EQ(ticks, 99);
}
