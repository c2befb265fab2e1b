// The player's course on the ring(8) fixture: 0 the start (1, 7); 1..6
// column 1 rows 6..1; 7 (1, 0); 8 (2, 0); 9..15 column 2 rows 1..7; 16
// (2, 8); 17 (1, 8). The car is put from cell to cell and stands there.
#include <gtest/gtest.h>

#include <vector>

#include "race/player.h"
#include "tests/race/race.h"

namespace {

using namespace race::player;
using opponenttest::RaceFixture;

struct cell {
  int column, row;
};

class Course : public RaceFixture {
 protected:
  void SetUp() override {
    RaceFixture::SetUp();
    ring(8);
    newcar(car(), race::playercar, 1, 7);
    sim().elementcolumn1 = sim().elementcolumn2 = 1;
    sim().elementrow1 = sim().elementrow2 = 7;
    firstwaypoint();
    clearpenalty();
  }
  race::carstate& car() { return sim().player; }
  void to(cell c, int16_t yaw = 0, int dz = 0) {
    standincell(car(), c.column, c.row, yaw, dz);
    updateplayercar(0);
  }
  void along(const std::vector<cell>& cells) {
    for (cell c : cells) to(c);
  }
  // Every entry's cell after the start, in order.
  std::vector<cell> lap() {
    std::vector<cell> cells;
    for (int q = 6; q >= 0; --q) cells.push_back({1, q});
    for (int q = 0; q <= 8; ++q) cells.push_back({2, q});
    cells.push_back({1, 8});
    return cells;
  }
};

TEST_F(Course, NextEntriesAndShortSkipsCostNothing) {
  to({1, 6});
  EXPECT_EQ(sim().pathentry, 1);
  to({1, 4});  // two links on
  EXPECT_EQ(sim().pathentry, 3);
  to({1, 1});  // three links on
  EXPECT_EQ(sim().pathentry, 6);
  EXPECT_EQ(sim().stats.penalty, 0);
  EXPECT_EQ(sim().coursestate, oncourse);
  EXPECT_EQ(sim().skipcount, 0);
}

TEST_F(Course, FourLinksAheadChangesNothing) {
  to({1, 3});
  EXPECT_EQ(sim().pathentry, 0);
  EXPECT_EQ(sim().previouspathentry, 4);
  EXPECT_EQ(sim().skipcount, 0);
}

TEST_F(Course, FarAheadIsAcceptedOnTheThirdChangeAndCharged) {
  to({1, 2});  // five links: n = 4
  EXPECT_EQ(sim().pathentry, 0);
  EXPECT_EQ(sim().skipcount, 1);
  to({1, 1});
  EXPECT_EQ(sim().skipcount, 2);
  to({1, 0});  // n = 6 on the third change in a row
  EXPECT_EQ(sim().pathentry, 7);
  EXPECT_EQ(sim().skipcount, 0);
  EXPECT_EQ(sim().stats.penalty, 3 * 20 * 6);
  EXPECT_EQ(lastpenalty(), 3 * 20 * 6);
  EXPECT_EQ(penaltytimer(), 4 * 20);
  to({1, 0});
  EXPECT_EQ(penaltytimer(), 4 * 20 - 1);
}

TEST_F(Course, AJumpBackAheadStartsTheSkipsAgain) {
  to({1, 2});  // n = 4, skip 1
  to({1, 4});  // n = 2: taken at once
  EXPECT_EQ(sim().pathentry, 3);
  EXPECT_EQ(sim().skipcount, 0);
  EXPECT_EQ(sim().stats.penalty, 0);
}

TEST_F(Course, TurningRoundIsTheWrongWayUntilTheCarFacesAlongTheLane) {
  along({{1, 6}, {1, 5}, {1, 4}});
  to({1, 5}, 512);  // back into entry 2, facing back
  EXPECT_EQ(sim().coursestate, wrongway);
  EXPECT_EQ(sim().directionhint, wrongwayhint);
  to({1, 5}, 512 - 200);
  EXPECT_EQ(sim().coursestate, wrongway);
  to({1, 5}, 1024 - 100);  // within 128 of the lane's heading
  EXPECT_EQ(sim().coursestate, oncourse);
  EXPECT_EQ(sim().skipcount, 1);
  EXPECT_EQ(car().routeplace, 2);
  EXPECT_NE(sim().directionhint, wrongwayhint);
}

TEST_F(Course, ALapCountsAtTheStartAndTheFinishFollowsPastItsCentreLine) {
  along(lap());
  EXPECT_EQ(sim().pathentry, 17);
  EXPECT_EQ(car().laps, 0);
  to({1, 7}, 0, -200);  // into the start cell, short of its centre
  EXPECT_EQ(car().laps, 1);
  EXPECT_EQ(sim().pathentry, 0);
  EXPECT_EQ(sim().stats.penalty, 0);
  EXPECT_EQ(car().eventstate, 0);
  to({1, 7}, 0, 100);
  EXPECT_EQ(car().eventstate, 3);
}

TEST_F(Course, BackingIntoTheStartCountsALapAndChargesTheCircuit) {
  to({1, 6});
  to({1, 7}, 0, -200);
  EXPECT_EQ(car().laps, 1);
  EXPECT_EQ(sim().stats.penalty, 3 * 20 * 16);  // found 16 links round
  EXPECT_EQ(car().eventstate, 0);
}

TEST_F(Course, TheWrongWayIntoTheStartCountsNothing) {
  along({{1, 6}, {1, 5}});
  to({1, 6}, 512);
  ASSERT_EQ(sim().coursestate, wrongway);
  to({1, 7}, 512, -200);
  EXPECT_EQ(car().laps, 0);
}

TEST_F(Course, OffThePathAndBackOn) {
  to({1, 6});
  to({5, 5});
  EXPECT_EQ(sim().coursestate, offpath);
  EXPECT_EQ(sim().directionhint, nohint);
  EXPECT_EQ(car().routeplace, 1);  // no waypoint work off the path
  to({1, 5});
  EXPECT_EQ(sim().coursestate, oncourse);
  EXPECT_EQ(sim().pathentry, 2);
}

TEST_F(Course, APenaltyNeverWrapsTheWord) {
  sim().stats.penalty = 65400;
  along({{1, 2}, {1, 1}, {1, 0}});
  EXPECT_EQ(sim().stats.penalty, 65535);
  EXPECT_EQ(lastpenalty(), 360);
}

}  // namespace

namespace {

TEST_F(Course, TheHintPointsIntoTheBendAndStaysOffOnAFork) {
  along({{1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}});
  EXPECT_EQ(sim().directionhint, nohint);  // straight on
  to({1, 1});
  // Into the bend at the top, which turns right, on its left: its first
  // gate lies behind to the right, and is taken for want of one ahead.
  standat(car(), 1024 + 512 - 200, 29 * 1024 + 512 - 300, 0);
  updateplayercar(0);
  EXPECT_EQ(sim().pathentry, 7);
  EXPECT_EQ(sim().directionhint, rightarrow);
  standat(car(), 1024 + 512 - 200, 29 * 1024 + 512 - 300, 512);  // facing back: the gate is ahead left
  updateplayercar(0);
  EXPECT_EQ(sim().directionhint, leftarrow);
}

// Looking for the lane's waypoint nearest ahead, a waypoint without a height
// counts as standing on the ground, not level with the car: from high above
// the bend, nose up, the first waypoint is taken rather than the second.
TEST_F(Course, AWaypointWithoutHeightIsLookedForOnTheGround) {
  along({{1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}});
  ASSERT_EQ(sim().pathentry, 7);
  standat(car(), 1024 + 512 - 200, 29 * 1024 + 512 - 200, 512);
  car().y = car().previousy = 300 * 64;
  for (auto& p : car().wheelpoints) p.y = 300;
  car().pitch = 32;
  car().routeplace = -1;
  updateplayercar(0);
  EXPECT_EQ(car().routeplace, 7);
  EXPECT_EQ(+car().waypointcounter, 1) << "waypoint 0 taken, 1 fetched next";
}

class ForkCourse : public RaceFixture {};

TEST_F(ForkCourse, NoWaypointIsChosenBeforeAFork) {
  fork();  // entry 0, the start at (1, 4), forks into 1 and 10
  newcar(sim().player, race::playercar, 1, 4);
  sim().elementcolumn1 = sim().elementcolumn2 = 1;
  sim().elementrow1 = sim().elementrow2 = 4;
  sim().player.routeplace = -1;
  standincell(sim().player, 1, 3, 0, -300);  // the fork cell reports entry 0
  updateplayercar(0);
  EXPECT_EQ(sim().pathentry, 0);
  EXPECT_EQ(sim().player.routeplace, -1);
  EXPECT_EQ(sim().directionhint, nohint);
}

}  // namespace
