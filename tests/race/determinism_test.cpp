// A race is its setup, its track and its inputlog: simulating the log again,
// or seeking through the snapshots and simulating on, gives the same state at
// every tick, at both rates, with and without the opponent.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/racesetup.h"

namespace {

using race::simulation::seekreplay;
using race::simulation::state;

TEST(Determinism, SeekingGivesTheStatesOfAStraightRun) {
  racesim::racesetup race;
  for (uint8_t opponent : {0, 1}) {
    for (uint8_t rate : {20, 10}) {
      auto n = static_cast<uint16_t>(75 * rate);  // past two snapshots
      race.record(n, rate, opponent);
      std::vector<race::simstate> straight;
      race.runto(n, &straight);
      ASSERT_EQ(straight.size(), n);
      EXPECT_NE(+straight.back().player.z, +straight.front().player.z) << "the car drove";
      if (opponent) {
        EXPECT_NE(+straight.back().opponent.z, +straight.front().opponent.z) << "so did the opponent";
      }
      for (uint16_t t : {uint16_t(0), uint16_t(1), uint16_t(30 * rate), uint16_t(30 * rate + 7), uint16_t(n - 1),
                         uint16_t(61 * rate), uint16_t(5)}) {
        seekreplay(t);
        ASSERT_LE(+state().stats.tick, t);
        std::vector<race::simstate> again;
        race.runto(n, &again);
        size_t from = n - again.size();
        for (size_t i = 0; i < again.size(); ++i)
          ASSERT_EQ(std::memcmp(&again[i], &straight[from + i], sizeof(race::simstate)), 0)
              << "rate " << int(rate) << ", opponent " << int(opponent) << ", seek " << t << ", tick " << from + i + 1;
      }
    }
  }
}

TEST(Determinism, ARaceStartsTheSameEveryTime) {
  racesim::racesetup race;
  race.record(400, 20, 1);
  std::vector<race::simstate> first, second;
  race.runto(400, &first);
  race.record(400, 20, 1);
  race.runto(400, &second);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i)
    ASSERT_EQ(std::memcmp(&first[i], &second[i], sizeof(race::simstate)), 0) << "tick " << i + 1;
}

}  // namespace
