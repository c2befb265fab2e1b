/*
 * Runs one wheel's spring update through a table of starting springs and heights, checking both
 * the returned correction and the spring left in the car.
 */
#include "race/wheels.h"

#include <gtest/gtest.h>

namespace {

using race::wheels::updatewheelspring;

TEST(WheelSpring, OneContact) {
  struct {
    const char* what;
    int16_t spring, h;
    int16_t spring2, correction;
  } cases[] = {
      {"at rest", 0, 0, 0, 0},
      {"relaxes by 128", 300, 0, 172, 428},
      {"relaxes to 0", 100, 0, 0, 200},
      {"relaxes up from below", -300, 0, -172, -300},
      {"relaxes up to 0", -100, 0, 0, -100},
      {"in the air extends", 0, 50, 50, 0},
      {"extends at most 192 a tick", 100, 500, 292, 100},
      {"extends to 384", 300, 192, 384, 300},
      {"a dip inside the spring counts as contact", 200, -150, 72, 328},
      {"below: the spring takes it", 0, -100, -100, 0},
      {"deep below: three quarters", -250, -100, -325, -275},
      {"deep below: not past -384", -350, -200, -384, -516},
  };
  // Traced from the table: spring -250 at height -100 takes three quarters of the 100 and ends at
  // -325, while -350 at -200 would reach -500 and stops at -384.
  for (const auto& c : cases) {
    race::carstate car{};
    car.wheelspring[2] = c.spring;
    EXPECT_EQ(updatewheelspring(&car, c.h, 2), c.correction) << c.what;
    EXPECT_EQ(car.wheelspring[2], c.spring2) << c.what;
    EXPECT_EQ(car.wheelspring[0], 0) << "only its own wheel";
  }
}

}  // namespace
