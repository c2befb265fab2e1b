// The six opponents of the sample game folder.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "frontend/gamesetup.h"
#include "race/opponent.h"
#include "tests/race-opponent/fixture.h"

namespace {

using namespace race::opponent;
using opponenttest::PathFixture;

class OpponentFiles : public PathFixture {};

TEST_F(OpponentFiles, EachHasANameASpeedTableAndARoute) {
  ring(2);
  // The sets hold copies of the names and tables, so loading the next opponent can't alter what
  // was gathered; six entries at the end prove that no two opponents share one.
  std::set<std::string> names;
  std::set<std::string> tables;
  for (uint8_t n = 1; n <= 6; ++n) {
    // The opponent number has to be in the setup before the route is loaded.
    frontend::gamesetup::currentsetup().opponent = n;
    loadopponentroute();
    EXPECT_EQ(std::strlen(opponentname()), 2u) << int{n};
    names.insert(opponentname());
    const uint8_t* speeds = speedtable();
    EXPECT_GE(speeds[0], 100) << int{n};  // the drive force
    EXPECT_LE(speeds[0], 200) << int{n};
    // Building the string from a pointer range keeps zero bytes, which a plain C string would end
    // at.
    tables.insert(std::string(speeds, speeds + speedtablebytes));
    constexpr int16_t expected[] = {0, 1, 2, 3, 4, 5, 0, 0, 1};
    for (int16_t place = 0; place < 9; ++place) EXPECT_EQ(routeentry(place), expected[place]) << int{n};
  }
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(tables.size(), 6u);
}

TEST_F(OpponentFiles, OnlyTheChampionDrivesWithFullForce) {
  ring(2);
  for (uint8_t n = 1; n <= 6; ++n) {
    frontend::gamesetup::currentsetup().opponent = n;
    loadopponentroute();
    // Comparing two truth values tests both ways: opponent 6 must have 200, and the other five
    // must not.
    EXPECT_EQ(speedtable()[0] == 200, n == 6) << int{n};
  }
}

}  // namespace
