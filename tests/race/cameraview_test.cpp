// The camera's drawing half: the cockpit's eye at the car's eye height and
// turned with the car, the chase point, the orbit turning round the car, a
// TV camera from the track's camera points (the chase point on a track
// without any), every outside view kept above the road and aimed just above
// the car.
#include "race/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/fixmath.h"
#include "engine/memory.h"
#include "platform/machine.h"
#include "race/cardata.h"
#include "race/pipeline.h"
#include "race/simulation.h"
#include "race/trackpath.h"
#include "tests/support/racesetup.h"

namespace {

namespace cam = race::camera;
namespace fm = engine::fixmath;

class CameraView : public ::testing::Test {
 protected:
  CameraView() {
    race::pipeline::initrender();  // the turns by quarters the matrices take
    race.record(1, 20, 0);
    race::carstate& car = race::simulation::state().player;
    car.x = 2048 * 64 + 512 * 64, car.y = 0, car.z = 4096 * 64;
    car.yaw = car.pitch = car.roll = 0;
    race::car(race::playercar).eyeheight = 40;
  }
  racesim::racesetup race;
};

TEST_F(CameraView, TheCockpitSitsAtTheEyeHeightAndTurnsWithTheCar) {
  race::carstate& car = race::simulation::state().player;
  cam::eyeview v = cam::viewof(0, 0);
  EXPECT_EQ(v.eye.x, 2560);
  EXPECT_EQ(v.eye.y, 40 - 6);
  EXPECT_EQ(v.eye.z, 4096);
  car.yaw = -300, car.pitch = 20, car.roll = 1;
  v = cam::viewof(0, 0);
  EXPECT_EQ(v.yaw, (-300) & 1023);
  EXPECT_EQ(v.pitch, 20);
  EXPECT_EQ(v.roll, 0) << "a roll of 1 is taken as none";
}

TEST_F(CameraView, OutsideViewsLookJustAboveTheCar) {
  race::simstate& sim = race::simulation::state();
  sim.viewpoints[0] = {2560, 270, 4096 - 450};
  const cam::eyeview v = cam::viewof(1, 0);
  EXPECT_EQ(v.eye.z, 4096 - 450);
  EXPECT_EQ(v.yaw, 0) << "looking along +z at the car";
  EXPECT_EQ(v.pitch, fm::polarangle(static_cast<int16_t>(0 - 270 + 50), 450) & 1023);
  EXPECT_EQ(v.roll, 0);
}

TEST_F(CameraView, TheOrbitCirclesTheCar) {
  cam::orbit().pitch = 0;
  for (int16_t yaw : {0, 256, 464, 700}) {
    cam::orbit().yaw = yaw;
    const cam::eyeview v = cam::viewof(2, 0);
    const int dx = v.eye.x - 2560, dz = v.eye.z - 4096;
    EXPECT_NEAR(std::hypot(dx, dz), cam::orbit().distance, 2) << yaw;
  }
}

TEST_F(CameraView, OutsideViewsStayAboveTheGround) {
  race::simulation::state().viewpoints[0] = {2560, -500, 3000};
  EXPECT_GE(cam::viewof(1, 0).eye.y, 0);
}

TEST_F(CameraView, ATrackWithoutCameraPointsShowsItsTvViewFromTheChaseCamera) {
  race::trackpath::pathsummary s = race::trackpath::summary();
  s.checkpointcount = 0;
  race::trackpath::setsummary(s);
  race::simulation::state().viewpoints[0] = {2000, 300, 3000};
  const cam::eyeview v = cam::viewof(3, 0);
  EXPECT_EQ(v.eye.x, 2000);
  EXPECT_EQ(v.eye.z, 3000);
}

}  // namespace
