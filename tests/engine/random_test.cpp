#include "engine/random.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/fatalerror.h"

namespace {

using namespace engine::random;
using state = std::array<uint8_t, statebytes>;

state current() {
  state s{};
  getrandomstate(s.data());
  return s;
}

TEST(RandomByte, FollowsTheAdditiveStepsFromZanor) {
  // Worked out by hand: "zanor" and its NUL are 7A 61 6E 6F 72 00.
  const state zanor = {'z', 'a', 'n', 'o', 'r', 0};
  setrandomstate(zanor.data());
  EXPECT_EQ(randombyte(), 0x2A);
  EXPECT_EQ(current(), (state{0x2A, 0xB0, 0x4F, 0xE1, 0x72, 0x01}));
  EXPECT_EQ(randombyte(), 0x7D);
  EXPECT_EQ(randombyte(), 0x3C);
  EXPECT_EQ(randombyte(), 0xA8);
  EXPECT_EQ(current(), (state{0xA8, 0x6C, 0xAD, 0x41, 0x78, 0x04}));

  setrandomstate(zanor.data());  // the same state gives the same values again
  EXPECT_EQ(randombyte(), 0x2A);
  EXPECT_EQ(randombyte(), 0x7D);
}

TEST(RandomByte, TheCounterCarriesThroughAllSixBytes) {
  const struct {
    state before, after;
    uint16_t value;
  } cases[] = {
      // The sums make s0..s4 FFh, so the increment of s5 ripples through all.
      {{0, 0, 0, 0, 0, 0xFF}, {0, 0, 0, 0, 0, 0}, 0x00},
      // All FFh: the sums leave s4 at FEh, where the carry stops.
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFA, 0xFB, 0xFC, 0xFD, 0xFF, 0x00}, 0xFA},
  };
  for (const auto& c : cases) {
    setrandomstate(c.before.data());
    EXPECT_EQ(randombyte(), c.value);
    EXPECT_EQ(current(), c.after);
  }
}

TEST(RandomValue, IsNegativeOnlyForTheOneSumThatNegationKeeps) {
  pc::scopedmachine machine;
  const state zanor = {'z', 'a', 'n', 'o', 'r', 0};
  setrandomstate(zanor.data());
  int kept = 0;
  for (int i = 0; i < 20000; ++i) {
    const int16_t value = randomvalue();
    if (value == INT16_MIN) ++kept;
    ASSERT_TRUE(value >= 0 || value == INT16_MIN) << value << " at call " << i;
  }
  EXPECT_GT(kept, 0);  // the run time's sequence reaches it from its start
}

TEST(RandomizeSeed, StirsTheState) {
  pc::scopedmachine machine;
  const state zanor = {'z', 'a', 'n', 'o', 'r', 0};
  setrandomstate(zanor.data());
  randomizeseed();
  EXPECT_NE(current(), zanor);
}

TEST(ClampEngineSpeed, TakesTheProductsHighWordOrTheSpeedAndNeverLessThanTheMinimum) {
  const struct {
    uint16_t speed, a, b, keep, minimum, result;
  } cases[] = {
      {5000, 0x8000, 0x4000, 0, 100, 0x2000},
      {5000, 0xFFFF, 0xFFFF, 0, 0, 0xFFFE},
      {5000, 0x8000, 0x4000, 1, 100, 5000},
      {50, 0x8000, 0x4000, 1, 700, 700},
      {5000, 0x0100, 0x0100, 0, 700, 700},
      {0x8000, 0, 0, 1, 0x7FFF, 0x8000},  // unsigned comparison
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clampenginespeed(c.speed, c.a, c.b, c.keep, c.minimum), c.result)
        << c.speed << " " << c.a << " " << c.b << " " << c.keep << " " << c.minimum;
  }
}

}  // namespace
