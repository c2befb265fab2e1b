/*
 * Checks how trackprogress finds the path entry in the player's cell, searching onward from the
 * entry passed in, and how it counts the distance. Each test lays a ring or a fork, places the
 * car, then passes entry and steps by reference and looks at what came back. The cell stored in
 * the simulation carries over between calls: a car still in it gets 0, so the fixtures reset it
 * before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "race/player.h"
#include "tests/race/pathfixture.h"

namespace {

using namespace race::player;
using opponenttest::PathFixture;

// ring(8): 0 the start (1, 7); 1..6 column 1 rows 6..1; 7 (1, 0); 8 (2, 0);
// 9..15 column 2 rows 1..7; 16 (2, 8); 17 (1, 8).
struct progresscase {
  const char* name;
  int16_t from;
  int column, row;
  // The expected results. The first link counts 0, so from entry 0 entry 1 is at 0 steps and entry
  // 3 at 2.
  int16_t entry, steps;
};
class Progress : public PathFixture, public ::testing::WithParamInterface<progresscase> {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    ring(8);
    // No cell of the grid is (-1, -1), so a test's first call has to search.
    storecells(-1, -1);
  }
  void storecells(int16_t column, int16_t row) {
    sim().elementcolumn1 = sim().elementcolumn2 = column;
    sim().elementrow1 = sim().elementrow2 = row;
  }
};

TEST_P(Progress, FindsTheEntryAheadAndItsDistance) {
  const progresscase& c = GetParam();
  incell(sim().player, c.column, c.row);
  int16_t entry = c.from, steps = 99;
  EXPECT_EQ(trackprogress(entry, steps), 1);
  EXPECT_EQ(entry, c.entry);
  EXPECT_EQ(steps, c.steps);
  if (steps != offtrack) {
    EXPECT_EQ(sim().elementcolumn1, c.column);
    EXPECT_EQ(sim().elementrow1, c.row);
  }
}

// From 15, entry 16 is at 0, 17 at 1 and the start at 2; entry 1 lies beyond the start, so
// passedstart replaces its count.
INSTANTIATE_TEST_SUITE_P(
    Ring, Progress,
    ::testing::Values(progresscase{"NextEntry", 0, 1, 6, 1, 0}, progresscase{"ThreeLinksOn", 0, 1, 4, 3, 2},
                      progresscase{"AlmostACircuit", 0, 1, 8, 17, 16},
                      progresscase{"PastTheStart", 15, 1, 6, 1, passedstart},
                      // The start itself is counted before the search passes it.
                      progresscase{"TheStartAhead", 15, 1, 7, 0, 2},
                      progresscase{"OffThePath", 3, 5, 5, 3, offtrack}),
    [](const auto& info) { return std::string(info.param.name); });

// Shares the fixture but has no parameter, so GetParam must not be called here.
TEST_F(Progress, TheElementLastFoundChangesNothing) {
  storecells(1, 6);
  incell(sim().player, 1, 6);
  int16_t entry = 1, steps = 99;
  EXPECT_EQ(trackprogress(entry, steps), 0);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(steps, 0);
}

TEST_F(Progress, OffThePathStoresTheCarsCellOutsideTheGridNothing) {
  incell(sim().player, 5, 5);
  int16_t entry = 3, steps = 0;
  trackprogress(entry, steps);
  EXPECT_EQ(sim().elementcolumn2, 5);
  EXPECT_EQ(sim().elementrow2, 5);
  // A negative x is outside the grid: the result is offtrack, but the stored cell stays (5, 5).
  atworld(sim().player, -100, 5000);
  EXPECT_EQ(trackprogress(entry, steps), 1);
  EXPECT_EQ(steps, offtrack);
  EXPECT_EQ(sim().elementcolumn1, 5);
  // The same cell again is the element last found.
  incell(sim().player, 5, 5);
  EXPECT_EQ(trackprogress(entry, steps), 0);
}

class ForkProgress : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    fork();
    sim().elementcolumn1 = sim().elementcolumn2 = sim().elementrow1 = sim().elementrow2 = -1;
  }
};

TEST_F(ForkProgress, TheForkCellReportsTheEntryBeforeTheFork) {
  incell(sim().player, 1, 3);
  int16_t entry = 0, steps = 99;
  // The 1 reports a new cell although entry keeps its value.
  EXPECT_EQ(trackprogress(entry, steps), 1);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(steps, 0);
}

TEST_F(ForkProgress, ABranchAtDistanceZeroBeatsACandidateFurtherOn) {
  // (2, 3) is entry 6, five links on the straight branch, and entry 11, the
  // entry after the curve that the search takes last.
  incell(sim().player, 2, 3);
  int16_t entry = 0, steps = 99;
  EXPECT_EQ(trackprogress(entry, steps), 1);
  EXPECT_EQ(entry, 11);
  EXPECT_EQ(steps, 0);
}

TEST_F(ForkProgress, ALinkIntoNothingEndsThatBranchOnly) {
  setnext(3, -1);
  incell(sim().player, 2, 1);  // entry 4, now beyond the dead end
  int16_t entry = 0, steps = 99;
  EXPECT_EQ(trackprogress(entry, steps), 1);
  EXPECT_EQ(steps, offtrack);
  incell(sim().player, 2, 4);  // entry 7, reached through the curve
  // The failed search left entry at 0, so this one starts there again.
  EXPECT_EQ(trackprogress(entry, steps), 1);
  EXPECT_EQ(entry, 7);
  EXPECT_EQ(steps, 1);  // counted from the curve, which itself is not
}

}  // namespace
