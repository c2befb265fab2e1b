// The opponent driving the ring(8) fixture on its own.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "race/opponent.h"
#include "tests/race/race.h"

namespace {

using namespace race::opponent;
using opponenttest::RaceFixture;

// Drives the opponent tick by tick and checks what each tick leaves in the shared simulation
// state, such as its route place, target speed, steering and overtaking side. The set-up goes from
// track to route to speed table, then places both cars and takes the first waypoint, because the
// route is found on the laid track and the waypoint on that route. The overtaking tests keep this
// set-up and then move the player. The intro tests leave it aside and let initintrodrive lay a
// smaller circuit.
class Drive : public RaceFixture {
 protected:
  void SetUp() override {
    RaceFixture::SetUp();
    ring(8);
    std::array<uint8_t, costbytes> cost{};
    computeroute(cost.data());
    std::array<uint8_t, speedtablebytes> speeds{};
    speeds.fill(60);
    speeds[0] = 120;  // straights, and the drive force
    setspeedtable(speeds.data());
    frontend::gamesetup::currentsetup().opponent = 1;
    newcar(sim().player, race::playercar, 10, 20);  // far off, standing
    newcar(car(), race::opponentcar, 1, 7);
    firstwaypoint();
    sim().clock = 1;
  }
  race::carstate& car() { return sim().opponent; }
  // Positions hold 64 units to a world unit and a cell is 1024 world units wide, so a shift by 16
  // gives the cell. Rows count down from 29 as z grows: z cell 22 is row 7.
  int cellcolumn() { return car().x >> 16; }
  int cellrow() { return 29 - (car().z >> 16); }
};

TEST_F(Drive, FollowsItsRouteRoundTheRingAndFinishes) {
  EXPECT_EQ(sim().opponenttargetspeed, 120);  // the start lane: class 0, paved
  std::set<int16_t> places;
  int16_t last = 0;
  int wraps = 0;
  bool forward = true;
  std::set<uint8_t> speeds;
  bool offroad = false;
  int tick = 0;
  for (; tick < 4000 && car().eventstate == 0; ++tick) {
    opponentdrive();
    places.insert(car().routeplace);
    int16_t step = static_cast<int16_t>(car().routeplace - last);
    // A return to 0 from a later place counts as a wrap and is kept out of the forward check,
    // where it would read as a negative step.
    if (car().routeplace == 0 && last != 0) ++wraps;
    else forward = forward && step >= 0 && step <= 2;  // a tick may pass two gates
    last = car().routeplace;
    speeds.insert(sim().opponenttargetspeed);
    int c = cellcolumn(), r = cellrow();
    // One tick outside columns 1 to 2 or rows 0 to 8 is remembered and fails the test after the
    // loop.
    offroad = offroad || c < 1 || c > 2 || r < 0 || r > 8;
  }
  EXPECT_FALSE(offroad);
  EXPECT_TRUE(forward);
  EXPECT_EQ(wraps, 1);
  EXPECT_GE(places.size(), 14u);  // nearly every entry of the route, in order
  EXPECT_EQ(speeds, (std::set<uint8_t>{60, 120}));  // curves are of class 3
  EXPECT_EQ(car().laps, 1);
  EXPECT_EQ(car().eventstate, 3);  // past the start line after a lap
  EXPECT_LT(tick, 4000);
}


}  // namespace

namespace {

TEST_F(Drive, AfterItsEventItBrakesToAStandAndTheEngineGoesOff) {
  for (int tick = 0; tick < 40; ++tick) opponentdrive();
  ASSERT_GT(car().roadspeed, 0);
  car().eventstate = 1;
  int16_t steering = car().steering;
  uint16_t before = car().roadspeed;
  opponentdrive();
  EXPECT_LT(car().roadspeed, before);
  EXPECT_EQ(car().steering, steering);  // no steering after the event
  EXPECT_EQ(car().flags & 1, 1);
  for (int tick = 0; tick < 400 && car().roadspeed != 0; ++tick) opponentdrive();
  ASSERT_EQ(car().roadspeed, 0);
  // The flags are read one tick after the speed reaches 0, so that a whole tick has run with the
  // car standing.
  opponentdrive();
  EXPECT_EQ(car().flags, 0);
}

// The player close ahead: the opponent swerves to one side of the gate.
struct overtakecase {
  const char* name;
  int dx, dy, dz;  // the player from the opponent, world units
  uint8_t side;
};
class Overtaking : public Drive, public ::testing::WithParamInterface<overtakecase> {};

TEST_P(Overtaking, TheSideDependsOnWhereThePlayerIs) {
  const overtakecase& c = GetParam();
  frontend::gamesetup::currentsetup().opponent = 0;  // no car-to-car contact here
  // 1536 and 23040 are the middle of the opponent's own cell, column 1 and row 7: 1024 + 512, and
  // 22 * 1024 + 512 with 29 - 22 = 7.
  standat(sim().player, 1536 + c.dx, 23040 + c.dz, 0);
  sim().player.y = c.dy * 64;
  opponentdrive();
  EXPECT_EQ(sim().overtakingside, c.side);
}

INSTANTIATE_TEST_SUITE_P(
    Ahead, Overtaking,
    ::testing::Values(overtakecase{"RightOfTheGate", 50, 0, 300, 1}, overtakecase{"LeftOfTheGate", -50, 0, 300, 2},
                      overtakecase{"OnADeckAbove", 50, 100, 300, 0}, overtakecase{"TooFarAhead", 50, 0, 700, 0},
                      overtakecase{"BesideAndClose", 170, 0, 0, 1},
                      overtakecase{"BehindIsNotShown", 50, 0, -100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class Intro : public RaceFixture {
 protected:
  void SetUp() override {
    RaceFixture::SetUp();
    frontend::gamesetup::currentsetup().tickrate = 20;
    initintrodrive();
  }
  race::carstate& car() { return sim().opponent; }
};

TEST_F(Intro, SetsUpItsLittleCircuit) {
  EXPECT_EQ(sim().clock, 2);
  EXPECT_EQ(race::trackpath::summary().length, 5);
  EXPECT_EQ(race::trackpath::summary().startcolumn, 1);
  EXPECT_EQ(race::trackpath::summary().startrow, 28);
  // After the first 0 the route goes through 1 to 4 three times before 0 comes back, so it is
  // longer than the circuit's 5 pieces.
  constexpr int16_t route[] = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 2, 3, 0};
  for (int16_t i = 0; i < 18; ++i) EXPECT_EQ(routeentry(i), route[i]) << i;
  EXPECT_EQ(speedtable()[0], 200);
  EXPECT_EQ(int32_t{car().x}, 1500 * 64);
  EXPECT_EQ(int32_t{car().z}, 1326 * 64);
  EXPECT_EQ(car().waypointcounter, 1);
  EXPECT_EQ(car().automatic, 1);
}

TEST_F(Intro, DrivesRoundTheBendsWithoutThePlayer) {
  std::set<int16_t> places;
  for (int tick = 0; tick < 600 && car().laps == 0; ++tick) {
    introdrivetick();
    places.insert(car().routeplace);
    int column = car().x >> 16, row = 29 - (car().z >> 16);
    ASSERT_TRUE(column >= 0 && column <= 1 && row >= 28 && row <= 29) << tick;
  }
  EXPECT_EQ(sim().overtakingside, 0);
  // routeplace counts along the route's entries, not the pieces, so the car can reach eight places
  // on a circuit of 5.
  EXPECT_GE(places.size(), 8u);
}

}  // namespace
