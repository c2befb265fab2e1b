// Race events that the car's own motion raises, on small tracks laid in the
// test with the sample game's ground planes and walls: a tree, a lake, a
// building's face, an elevated road's deck and walls, the start gate and the
// car's roof.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/texts.h"
#include "race/collisions.h"
#include "race/ground.h"
#include "race/racetimer.h"
#include "race/wheels.h"
#include "tests/race/pathfixture.h"

namespace {

using race::wheels::updatecarmotion;
namespace rc = race::collisions;

constexpr int column = 5, row = 10;  // where the obstacle stands
constexpr int centrex = 1024 * column + 512, centrez = 1024 * (29 - row) + 512;
constexpr int16_t wheelz = 1920;  // the wheels' offset along the car, position units

class BodyEvents : public opponenttest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    race::ground::loadsurfaces(engine::texts::openresource("game"));
    data.halfwidth = 40, data.height = 30, data.halflength = 90, data.radius = 100;
    const int16_t offsets[4][3] = {{-1280, 0, wheelz}, {1280, 0, wheelz}, {1280, 0, -wheelz}, {-1280, 0, -wheelz}};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) data.wheeloffset[i][k] = offsets[i][k];
    sim().clock = 1;
    sim().endcountdownlimit = 1;
    frontend::gamesetup::currentsetup().tickcount = 0;
    race::racetimer::flags().racestate = race::racetimer::driving;
  }
  // The car at position (x, y, z) in position units, heading up the map,
  // its wheels last seen under it and its roof above them.
  void place(int32_t x, int32_t y, int32_t z) {
    car.x = x, car.y = y, car.z = z;
    car.contact = 4;
    for (int i = 0; i < 4; ++i) {
      car.wheelsurface[i] = 1;
      car.wheelpoints[i] = {static_cast<int16_t>((x + data.wheeloffset[i][0]) >> 6),
                            static_cast<int16_t>((y - 384) >> 6),
                            static_cast<int16_t>((z + data.wheeloffset[i][2]) >> 6)};
      car.roofpoints[i] = {static_cast<int16_t>(x >> 6), static_cast<int16_t>((y >> 6) + data.height),
                           static_cast<int16_t>(z >> 6)};
    }
  }
  // Steps of the car held at a road speed until its first event.
  void drive(uint16_t speed, int ticks) {
    for (int t = 0; t < ticks && car.eventstate == 0; ++t) {
      car.roadspeed = car.drivespeed = speed;
      updatecarmotion(&car, &data, &other, &otherdata, 0);
    }
  }

  race::carstate& car = race::simulation::state().player;
  race::carstate& other = race::simulation::state().opponent;
  race::cardata data{}, otherdata{};
};

struct eventcase {
  const char* name;
  uint8_t tile, terrain;  // laid at the obstacle's cell
  int32_t startz;         // world units
  uint16_t speed;
  uint8_t event;
};

TEST_F(BodyEvents, WhatTheCarRunsInto) {
  const eventcase cases[] = {
    {"a tree", 153, 0, centrez - 400, 8000, rc::crash},
    {"a lake", 0, 1, centrez, 0, rc::sink},
    {"a building's face, fast", 163, 0, centrez - 600, 12000, rc::crash},
    {"open grass", 0, 0, centrez - 600, 12000, 0},
  };
  for (const eventcase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.tile) piece(column, row, c.tile);
    terrain(column, row, c.terrain);
    place(64 * centrex, 64 * 1 + 384, 64 * c.startz);
    drive(c.speed, 80);
    EXPECT_EQ(+car.eventstate, c.event);
    if (c.event == rc::sink) {
      EXPECT_EQ(+car.roadspeed, 0);
    }
    if (c.tile) {
      EXPECT_LT((car.z + wheelz), 64 * centrez) << "stopped before it";
    }
  }
}

TEST_F(BodyEvents, ATreeTurnsTheCarHalfRoundAndHoldsItBack) {
  piece(column, row, 153);
  place(64 * centrex, 64 * 1 + 384, 64 * (centrez - 400));
  int32_t z = 0;
  for (int t = 0; t < 80 && car.eventstate == 0; ++t) {
    z = car.z;
    car.roadspeed = car.drivespeed = 8000;
    updatecarmotion(&car, &data, &other, &otherdata, 0);
  }
  EXPECT_EQ(+car.slideangle, -512);
  EXPECT_EQ(+car.z, z) << "the step that touched the tree kept the car where it was";
}

TEST_F(BodyEvents, ASlowCarScrapesABuildingsFace) {
  piece(column, row, 163);
  place(64 * centrex, 64 * 1 + 384, 64 * (centrez - 600));
  for (int t = 0; t < 80 && !(car.flags & 0x10); ++t) {
    car.roadspeed = car.drivespeed = 5000;
    updatecarmotion(&car, &data, &other, &otherdata, 0);
  }
  EXPECT_EQ(+car.flags & 0x10, 0x10) << "the face was met";
  EXPECT_EQ(+car.eventstate, 0);
  EXPECT_LT(+car.wheelpoints[0].z, centrez - 200) << "pushed back off the face";
}

TEST_F(BodyEvents, TheStartGatesPosts) {
  ring(5);
  const int startx = 1024 * 1 + 512, startz = 1024 * (29 - 4) + 512;
  for (auto [across, event] : {std::pair{0, 0}, {126, rc::crash}, {-126, rc::crash}}) {
    SCOPED_TRACE(across);
    SetUp();
    ring(5);
    place(64 * (startx + across), 64 * 2 + 384, 64 * (startz - 300));
    drive(6000, 60);
    EXPECT_EQ(+car.eventstate, event);
    if (event) {
      EXPECT_LT(+car.z, 64 * startz) << "held at the post";
    } else {
      EXPECT_GT(+car.z, 64 * (startz + 130)) << "through the gate";
    }
  }
}

TEST_F(BodyEvents, UnderAnElevatedDeck) {
  // The deck lies at 452 on the elevated road; a wheel caught less than 24
  // under it crashes the car, one further down belongs to the ground.
  for (auto [height, event] : {std::pair{436, rc::crash}, {420, 0}}) {
    SCOPED_TRACE(height);
    SetUp();
    piece(column, row, 34);
    place(64 * centrex, 64 * height + 384, 64 * centrez);
    int32_t y = car.y;
    drive(0, 3);
    EXPECT_EQ(+car.eventstate, event);
    if (event) {
      EXPECT_EQ(+car.roadspeed, 0) << "the car stops at once";
    } else {
      EXPECT_LT(+car.y, y) << "it falls, not up onto the deck";
    }
  }
}

TEST_F(BodyEvents, ARoofOnTheGroundCrashes) {
  for (auto [roll, event] : {std::pair<int16_t, uint8_t>{0, 0}, {512, rc::crash}}) {
    SCOPED_TRACE(roll);
    SetUp();
    place(64 * centrex, 64 * 10, 64 * centrez);
    car.roll = roll;
    drive(0, 1);
    EXPECT_EQ(+car.eventstate, event);
  }
}

TEST_F(BodyEvents, FourWallContactsInOneTickAreACrash) {
  // The elevated road's side walls stand at its lane edges, 120 from the
  // centre line. Right wheels on that line meet the wall in every pass of the
  // tick, at a speed far below an impact; a little further in they never do.
  for (auto [across, event] : {std::pair{100, rc::crash}, {90, 0}}) {
    SCOPED_TRACE(across);
    SetUp();
    piece(column, row, 34);
    place(64 * (centrex + across), 64 * 452 + 384, 64 * centrez);
    drive(2000, 1);
    EXPECT_EQ(+car.eventstate, event);
    EXPECT_EQ(+car.slideangle, event ? 512 : 0);
  }
}

TEST_F(BodyEvents, ASignIsKnockedDownOnceAndTheCarDrivesOn) {
  ring(8);  // the long side puts a sign before the bend
  ASSERT_NE(pc::peek8(paths.signmap + frontend::gamesetup::tileindex(1, 1)), 255);
  const auto signx = static_cast<int16_t>(pc::peek16(paths.signs));
  const auto signz = static_cast<int16_t>(pc::peek16(paths.signs + 4));
  place(64 * signx, 64 * 2 + 384, 64 * (signz - 300));
  drive(6000, 60);
  EXPECT_EQ(+car.eventstate, 0);
  EXPECT_GT(+car.z, 64 * (signz + 100)) << "past the sign";
  EXPECT_EQ(+sim().objecthit[0], 1);
  EXPECT_EQ(+sim().debrisactive, 1);
  EXPECT_EQ(std::count(sim().debrisowner, sim().debrisowner + race::debrispieces, 2), 8) << "the sign's eight pieces";
}

}  // namespace
