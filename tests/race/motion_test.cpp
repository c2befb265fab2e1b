/*
 * Puts one car on a small ring track and runs the motion update tick by tick, checking what a step
 * does to its position, springs, fall speeds, contact and flags. SetUp builds the surfaces and a
 * car at rest, a test then disturbs a few fields, and step advances one tick. Tests that try
 * several cases call SetUp again for each, which also puts the rate back to 20, so a test's own
 * rate has to be set after it.
 */
#include <gtest/gtest.h>

#include "engine/memory.h"
#include "race/ground.h"
#include "race/wheels.h"
#include "tests/race/pathfixture.h"

namespace {

namespace fm = engine::fixmath;
using race::wheels::updatecarmotion;

// A car on the ring's road at column 2, path row 2 (paved: the surface lies
// 2 units above the ground), with flat planes 0 to 3.
class CarMotion : public opponenttest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    ring(5);
    pc::farptr plans = engine::memory::reservebytes("plan", race::ground::planrecords * sizeof(race::ground::planrecord));
    pc::fill(plans, 0, race::ground::planrecords * sizeof(race::ground::planrecord));
    race::ground::planrecord flat{};
    flat.orientation = {{fm::one, 0, 0, 0, fm::one, 0, 0, 0, fm::one}};
    for (int i = 0; i < 4; ++i) pc::write(plans + i * static_cast<int32_t>(sizeof flat), &flat, sizeof flat);
    pc::farptr walls = engine::memory::reservebytes("wall", race::ground::wallrecords * sizeof(race::ground::wallrecord));
    pc::fill(walls, 0, race::ground::wallrecords * sizeof(race::ground::wallrecord));
    race::ground::setsurfaces(plans, walls);
    data.halfwidth = 40, data.height = 30, data.halflength = 90, data.radius = 100;
    // Offsets are in 64ths of a world unit: 1280 is 20 units sideways, 1920 is 30 lengthways.
    // Wheels 0 and 1 are the front pair, since yaw 0 drives towards larger z.
    const int16_t offsets[4][3] = {{-1280, 0, 1920}, {1280, 0, 1920}, {1280, 0, -1920}, {-1280, 0, -1920}};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) data.wheeloffset[i][k] = offsets[i][k];
    incell(car, 2, 2);
    // 384 is six units, the height of the car's origin over its wheels, so y starts at 512.
    car.y = 2 * 64 + 384;  // wheels on the road surface
    car.contact = 4;
    for (int i = 0; i < 4; ++i) {
      car.wheelsurface[i] = 1;
      car.wheelpoints[i] = {static_cast<int16_t>((car.x + data.wheeloffset[i][0]) >> 6), 2,
                            static_cast<int16_t>((car.z + data.wheeloffset[i][2]) >> 6)};
      car.roofpoints[i] = {static_cast<int16_t>(car.x >> 6), 40, static_cast<int16_t>(car.z >> 6)};
    }
    sim().clock = 1;
    frontend::gamesetup::currentsetup().tickcount = 0;
  }
  int16_t step() { return updatecarmotion(&car, &data, &other, &otherdata, 0); }

  // The base SetUp assigns a fresh state in place, so these references survive a repeated SetUp.
  race::carstate& car = race::simulation::state().player;
  race::carstate& other = race::simulation::state().opponent;
  race::cardata data{}, otherdata{};
};

TEST_F(CarMotion, StandingOnTheRoadKeepsItsHeight) {
  int32_t x = car.x, y = car.y, z = car.z;
  for (int t = 0; t < 5; ++t) step();
  EXPECT_EQ(+car.x, x);
  EXPECT_EQ(+car.y, y);
  EXPECT_EQ(+car.z, z);
  EXPECT_EQ(+car.pitch, 0);
  EXPECT_EQ(+car.roll, 0);
  EXPECT_EQ(+car.contact, 4);
  EXPECT_EQ(+sim().player.eventstate, 0);
}

TEST_F(CarMotion, SpringsRelaxBy128ATick) {
  for (auto& s : car.wheelspring) s = 300;
  car.y += 300;
  step();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+car.wheelspring[i], 172) << i;
}

// Half the rate doubles the step, so a second covers the same ground: 1408 * 20 = 2816 * 10 =
// 28160.
TEST_F(CarMotion, MovesItsDistanceAlongTheHeading) {
  for (uint16_t rate : {20, 10}) {
    SetUp();
    race::simulation::setratevalues(rate);
    car.roadspeed = car.drivespeed = 15360;
    int32_t z = car.z;
    step();
    EXPECT_EQ(+car.z - z, rate == 20 ? 1408 : 2816) << rate;
    EXPECT_EQ(+car.previousz, z);
    EXPECT_EQ(+car.yaw, 0);
  }
}

TEST_F(CarMotion, WheelsInTheAirFallFasterAtTheFront) {
  for (uint16_t rate : {20, 10}) {
    SetUp();
    race::simulation::setratevalues(rate);
    car.y += 64 * 100;
    step();
    int n = rate == 20 ? 1 : 2;
    EXPECT_EQ(+car.wheelfallspeed[0], 21 * n) << rate;
    EXPECT_EQ(+car.wheelfallspeed[1], 21 * n);
    EXPECT_EQ(+car.wheelfallspeed[2], 15 * n);
    EXPECT_EQ(+car.wheelsurface[3], 0) << "in the air";
    EXPECT_EQ(+car.contact, 0);
    EXPECT_EQ(+sim().stats.jumps, 1) << "leaving the ground counts a jump";
  }
}

// One tick adds 21 to the front wheels and 15 to the rear, so the extra 6 at the rear evens them
// out. A fall of 229 lands at 250 and sets no flag; 230 lands at 251 and does.
TEST_F(CarMotion, AHardLandingIsFlagged) {
  for (int16_t fall : {229, 230}) {
    SetUp();
    car.y += 64 * 2;  // two units up: one tick of 251 takes the wheels below the surface
    for (int i = 0; i < 4; ++i) car.wheelfallspeed[i] = static_cast<int16_t>(fall + (i < 2 ? 0 : 6));
    car.flags = 1;
    step();
    EXPECT_EQ(+car.flags & 0x20, fall == 230 ? 0x20 : 0) << fall;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+car.wheelfallspeed[i], 0) << "landed";
  }
}

TEST_F(CarMotion, ACarNearTheGridEdgeIsHeldInside) {
  car.x = 64 * 20;  // world unit 20: wheels at -0 and 40
  // The stored wheel points must move with the car, or they would stay in column 2, 2540 units
  // away.
  for (int i = 0; i < 4; ++i) car.wheelpoints[i].x = static_cast<int16_t>((car.x + data.wheeloffset[i][0]) >> 6);
  step();
  EXPECT_EQ(+car.x, 3840);
}

}  // namespace

namespace {

// The title's intro drives on plain flat ground at height 0, without the track.
TEST_F(CarMotion, TheIntroCarLandsOnFlatGround) {
  // SetUp's clock of 1 uses the track; with 2 the car settles at height 0, though the paved cell
  // is still there.
  sim().clock = 2;
  car.y = 384 + 64 * 3;
  for (int t = 0; t < 10; ++t) step();
  int32_t y = car.y;
  // The shift drops anything under one unit, so y may end between 384 and 447.
  EXPECT_EQ((y - 384) >> 6, 0) << "wheels at height 0";
  for (int t = 0; t < 10; ++t) step();
  EXPECT_EQ(+car.y, y) << "and stays there";
  EXPECT_EQ(+car.wheelsurface[0], 1);
  EXPECT_EQ(+car.contact, 4);
}

}  // namespace
