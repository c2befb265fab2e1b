/*
 * Checks how segment and offset pairs map onto the emulated megabyte. A start address wraps at the
 * top of memory and a word wraps inside its segment, but a range that runs past the end throws
 * pc::memoryfault.
 */
#include <gtest/gtest.h>

#include "tests/platform/fixture.h"

using memorytest = machinetest;

TEST_F(memorytest, BytesChecksTheOneMegabyteBound) {
  struct span {
    pc::farptr start;
    uint32_t length;
    bool fits;
  };
  // 9000:0000 is linear 90000h, so 70000h bytes end exactly at the megabyte and one more does not
  // fit.
  const span cases[] = {
      {{0x0000, 0x0000}, pc::memorysize, true},
      {{0xF000, 0xFFFF}, 1, true},        // the last byte
      {{0xF000, 0xFFFF}, 2, false},       // one past the end
      {{0xFFFF, 0x000F}, 1, true},        // FFFF:000F is linear FFFFF
      {{0xFFFF, 0x0010}, 1, true},        // wraps to linear 0, A20 closed
      {{0x9000, 0x0000}, 0x70000, true},
      {{0x9000, 0x0000}, 0x70001, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.seg << ":" << c.start.off << " + " << c.length);
    if (c.fits) {
      EXPECT_EQ(pc::bytes(c.start, c.length).size(), c.length);
    } else {
      EXPECT_THROW(pc::bytes(c.start, c.length), pc::memoryfault);
    }
  }
}

TEST_F(memorytest, BulkCallsRefuseToRunPastTheEnd) {
  // This is linear FFFF0h, with 16 bytes left for a 32-byte buffer.
  pc::farptr last(0xF000, 0xFFF0);
  uint8_t buffer[32] = {};
  EXPECT_THROW(pc::read(last, buffer, sizeof buffer), pc::memoryfault);
  EXPECT_THROW(pc::write(last, buffer, sizeof buffer), pc::memoryfault);
  EXPECT_THROW(pc::fill(last, 0, sizeof buffer), pc::memoryfault);
  // The destination comes first, so here it is the source that runs over.
  EXPECT_THROW(pc::copy(pc::farptr(0x1000, 0), last, sizeof buffer), pc::memoryfault);
}

TEST_F(memorytest, WordsWrapInsideTheirSegment) {
  pc::farptr top(0x2000, 0xFFFF);
  pc::poke16(top, 0xBEEF);
  EXPECT_EQ(pc::peek8(top), 0xEF);
  EXPECT_EQ(pc::peek8(pc::farptr(0x2000, 0)), 0xBE);  // not 0x3000:000F
  // The huge step carries into the segment, from linear 2FFFFh to 30000h, which the wrapped word
  // never touched.
  EXPECT_EQ(pc::peek8(pc::huge(top, 1)), 0x00);
  EXPECT_EQ(pc::peek16(top), 0xBEEF);
}

TEST_F(memorytest, CopyOverlapsLikeMemmove) {
  pc::farptr base(0x3000, 0);
  pc::write(base, "abcdef", 6);
  // A plain ascending byte copy would reread its own output and give "ababab".
  pc::copy(base + 2, base, 4);
  EXPECT_EQ(pc::peekstring(base, 6), "ababcd");
}

TEST_F(memorytest, PeekstringStopsAtTheLimitOrTheNul) {
  pc::farptr base(0x3000, 0);
  pc::write(base, "hello", 6);
  EXPECT_EQ(pc::peekstring(base), "hello");
  EXPECT_EQ(pc::peekstring(base, 3), "hel");
}

TEST_F(memorytest, EachMachineHasItsOwnMemory) {
  pc::poke8(pc::farptr(0x5000, 0), 42);
  {
    // The inner machine answers the pc:: calls until its scope ends; then the first is current
    // again with its memory intact.
    pc::scopedmachine other;
    EXPECT_EQ(pc::peek8(pc::farptr(0x5000, 0)), 0);
  }
  EXPECT_EQ(pc::peek8(pc::farptr(0x5000, 0)), 42);
}
