#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "race/opponent.h"
#include "race/piecetable.h"
#include "tests/race/pathfixture.h"

namespace {

using namespace race::opponent;
using opponenttest::PathFixture;

class Route : public PathFixture {
 protected:
  std::vector<int16_t> route(int words) {
    std::vector<int16_t> r;
    for (int16_t i = 0; i < words; ++i) r.push_back(routeentry(i));
    return r;
  }
  std::array<uint8_t, costbytes> cost{};
};

TEST_F(Route, ARingIsDrivenInPathOrderAndEndsWithItsMarkers) {
  ring(2);
  EXPECT_EQ(computeroute(cost.data()), 6);
  EXPECT_EQ(route(9), (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 0, 0, 1}));
}

TEST_F(Route, TheShorterBranchOfAForkIsCheaper) {
  fork();
  EXPECT_EQ(computeroute(cost.data()), 6);
  EXPECT_EQ(route(9), (std::vector<int16_t>{0, 10, 11, 7, 8, 9, 0, 0, 1}));
}

// With the straight branch cut short (3 leads to 7) it costs two entries of
// code 0 cost more than the start; the curve branch costs its merge piece.
struct costcase {
  uint8_t mergecost;
  std::vector<int16_t> expected;
};
class RouteCosts : public Route, public ::testing::WithParamInterface<costcase> {};

TEST_P(RouteCosts, TheCheapestLapWinsAndATieKeepsTheFirstFound) {
  fork();
  setnext(3, 7);
  cost[75] = GetParam().mergecost;
  computeroute(cost.data());
  std::vector<int16_t> r = route(static_cast<int>(GetParam().expected.size()));
  EXPECT_EQ(r, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Forks, RouteCosts,
                         ::testing::Values(costcase{0, {0, 10, 11, 7, 8, 9, 0}},
                                           costcase{1, {0, 1, 2, 3, 7, 8, 9, 0}},  // equal: next first
                                           costcase{2, {0, 1, 2, 3, 7, 8, 9, 0}}));

TEST_F(Route, ADeadEndBranchIsNeverTheRoute) {
  fork();
  setnext(11, -1);  // the curve branch now runs into nothing
  EXPECT_EQ(computeroute(cost.data()), 10);
  EXPECT_EQ(route(11), (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
}

TEST_F(Route, AFullLengthRouteEndsInsideItsTable) {
  // 900 entries: up column 0, a serpentine through every other cell, back.
  piece(0, 0, 6);
  for (int c = 1; c <= 28; ++c) piece(c, 0, 5);
  piece(29, 0, 7);
  for (int q = 1; q < 30; ++q) {
    for (int c = 2; c <= 28; ++c) piece(c, q, 5);
    bool left = q % 2 == 1;
    piece(29, q, left ? 9 : 7);
    piece(1, q, left ? 6 : 8);
  }
  piece(1, 29, 5);
  piece(0, 29, 8);
  for (int q = 1; q <= 27; ++q) piece(0, q, 4);
  build({{0, 28, 1}});
  // The table is the route's block; the word behind it belongs to the next.
  pc::farptr table = engine::memory::reservebytes("table", 2 * routewords);
  setroutetable(table);
  pc::farptr behind = table + 2 * routewords;
  pc::poke16(behind, 0xBEEF);
  ASSERT_EQ(computeroute(cost.data()), 900);
  EXPECT_EQ(routeentry(899), 899);
  EXPECT_EQ(routeentry(900), 0);  // the lap's end
  EXPECT_EQ(pc::peek16(behind), 0xBEEF);
  EXPECT_EQ(routeentry(routewords), 0);  // outside the table
}

class Waypoints : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    ring(2);
  }
  std::array<int16_t, waypointwords> at(int16_t index, uint8_t* last = nullptr, uint8_t* speed = nullptr) {
    std::array<int16_t, waypointwords> w{};
    uint8_t l = pathwaypoint(3, w.data(), index, speed);
    if (last) *last = l;
    return w;
  }
};

// Cell (3, 10): reference point (3584, 19968).
struct waypointcase {
  const char* name;
  uint8_t code, lane;
  int16_t index;
  std::array<int16_t, waypointwords> expected;
  uint8_t last;
};
class WaypointCases : public Waypoints, public ::testing::WithParamInterface<waypointcase> {};

TEST_P(WaypointCases, GatesInWorldCoordinates) {
  const waypointcase& c = GetParam();
  setentry(3, c.code, c.lane, 3, 10);
  uint8_t last = 9;
  EXPECT_EQ(at(c.index, &last), c.expected);
  EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Lanes, WaypointCases,
    ::testing::Values(
        waypointcase{"RoadFirstGate", 4, 0, 0, {3584, -1, 19634, 3464, -1, 19634, 3704, -1, 19634, 0}, 0},
        waypointcase{"RoadLastGate", 4, 0, 1, {3584, -1, 20302, 3464, -1, 20302, 3704, -1, 20302, 0}, 1},
        // B to A without its own list: the pairs backwards, A and B swapped.
        waypointcase{"RoadReversed", 4, 16, 0, {3584, -1, 20302, 3704, -1, 20302, 3464, -1, 20302, 0}, 0},
        // Turned by 768: (x, z) becomes (-z, x).
        waypointcase{"CrossRoad", 5, 0, 0, {3918, -1, 19968, 3918, -1, 19848, 3918, -1, 20088, 0}, 0},
        // The water road has a list of its own for B to A, points A first.
        waypointcase{"WaterRoadReversed", 109, 16, 0, {3344, -1, 20302, 3464, -1, 20302, 3224, -1, 20302, 1}, 0},
        waypointcase{"WaterRoadForward", 109, 0, 0, {3824, -1, 19634, 3704, -1, 19634, 3944, -1, 19634, 1}, 0},
        // Past the last gate: the last gate again.
        waypointcase{"PastTheEnd", 4, 0, 7, {3584, -1, 20302, 3464, -1, 20302, 3704, -1, 20302, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Waypoints, APlateauRaisesPointsWithAHeightOnly) {
  setentry(3, 83, 0, 3, 10);  // half pipe: gates with heights
  std::array<int16_t, waypointwords> flat = at(0);
  EXPECT_EQ(flat[ay], 88);
  EXPECT_EQ(flat[by], 151);
  EXPECT_EQ(flat[middley], 119);  // (88 + 151) >> 1
  terrain(3, 10, 6);
  std::array<int16_t, waypointwords> high = at(0);
  EXPECT_EQ(high[ay], 538);
  EXPECT_EQ(high[by], 601);
  EXPECT_EQ(high[middley], 569);
  EXPECT_EQ(high[middlex], flat[middlex]);
  setentry(3, 4, 0, 3, 10);  // a road's points lie on the ground
  EXPECT_EQ(at(0)[ay], -1);
  EXPECT_EQ(at(0)[middley], -1);
}

TEST_F(Waypoints, TargetSpeedByLaneClassAndSurface) {
  std::array<uint8_t, speedtablebytes> table{};
  for (int i = 0; i < speedtablebytes; ++i) table[i] = static_cast<uint8_t>(100 + i);
  setspeedtable(table.data());
  struct speedcase {
    uint8_t code;
    uint8_t expected;
  };
  // A road: class 0, paved; the half pipe: class 13; the water ramp has no
  // surface (255), read as 0: class 15.
  for (speedcase c : {speedcase{4, 100}, speedcase{83, 113}, speedcase{111, 115}}) {
    setentry(3, c.code, 0, 3, 10);
    uint8_t speed = 0;
    at(0, nullptr, &speed);
    EXPECT_EQ(speed, c.expected) << int{c.code};
  }
}

TEST_F(Waypoints, ABrokenEntryLeavesTheWaypointAlone) {
  std::array<int16_t, waypointwords> w{};
  w.fill(7);
  EXPECT_EQ(pathwaypoint(-1, w.data(), 0, nullptr), 1);
  EXPECT_EQ(pathwaypoint(6, w.data(), 0, nullptr), 1);  // past the path's end
  setentry(3, 4, 5, 3, 10);                             // a lane the piece lacks
  EXPECT_EQ(pathwaypoint(3, w.data(), 0, nullptr), 1);
  std::array<int16_t, waypointwords> untouched;
  untouched.fill(7);
  EXPECT_EQ(w, untouched);
}

}  // namespace
