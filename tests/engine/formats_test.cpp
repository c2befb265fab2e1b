/*
 * Checks number and time formatting against tables of expected text; the times also depend on the
 * tick rate in the shared performance settings, which the second test changes and puts back.
 */
#include "engine/formats.h"

#include <gtest/gtest.h>

#include "engine/performance.h"

namespace {

using namespace engine::formats;

TEST(Formats, NumbersToAWidth) {
  // Width 0 keeps the natural length, while a number too long for its width loses its leading
  // digits: 12345 at width 3 gives 345.
  const struct {
    int32_t value;
    bool zeros;
    uint16_t width;
    const char* text;
  } cases[] = {
      {12345, false, 0, "12345"}, {12345, false, 3, "345"}, {7, true, 3, "007"},
      {7, false, 3, "  7"},       {0, true, 2, "00"},       {-5, false, 4, "  -5"},
      {99, true, 2, "99"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatnumber(c.value, c.zeros, c.width), c.text) << c.value;
}

TEST(Formats, TimesAtBothTickRates) {
  const struct {
    uint16_t rate;
    uint32_t ticks;
    bool hundredths;
    const char* text;
  } cases[] = {
      {20, 1234, true, " 1:01.70"},  {20, 1234, false, " 1:01"}, {10, 600, true, " 1:00.00"},
      {10, 7, true, " 0:00.70"},     {20, 0, true, " 0:00.00"},  {20, 72000, true, "60:00.00"},
      {20, 119 * 1200 + 59 * 20 + 19, true, "19:59.95"},  // minutes keep two places
  };
  engine::performance::performancesettings& s = engine::performance::settings();
  const uint16_t kept = s.tickrate;
  // At rate 20, 1234 ticks are 61 seconds and 14 ticks of 0.05 s, hence 1:01.70.
  for (const auto& c : cases) {
    s.tickrate = c.rate;
    EXPECT_EQ(formattime(c.ticks, c.hundredths), c.text) << c.ticks << " at " << c.rate;
  }
  s.tickrate = kept;
}

}  // namespace
