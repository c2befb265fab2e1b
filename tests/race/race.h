// A race on a fixture track: the ground surfaces of the sample game folder,
// the default car for both drivers, and helpers that put a car at a place.
#pragma once

#include <algorithm>

#include "engine/texts.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "tests/race/pathfixture.h"

namespace opponenttest {

class RaceFixture : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    race::ground::loadsurfaces(engine::texts::openresource("game"));
    pc::farptr car = engine::texts::openresource("carcoun");
    for (int which : {race::playercar, race::opponentcar}) {
      race::loadcarsim(car, which);
      // The wheels in the model's order: front left, front right, rear
      // right, rear left.
      const int16_t wheels[4][3] = {{-2300, 0, 4400}, {2300, 0, 4400}, {2300, 0, -4200}, {-2300, 0, -4200}};
      std::copy(&wheels[0][0], &wheels[0][0] + 12, &race::car(which).wheeloffset[0][0]);
    }
  }

  // The car standing still at world (x, z) on the ground, facing yaw.
  static void standat(race::carstate& car, int x, int z, int16_t yaw) {
    car.x = car.previousx = x * 64;
    car.z = car.previousz = z * 64;
    car.y = car.previousy = 0;
    car.yaw = yaw, car.pitch = 0, car.roll = 0;
    car.roadspeed = car.drivespeed = car.previousroadspeed = 0;
    for (int i = 0; i < 4; ++i) {
      car.wheelpoints[i] = car.roofpoints[i] = {static_cast<int16_t>(x), 0, static_cast<int16_t>(z)};
      car.wheelfallspeed[i] = 0;
    }
  }
  static void standincell(race::carstate& car, int column, int row, int16_t yaw = 0, int dz = 0) {
    standat(car, 1024 * column + 512, 1024 * (29 - row) + 512 + dz, yaw);
  }
  void newcar(race::carstate& car, int which, int column, int row, int16_t yaw = 0) {
    race::initcar(car, race::car(which), 1, (1024 * column + 512) * 64, 0, (1024 * (29 - row) + 512) * 64, yaw);
  }
};

}  // namespace opponenttest
