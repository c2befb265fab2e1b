/*
 * Places a car and a camera at chosen points, runs one or more camera updates and compares the new
 * viewpoint. Viewpoints 0 and 1 follow the player and the opponent, and 2 and 3 keep their points
 * from before the tick. Viewpoints are in whole world units, while the car's own position counts
 * 64 to the unit. The tests write straight into the live simulation state, so they must set up
 * whatever the update reads.
 */
#include "race/camera.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/fixmath.h"
#include "tests/race/pathfixture.h"

namespace {

using namespace race::camera;
using opponenttest::PathFixture;
using race::vector3;

class Camera : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    ring(2);
    atworld(car(), 10000, 10000);
    // Without a route place the camera aims at the car itself; waypointahead switches to aiming at
    // the waypoint.
    car().routeplace = -1;
  }
  race::carstate& car() { return sim().player; }
  vector3& chase() { return sim().viewpoints[0]; }
  // The waypoint lies ahead on a plain lane: the chase camera swings to it.
  void waypointahead(int16_t x, int16_t z) {
    car().routeplace = 0;
    car().waypointheading = 0;
    car().waypoint[race::opponent::middlex] = x;
    car().waypoint[race::opponent::middley] = -1;
    car().waypoint[race::opponent::middlez] = z;
  }
};

TEST_F(Camera, SettlesAboveTheCarAtMost30ATick) {
  struct heightcase {
    int16_t chasey, cary, expected;
  };
  // The target is 270 above the car. From 960 the camera drops its full 30, but from 1200 over a
  // car at 950 it needs only 20 to reach 1220.
  for (heightcase c : {heightcase{960, 0, 930}, heightcase{1200, 950, 1220}, heightcase{280, 0, 270}}) {
    atworld(car(), 10000, 10000, c.cary);
    chase() = {10000, c.chasey, 9700};
    updatechase(0);
    EXPECT_EQ(chase().y, c.expected) << c.chasey << " " << c.cary;
    EXPECT_EQ(sim().viewpoints[2].y, c.chasey);  // the point before the tick
  }
}

TEST_F(Camera, TrailsAt450ByAStepOfTheRate) {
  struct trailcase {
    uint16_t rate;
    int16_t chasez, expected;
  };
  // The car stands at z 10000, so the target is 9550. A step is 120 at rate 20 and 240 at rate 10,
  // cut to the 50 that are left from 9500. At 9600 the camera is already nearer than 450 and isn't
  // pushed back.
  for (trailcase c : {trailcase{20, 8000, 8120}, trailcase{10, 8000, 8240}, trailcase{20, 9500, 9550},
                      trailcase{20, 9600, 9600}}) {
    race::simulation::setratevalues(c.rate);
    chase() = {10000, 270, c.chasez};
    updatechase(0);
    EXPECT_EQ(chase().z, c.expected) << c.rate << " " << c.chasez;
    EXPECT_EQ(chase().x, 10000);
  }
}

TEST_F(Camera, SwingsTowardsAWaypointAheadButAimsAtACrashedCar) {
  waypointahead(11000, 10000);
  chase() = {10000, 270, 9000};
  updatechase(0);
  // Heading 128 to the waypoint: 120 units split evenly.
  EXPECT_EQ(chase().x, 10000 + engine::fixmath::fixmul(120, engine::fixmath::sine(128)));
  // The waypoint is 1000 away in both x and z, so each gets 120 * 0.7071, about 85. Aiming at the
  // car would put the 120 into z alone, as the cases below expect.
  EXPECT_EQ(chase().x, 10085);
  EXPECT_EQ(chase().z, 9085);
  struct directcase {
    const char* why;
    void (*apply)(race::simstate&);
  };
  for (directcase c : {
           directcase{"crash", [](race::simstate& s) { s.player.eventstate = 1; }},
           directcase{"behind", [](race::simstate& s) { s.player.waypointheading = 512; }},
           directcase{"water lane", [](race::simstate& s) { s.player.waypoint[race::opponent::alternativelane] = 1; }},
           directcase{"off course", [](race::simstate& s) { s.coursestate = 1; }},
           directcase{"skipping", [](race::simstate& s) { s.skipcount = 1; }},
           directcase{"no route", [](race::simstate& s) { s.player.routeplace = -1; }},
       }) {
    // Each case must start from the waypoint setup; without restoring it, an earlier condition
    // would hide whether a later one works.
    race::simstate saved = sim();
    c.apply(sim());
    chase() = {10000, 270, 9000};
    updatechase(0);
    EXPECT_EQ(chase().x, 10000) << c.why;
    EXPECT_EQ(chase().z, 9120) << c.why;
    sim() = saved;
  }
}

TEST_F(Camera, NeverFallsFurtherBehindThanItsStep) {
  for (uint16_t rate : {20, 10}) {
    race::simulation::setratevalues(rate);
    int16_t most = rate == 20 ? 450 + 120 : 450 + 240;
    // The travel stays below the camera's step of 120 or 240, so the gap can't grow from tick to
    // tick.
    int16_t speed = rate == 20 ? 110 : 220;  // a fast car's travel a tick
    atworld(car(), 10000, 2000);
    chase() = {10000, 270, 1550};
    for (int tick = 0; tick < 200; ++tick) {
      car().z += speed * 64;
      updatechase(0);
      // At rate 10 the car ends at 2000 + 200 * 220 = 46000, beyond the 16-bit range; narrowing
      // the difference keeps the gap right if the camera's z has wrapped.
      int16_t gap = static_cast<int16_t>((car().z >> 6) - chase().z);
      ASSERT_LE(gap, most) << rate << " " << tick;
    }
  }
}

TEST_F(Camera, TheNearestTvCameraTwiceASecond) {
  const race::trackpath::pathsummary& s = race::trackpath::summary();
  ASSERT_EQ(s.checkpointcount, 2);
  // A checkpoint takes six bytes, so the second one's x is at 6 and its z at 10. The car is then
  // put 50 units from it.
  int16_t x1 = static_cast<int16_t>(pc::peek16(paths.checkpoints + 6));
  int16_t z1 = static_cast<int16_t>(pc::peek16(paths.checkpoints + 10));
  atworld(car(), x1 + 30, z1 - 40);
  sim().stats.tick = 11;  // not a multiple of 10
  updatecamera();
  EXPECT_EQ(sim().tvcheckpoint[0], 0);
  sim().stats.tick = 20;
  updatecamera();
  EXPECT_EQ(sim().tvcheckpoint[0], 1);
  // Nothing within 10000 units keeps the last choice.
  atworld(car(), 29000, 29000);
  // Both checkpoints move to 44000 units from the car in x; even wrapped to 16 bits, that is 21536
  // and still out of reach.
  pc::poke16(paths.checkpoints + 0, static_cast<uint16_t>(-15000));
  pc::poke16(paths.checkpoints + 6, static_cast<uint16_t>(-15000));
  sim().stats.tick = 30;
  updatecamera();
  EXPECT_EQ(sim().tvcheckpoint[0], 1);
}

TEST_F(Camera, TheOpponentsCameraMovesOnlyWhenItTakesPart) {
  atworld(sim().opponent, 10000, 10000);
  sim().opponent.routeplace = -1;
  sim().viewpoints[1] = {10000, 960, 9000};
  chase() = {10000, 960, 9000};
  updatecamera();
  // Still at 960 after the first call, so the 930 below is exactly one step made by the second.
  EXPECT_EQ(sim().viewpoints[1].y, 960);
  frontend::gamesetup::currentsetup().opponent = 3;
  updatecamera();
  EXPECT_EQ(sim().viewpoints[1].y, 930);
  EXPECT_EQ(sim().viewpoints[1].z, 9120);
  EXPECT_EQ(sim().viewpoints[3].y, 960);
}

}  // namespace
