/*
 * Checks how a race is reset and how a replay seek picks the snapshot to go on from. The tests
 * write the state by hand instead of driving there: they set a tick and a mark in the player's
 * spin, save them in a slot, seek, and tell from both values which slot came back. A slot covers
 * 30 seconds, so at 20 ticks a second slot k begins at tick 600 * k. State, timer flags, game
 * setup and random generator are shared globals, so the fixture starts each test with a full
 * reset.
 */
#include "race/simulation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/random.h"
#include "frontend/gamesetup.h"
#include "race/racetimer.h"
#include "tests/race/pathfixture.h"

namespace {

using namespace race::simulation;

// A ring track (start at column 1, path row 4, heading +z) with the race's
// snapshot block.
class RaceReset : public opponenttest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    ring(5);
    setsnapshotblock(engine::memory::reservebytes("cvx", snapshotblockbytes));
    race::racetimer::setinputlog(engine::memory::reservebytes("log", 12000));
    frontend::gamesetup::currentsetup().tickrate = 20;
    // Comes last: the reset takes the rates from the game setup and empties the snapshots, so the
    // tick rate and the block must be in place.
    resetrace(newrace);
  }
  // Fills slot k as the simulation would have at tick k x interval, marked.
  void snapshotat(int k, int16_t mark) {
    // The tick has to be set before saving, since a seek brings it back from the slot: k = 4 gives
    // 2400.
    sim().stats.tick = static_cast<uint16_t>(k * snapshotinterval());
    sim().player.spin = mark;
    savesnapshot(k);
  }
};

TEST_F(RaceReset, CarsStandOnTheStartLine) {
  EXPECT_EQ(+sim().valid, 1);
  EXPECT_EQ(+sim().endcountdownlimit, 1);
  // Positions are 64ths of a world unit. The middle of column 1 is 1536, so the cars stand at 1536
  // + 36 and 1536 - 36.
  EXPECT_EQ(+sim().player.x, 64 * 1572) << "210 behind the line, 36 to the right";
  EXPECT_EQ(+sim().player.z, 64 * 25902);
  EXPECT_EQ(+sim().player.y, 512) << "8 units above the ground";
  EXPECT_EQ(+sim().opponent.x, 64 * 1500);
  EXPECT_EQ(+sim().opponent.z, 64 * 25902);
  EXPECT_EQ(+sim().opponent.automatic, 1);
  EXPECT_EQ(+sim().player.yaw, 0);
  for (const auto& v : sim().viewpoints) {
    EXPECT_EQ(v.x, 512);
    EXPECT_EQ(v.y, 960);
    EXPECT_EQ(v.z, 21504);
  }
  EXPECT_EQ(+sim().elementcolumn1, 1);
  EXPECT_EQ(+sim().elementrow2, 4);
}

TEST_F(RaceReset, ResetClearsTheRaceAndSeedsTheRandomGenerator) {
  sim().stats.tick = 500;
  sim().endreason = 3;
  sim().debrisspeed[4] = 9;
  sim().objecthit[7] = 1;
  race::racetimer::flags().inputposition = 500;
  engine::random::randombyte();
  resetrace(restart);
  EXPECT_EQ(+sim().stats.tick, 0);
  EXPECT_EQ(+sim().endreason, 0);
  EXPECT_EQ(+sim().debrisspeed[4], 0);
  EXPECT_EQ(+sim().objecthit[7], 0);
  EXPECT_EQ(race::racetimer::flags().inputposition, 0);
  // The generator is moved on between the two resets, so equal bytes mean that restart and newrace
  // both seed it alike.
  uint8_t first[6], second[6];
  engine::random::getrandomstate(first);
  engine::random::randombyte();
  resetrace(newrace);
  engine::random::getrandomstate(second);
  EXPECT_EQ(std::memcmp(first, second, 6), 0) << "every race starts from the same random state";
}

TEST_F(RaceReset, RateValuesComeFromTheGameSetup) {
  frontend::gamesetup::currentsetup().tickrate = 10;
  sim().stats.tick = 77;
  resetrace(ratesonly);
  EXPECT_EQ(tickrate(), 10);
  EXPECT_EQ(snapshotinterval(), 300);
  EXPECT_EQ(timerdivider(), 10);
  EXPECT_EQ(+sim().stats.tick, 77) << "nothing else";
}

TEST_F(RaceReset, NewRaceEmptiesTheSnapshots) {
  snapshotat(3, 1);
  race::racetimer::flags().droppedticks = 600;
  resetrace(restart);
  EXPECT_TRUE(snapshotvalid(3));
  EXPECT_EQ(race::racetimer::flags().droppedticks, 600);
  resetrace(newrace);
  EXPECT_FALSE(snapshotvalid(3));
  EXPECT_EQ(race::racetimer::flags().droppedticks, 0);
}

TEST_F(RaceReset, SeekingUsesTheNearestSnapshot) {
  for (int k = 0; k < 5; ++k) snapshotat(k, static_cast<int16_t>(100 + k));
  sim().stats.tick = 1300;  // the current pass is in slot 2
  sim().player.spin = 0;
  seekreplay(1300);
  EXPECT_EQ(+sim().stats.tick, 1300) << "the current tick restores nothing";
  // Tick 1500 is in slot 2 as well, and restoring that would go back to 1200.
  seekreplay(1500);
  EXPECT_EQ(+sim().stats.tick, 1300) << "no snapshot between: simulate on";
  seekreplay(2500);
  EXPECT_EQ(+sim().stats.tick, 2400) << "forward past a snapshot of an earlier pass";
  EXPECT_EQ(+sim().player.spin, 104);
  EXPECT_EQ(race::racetimer::flags().inputposition, 2400);
  seekreplay(700);
  EXPECT_EQ(+sim().stats.tick, 600) << "backwards to the slot of the tick";
  EXPECT_EQ(+sim().player.spin, 101);
  // Slot 0 is valid and marked 100, so a spin of 0 can only come from a reset.
  seekreplay(0);
  EXPECT_EQ(+sim().stats.tick, 0);
  EXPECT_EQ(+sim().player.spin, 0) << "a fresh start, not a snapshot";
}

TEST_F(RaceReset, SeekingRestoresTheRandomState) {
  snapshotat(0, 1);
  snapshotat(1, 2);
  uint8_t saved[6];
  std::memcpy(saved, sim().randomstate, 6);
  // Puts 700 behind the current tick, which makes the seek restore slot 1.
  sim().stats.tick = 900;
  engine::random::randombyte();
  seekreplay(700);
  uint8_t now[6];
  engine::random::getrandomstate(now);
  EXPECT_EQ(std::memcmp(now, saved, 6), 0);
}

TEST_F(RaceReset, SeekToTheStartOfADroppedHeadUsesSlotZero) {
  snapshotat(0, 42);
  sim().stats.tick = 900;
  // With the recording's first ticks dropped, tick 0 is no longer the race's start, so a reset
  // would give the wrong state.
  race::racetimer::flags().droppedticks = 600;
  seekreplay(0);
  EXPECT_EQ(+sim().stats.tick, 0);
  EXPECT_EQ(+sim().player.spin, 42);
}

TEST_F(RaceReset, TheLastSlotsOfAFullLog) {
  for (uint8_t rate : {20, 10}) {
    frontend::gamesetup::currentsetup().tickrate = rate;
    resetrace(newrace);
    // Slot 19 at tick 11400 for rate 20, slot 39 at 11700 for rate 10. Tick 12000 itself would
    // fall in the slot after it.
    int last = 12000 / (30 * rate) - 1;
    snapshotat(last, 7);
    sim().stats.tick = 10;
    seekreplay(12000);
    EXPECT_EQ(+sim().stats.tick, last * 30 * rate) << int(rate);
    EXPECT_EQ(+sim().player.spin, 7);
  }
}

TEST_F(RaceReset, ACutRecordingDropsTheLaterSnapshots) {
  for (int k = 0; k < 4; ++k) snapshotat(k, 1);
  cutsnapshots(1200);
  EXPECT_TRUE(snapshotvalid(2)) << "begins at the cut";
  EXPECT_FALSE(snapshotvalid(3));
  // Tick 2000 belongs to slot 3, which the cut dropped, and slot 2 at 1200 lies behind, so the
  // state stays.
  sim().stats.tick = 1300;
  seekreplay(2000);
  EXPECT_EQ(+sim().stats.tick, 1300) << "the old pass's slot is not used";
}

}  // namespace
