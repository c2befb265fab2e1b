/*
 * Checks a car's wheel springs, grid limits, attitude and motion by calling functions on zeroed
 * car states, without a machine or a track. The body tests turn yaw, pitch and roll into a
 * rotation, use it to place wheel points or turn a motion, and expect the matching angles, heading
 * or length back. Angles count 1024 to a full turn. The last test compares rotations kept between
 * calls, bit for bit, with those the fixed-point library computes.
 */
#include "race/wheels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "engine/fixmath.h"
#include "race/ground.h"

namespace {

using race::wheels::updatewheelspring;

TEST(WheelSpring, OneContact) {
  struct {
    const char* what;
    int16_t spring, h;
    // Spring after the call and the returned correction. A positive spring that relaxes returns
    // its old value plus what it gave up: 300 drops by 128 to 172 and gives 428. In the deep cases
    // the spring takes three quarters of h and the rest joins the correction: -250 - 75 = -325 and
    // -250 - 25 = -275. From -350 only 34 of the 200 fit before -384, so 166 are left over: -516.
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
  for (const auto& c : cases) {
    race::carstate car{};
    car.wheelspring[2] = c.spring;
    EXPECT_EQ(updatewheelspring(&car, c.h, 2), c.correction) << c.what;
    // The unary plus passes a plain value, so the check binds no reference to the field itself.
    EXPECT_EQ(+car.wheelspring[2], c.spring2) << c.what;
    EXPECT_EQ(+car.wheelspring[0], 0) << "only its own wheel";
  }
}

}  // namespace

namespace {

namespace fm = engine::fixmath;
using namespace race::wheels;

// With 30 cells of 1 << 16 each, a margin of 3840 (0xF00) stays free at both ends. The upper limit
// is uneven: 0xF100 in the last cell passes, but 0xF101 drops to 0xF0FF, one below the highest
// value accepted.
TEST(CarBody, PositionIsHeldInsideTheGrid) {
  struct {
    int32_t v, held;
  } cases[] = {
      {3839, 3840},
      {3840, 3840},
      {-5, 3840},
      {-(1 << 16), 3840},
      {5 << 16, 5 << 16},
      {(29 << 16) | 0xF100, (29 << 16) | 0xF100},
      {(29 << 16) | 0xF101, (29 << 16) | 0xF0FF},
      {30 << 16, (29 << 16) | 0xF0FF},
  };
  for (const auto& c : cases) EXPECT_EQ(holdinsidegrid(c.v), c.held) << c.v;
}

// Wheel points of a car with the given angles, relative to its position.
void wheelpoints(int16_t yaw, int16_t pitch, int16_t roll, fm::vector3 p[4]) {
  // The wheels go round the car: front left, front right, rear right, rear left.
  const fm::vector3 offsets[4] = {{-1200, -384, 1800}, {1200, -384, 1800}, {1200, -384, -1800}, {-1200, -384, -1800}};
  race::carstate car{};
  car.yaw = yaw;
  car.pitch = pitch;
  car.roll = roll;
  fm::matrix3 r;
  carrotation(car, r);
  for (int i = 0; i < 4; ++i) fm::rotatevector(offsets[i], r, p[i]);
}

TEST(CarBody, AttitudeComesBackFromTheWheels) {
  struct {
    int16_t yaw, pitch, roll;
  } cases[] = {{0, 0, 0}, {256, 0, 0}, {768, 0, 0}, {100, 0, 0}, {1000, 0, 0},
               {0, 40, 0}, {0, -40, 0}, {0, 0, 30}, {0, 0, -30}, {300, 25, -20}, {700, -60, 45}};
  for (const auto& c : cases) {
    fm::vector3 p[4];
    wheelpoints(c.yaw, c.pitch, c.roll, p);
    attitude a = attitudefromwheels(p);
    EXPECT_NEAR(a.yaw, c.yaw, 1) << c.yaw << " " << c.pitch << " " << c.roll;
    EXPECT_NEAR(a.pitch, c.pitch, 1) << c.yaw << " " << c.pitch << " " << c.roll;
    EXPECT_NEAR(a.roll, c.roll, 1) << c.yaw << " " << c.pitch << " " << c.roll;
    // Level wheels must give exactly 0, without the tolerance of one unit allowed above.
    if (c.pitch == 0) {
      EXPECT_EQ(a.pitch, 0) << "level wheels";
    }
    if (c.roll == 0) {
      EXPECT_EQ(a.roll, 0) << "level wheels";
    }
  }
}

// Ten units over the 3600 between the axles tilt by about half an angle unit, and over the 2400
// between the sides by about two thirds.
TEST(CarBody, AnAngleOfSizeOneIsNone) {
  fm::vector3 p[4];
  wheelpoints(0, 0, 0, p);
  p[0].y += 10;  // front left a little higher: less than 2 units of pitch and roll
  attitude a = attitudefromwheels(p);
  EXPECT_EQ(a.pitch, 0);
  EXPECT_EQ(a.roll, 0);
}

TEST(CarBody, MotionFollowsTheHeadingAndTheExtraTurn) {
  race::carstate car{};
  struct {
    int16_t yaw, extra;
    fm::vector3 motion;
  } cases[] = {
      {0, 0, {0, 0, 1000}},
      {768, 0, {1000, 0, 0}},  // yaw -256: heading +x
      {256, 0, {-1000, 0, 0}},
      {0, 256, {-1000, 0, 0}},
      {768, 256, {0, 0, 1000}},
  };
  race::ground::planrecord flat{};
  flat.orientation = {{fm::one, 0, 0, 0, fm::one, 0, 0, 0, fm::one}};
  for (const auto& c : cases) {
    car.yaw = c.yaw;
    fm::matrix3 r;
    carrotation(car, r);
    // No plane and a level plane with an identity orientation must give the same motion.
    for (const race::ground::planrecord* plane : {static_cast<const race::ground::planrecord*>(nullptr), static_cast<const race::ground::planrecord*>(&flat)}) {
      fm::vector3 v = transformtosurface({0, 0, 1000}, plane, c.extra, car, r);
      EXPECT_EQ(v.x, c.motion.x) << c.yaw << " " << c.extra << (plane ? " on a plane" : "");
      EXPECT_EQ(v.y, c.motion.y);
      EXPECT_EQ(v.z, c.motion.z);
    }
  }
}

TEST(CarBody, OnATiltedPlaneTheMotionStaysInThePlane) {
  race::carstate car{};
  car.yaw = 100;
  fm::matrix3 r;
  carrotation(car, r);
  race::ground::planrecord ramp{};
  ramp.pitch = 60;
  rotation(0, 60, 0, ramp.orientation);
  fm::vector3 v = transformtosurface({0, 0, 2000}, &ramp, 0, car, r);
  // The transpose undoes a rotation, so local is the motion along the ramp's own axes, where y
  // measures how far it leaves the surface.
  fm::matrix3 inverse;
  fm::transposematrix(ramp.orientation, inverse);
  fm::vector3 local;
  fm::rotatevector(v, inverse, local);
  EXPECT_NEAR(local.y, 0, 2) << "in the plane";
  EXPECT_NEAR(fm::length2d(local.x, local.z), 2000, 2) << "the whole distance";
}

// The turns are kept between calls: every triple, asked for again in any
// order and after other triples have taken its place, gives the turn of its
// own angles and form (angles that differ only in sign or place, both forms).
TEST(CarBody, KeptTurnsAreTheTurnsOfTheirAngles) {
  const int16_t triples[][3] = {{0, 0, 0},    {0, 0, 1},      {1, 0, 0},     {0, 1, 0},   {-1, 0, 0},
                                {0, 0, -1},   {300, 25, -20}, {-20, 25, 300}, {700, -60, 45}, {-700, 60, -45},
                                {1023, 1, 2}, {-1024, 0, 0}};
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < static_cast<int>(std::size(triples)); ++k) {
      // The second round runs backwards, so it begins with the triple that ended the first one.
      const int16_t* t = triples[round == 1 ? std::size(triples) - 1 - k : k];
      fm::matrix3 got, want;
      race::wheels::rotation(t[0], t[1], t[2], got);
      fm::rotationzxy(t[0], t[1], t[2], want);
      EXPECT_EQ(0, std::memcmp(got.m, want.m, sizeof want.m)) << t[0] << " " << t[1] << " " << t[2];
      race::wheels::inverserotation(t[0], t[1], t[2], got);
      // The inverse form is matched by the other axis order, with the same angles passed last to
      // first.
      fm::rotationyxz(t[2], t[1], t[0], want);
      EXPECT_EQ(0, std::memcmp(got.m, want.m, sizeof want.m)) << "inverse " << t[0] << " " << t[1] << " " << t[2];
    }
}

}  // namespace
