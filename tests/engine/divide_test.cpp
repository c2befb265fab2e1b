/*
 * Checks division that behaves like the processor's DIV and IDIV, where a zero divisor or a
 * quotient too wide for its register raises interrupt 0. The fixture installs a trap that turns
 * such a fault into a quotient of 0, so each table can list faulting cases beside ordinary ones.
 * The last test removes the trap and shows that the fault then reaches the handler in the
 * interrupt vector.
 */
#include "engine/divide.h"

#include <gtest/gtest.h>

#include "engine/random.h"
#include "tests/support/fatalerror.h"

namespace {

using namespace engine::divide;

class Divide : public ::testing::Test {
 protected:
  // The machine is a member, so it exists before SetUp and after TearDown: the trap goes in and
  // out while there is a vector to change.
  void SetUp() override { engine::random::installdividetrap(); }
  void TearDown() override { engine::random::removedividetrap(); }
  pc::scopedmachine machine;
};

// -65538 / 2 would be -32769, one below the signed word. The dividend is FFFEFFFEh, so the
// remainder left behind is its high word FFFEh, or -2.
TEST_F(Divide, SignedLongByWord) {
  const struct {
    int32_t dividend;
    int16_t divisor, quot, rem;
  } cases[] = {
      {100, 7, 14, 2},
      {-100, 7, -14, -2},
      {100, -7, -14, 2},
      {-100, -7, 14, -2},
      {-65536, 2, -32768, 0},  // the most negative quotient fits
      {65536, -2, -32768, 0},
      {65534, 2, 32767, 0},
      // Faults: quotient 0, remainder the dividend's high word left in DX.
      {0x12345, 0, 0, 1},
      {65536, 2, 0, 1},
      {-65538, 2, 0, -2},
      {INT32_MIN, -1, 0, INT16_MIN},
      {-65536, -2, 0, -1},  // +32768 does not fit
  };
  for (const auto& c : cases) {
    const auto r = idiv32(c.dividend, c.divisor);
    EXPECT_EQ(r.quot, c.quot) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(r.rem, c.rem) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(sdiv(c.dividend, c.divisor), c.quot);
  }
}

// The quotient fits just when the dividend's high word is below the divisor: FFFEh under FFFFh
// works, FFFFh under FFFFh faults. 7 / 0 leaves remainder 0 because the high word of 7 is 0.
TEST_F(Divide, UnsignedLongByWord) {
  const struct {
    uint32_t dividend;
    uint16_t divisor, quot, rem;
  } cases[] = {
      {100, 7, 14, 2},
      {0xFFFEFFFF, 0xFFFF, 0xFFFF, 0xFFFE},
      {0xFFFF0000, 0xFFFF, 0, 0xFFFF},  // quotient 10001h: fault
      {7, 0, 0, 0},
      {0x00030000, 0, 0, 3},
  };
  for (const auto& c : cases) {
    const auto r = div32(c.dividend, c.divisor);
    EXPECT_EQ(r.quot, c.quot) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(r.rem, c.rem) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(udiv(c.dividend, c.divisor), c.quot);
  }
}

TEST_F(Divide, WordByByte) {
  const struct {
    int16_t dividend;
    int8_t divisor, quot, rem;
  } signedcases[] = {
      {-7, 2, -3, -1},
      {7, -2, -3, 1},
      {-256, 2, -128, 0},
      {256, -2, -128, 0},
      {-256, -2, 0, 0},  // +128 does not fit
      {256, 2, 0, 0},  // a fault clears AX: quotient and remainder
      {100, 0, 0, 0},
  };
  for (const auto& c : signedcases) {
    const auto r = idiv16(c.dividend, c.divisor);
    // The braces widen the divisor to int; a byte type would be printed as a character.
    EXPECT_EQ(r.quot, c.quot) << c.dividend << " / " << int{c.divisor};
    EXPECT_EQ(r.rem, c.rem) << c.dividend << " / " << int{c.divisor};
  }
  const struct {
    uint16_t dividend;
    uint8_t divisor, quot, rem;
  } unsignedcases[] = {
      {0xFEFF, 0xFF, 0xFF, 0xFE},
      {0xFF00, 0xFF, 0, 0},
      {5, 0, 0, 0},
  };
  for (const auto& c : unsignedcases) {
    const auto r = div16(c.dividend, c.divisor);
    EXPECT_EQ(r.quot, c.quot) << c.dividend << " / " << int{c.divisor};
    EXPECT_EQ(r.rem, c.rem) << c.dividend << " / " << int{c.divisor};
  }
}

// Leaves a value in AX, where the quotient is taken from, so a result of 1234h proves that this
// handler ran.
void otherhandler(pc::regs& r) { r.ax = 0x1234; }

TEST(DivideTrap, WithoutTheTrapTheFaultGoesToTheVector) {
  pc::scopedmachine machine;
  pc::setvector(0, otherhandler);
  const pc::farptr other = pc::getvector(0);
  engine::random::installdividetrap();
  EXPECT_TRUE(engine::random::dividetrapinstalled());
  engine::random::installdividetrap();  // twice: the first vector is kept
  EXPECT_EQ(sdiv(1, 0), 0);
  // Had the second install saved the trap's own address, this removal would put the trap back
  // instead of the other handler.
  engine::random::removedividetrap();
  EXPECT_EQ(pc::getvector(0), other);
  EXPECT_EQ(sdiv(1, 0), 0x1234);
  EXPECT_EQ(sdiv(10, 3), 3);
}

}  // namespace
