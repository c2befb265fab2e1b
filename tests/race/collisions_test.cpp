/*
 * Checks what a race records when a car crashes, sinks, finishes or gives up, how debris is thrown
 * and falls, and when cars and boxes touch. The event and debris tests share one global race
 * state: they put values in it, call into the collision code and read the outcome back from it. A
 * car's first event shuts out its later ones, so a test that needs another event to count prepares
 * the state afresh. The contact tests pass their cars and boxes as arguments and skip that
 * preparation.
 */
#include "race/collisions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/random.h"
#include "platform/machine.h"
#include "race/racetimer.h"
#include "race/simulation.h"

namespace {

using namespace race::collisions;
using race::simulation::state;

class RaceEvents : public ::testing::Test {
 protected:
  // Tests also call this midway to start over. It puts the rate back to 20 and the random state
  // back to the same seed, so a test wanting another rate, mode or seed must set it afterwards.
  void SetUp() override {
    race::simulation::setratevalues(20);
    state() = {};
    // A starting limit of 1 lets a test tell an untouched limit from the 80 or 20 that an event
    // sets.
    state().endcountdownlimit = 1;
    race::racetimer::flags() = {};
    const uint8_t seed[6] = {1, 2, 3, 4, 5, 6};
    engine::random::setrandomstate(seed);
  }
  pc::scopedmachine machine;
};

TEST_F(RaceEvents, FirstEventOfEachCarCounts) {
  struct {
    uint8_t type;
    uint8_t eventstate;
    uint8_t endreason;
    uint16_t limit;
    uint16_t roadspeed;
  } cases[] = {
      {crash, 1, 1, 80, 5000},
      {crashstop, 1, 1, 80, 0},
      {sink, 2, 2, 80, 0},
      {finish, 3, 3, 20, 5000},
      {abandon, 0, 4, 1, 5000},
  };
  for (const auto& c : cases) {
    // Without a fresh state the first case's event would stand and the other four would be
    // ignored.
    SetUp();
    state().player.roadspeed = state().player.drivespeed = 5000;
    state().stats.tick = 321;
    carevent(c.type, 0);
    EXPECT_EQ(+state().player.eventstate, c.eventstate) << int(c.type);
    EXPECT_EQ(+state().endreason, c.endreason) << int(c.type);
    EXPECT_EQ(+state().endcountdownlimit, c.limit) << int(c.type);
    EXPECT_EQ(+state().player.roadspeed, c.roadspeed) << int(c.type);
    EXPECT_EQ(+state().stats.playerevent, 321);
    EXPECT_EQ(+resultstats().playerevent, 321) << "the results see the event";
    // Sinking leaves the road speed at 0 yet records 5000, so the impact speed must be the one
    // from before the stop.
    if (c.type == crash || c.type == sink) {
      EXPECT_EQ(+state().stats.impactspeed, 5000) << int(c.type);
    }
  }
}

TEST_F(RaceEvents, ALaterEventIsIgnored) {
  state().stats.tick = 100;
  carevent(finish, 0);
  uint8_t active = state().debrisactive;
  state().stats.tick = 150;
  carevent(crash, 0);
  EXPECT_EQ(+state().player.eventstate, finish);
  EXPECT_EQ(+state().endcountdownlimit, 20);
  EXPECT_EQ(+state().stats.playerevent, 100);
  EXPECT_EQ(+state().debrisactive, active) << "no explosion";
}

TEST_F(RaceEvents, OpponentEventsLeaveTheRaceEndAlone) {
  state().stats.tick = 500;
  race::racetimer::flags().droppedticks = 600;
  state().stats.penalty = 40;
  carevent(finish, 1);
  EXPECT_EQ(+state().opponent.eventstate, finish);
  EXPECT_EQ(+state().stats.opponentfinish, 1100) << "dropped ticks but no penalty";
  EXPECT_EQ(+state().endreason, 0);
  EXPECT_EQ(+state().endcountdownlimit, 1);
}

TEST_F(RaceEvents, FinishTimeCountsPenaltyAndDroppedTicksWithoutWrapping) {
  state().stats.tick = 500;
  state().stats.penalty = 40;
  race::racetimer::flags().droppedticks = 600;
  carevent(finish, 0);
  EXPECT_EQ(+state().stats.playerfinish, 1140);
  SetUp();
  // 11000 + 30000 + 29400 is 70400, too much for 16 bits, so the time stops at 65535 instead of
  // wrapping to 4864.
  state().stats.tick = 11000;
  state().stats.penalty = 30000;
  race::racetimer::flags().droppedticks = 29400;
  carevent(finish, 0);
  EXPECT_EQ(+state().stats.playerfinish, 65535);
}

TEST_F(RaceEvents, ResultsAreKeptInTheReplayViewAfterARace) {
  state().stats.tick = 10;
  carevent(finish, 0);
  // This clears the race state but not the kept results, so the finish at tick 10 must survive the
  // crash at tick 99.
  SetUp();
  race::racetimer::flags().racemode = 4;
  state().stats.tick = 99;
  carevent(crash, 0);
  EXPECT_EQ(+resultstats().playerevent, 10);
}

TEST_F(RaceEvents, ExplosionFillsTheFreeSlotsSpreadOverItsFan) {
  // A slot with a speed counts as taken, which leaves slots 19 to 23. Five pieces share the full
  // turn of 1024 units: piece 2 heads 2 * 1024 / 5 = 409, rounded down.
  for (int i = 0; i < 19; ++i) state().debrisspeed[i] = 1;  // 5 slots free
  startexplosion(1, 0, 0);
  const int16_t headings[5] = {0, 204, 409, 614, 819};
  for (int j = 0; j < 5; ++j) {
    int slot = 19 + j;
    EXPECT_EQ(+state().debrisheading[slot], headings[j]) << j;
    EXPECT_EQ(+state().debriskind[slot], 8 + (j & 3));
    EXPECT_EQ(+state().debrisowner[slot], 1);
    EXPECT_GE(+state().debrisspeed[slot], 384);
    EXPECT_EQ(+state().debrisvspeed[slot], (6 * +state().debrisspeed[slot]) >> 2);
  }
  EXPECT_EQ(+state().debrisactive, 1);
  SetUp();
  // A sign's pieces fan over 192 units instead of a full turn, starting 96 below the heading of
  // 100 passed in, so piece 1 heads 4 + 24 = 28. They also rise more slowly, at a quarter of their
  // speed instead of one and a half times it.
  startexplosion(7, 100, 1000);  // sign 5
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(+state().debrisheading[j], 4 + 192 * j / 8) << j;
    EXPECT_EQ(+state().debriskind[j], j & 3);
    EXPECT_EQ(+state().debrisvspeed[j], +state().debrisspeed[j] >> 2);
  }
  EXPECT_EQ(+state().debrisspeed[8], 0) << "a sign breaks into 8 pieces";
}

TEST_F(RaceEvents, ExplosionIsReproducedFromTheRandomState) {
  uint8_t saved[6];
  engine::random::getrandomstate(saved);
  startexplosion(0, 300, 0);
  race::simstate first = state();
  SetUp();
  engine::random::setrandomstate(saved);
  startexplosion(0, 300, 0);
  EXPECT_EQ(std::memcmp(&first, &state(), sizeof first), 0);
}

TEST_F(RaceEvents, DebrisFliesThenLands) {
  for (uint16_t rate : {20, 10}) {
    SetUp();
    race::simulation::setratevalues(rate);
    state().debrisspeed[3] = 400;
    state().debrisheading[3] = 256;  // towards +x
    state().debrisvspeed[3] = 100;
    state().debrisactive = 1;
    EXPECT_EQ(updatedebris(), 1);
    EXPECT_EQ(+state().debrisx[3], 400);
    EXPECT_EQ(+state().debrisz[3], 0);
    // The upward speed drops by 19 before each step: 100 gives 81, then 62. At rate 10 one tick
    // takes two such steps.
    int32_t y = rate == 20 ? 81 : 81 + 62;
    EXPECT_EQ(+state().debrisy[3], y) << rate;
    EXPECT_EQ(+state().debrisspina[3], 16);
    int ticks = 1;
    while (updatedebris()) ++ticks;
    EXPECT_EQ(+state().debrisspeed[3], 0);
    EXPECT_EQ(+state().debrisactive, 0);
    // The heights run 81, 143, 186, 210, 215, 201, 168, 116, 45 and then below the ground, so the
    // tenth step lands. The count leaves out the landing tick, as updatedebris returns 0 there.
    EXPECT_EQ(ticks, rate == 20 ? 9 : 4) << rate;  // landing on the 10th (5th) tick
  }
}

TEST_F(RaceEvents, DebrisMovesByItsSpeedTurnedByItsHeading) {
  struct {
    int16_t heading, speed;
    int16_t x, z;  // the matrix products truncate towards minus infinity
  } cases[] = {{100, 401, 230, 327}, {700, 401, -367, -163}, {650, 777, -583, -515}, {0, 500, 0, 500}};
  for (const auto& c : cases) {
    state().debrisx[0] = state().debrisz[0] = 0;
    // High enough that the piece cannot land, which would clear its speed. It moves although
    // debrisactive is still 0.
    state().debrisy[0] = 1000;
    state().debrisspeed[0] = c.speed;
    state().debrisheading[0] = c.heading;
    updatedebris();
    EXPECT_EQ(+state().debrisx[0], c.x) << c.heading;
    EXPECT_EQ(+state().debrisz[0], c.z) << c.heading;
  }
}

TEST(CarCollision, SpeedLossWrapsAsAWord) {
  race::carstate car{}, other{};
  // 768 * 86 is 66048, which wraps to 512, and a quarter of that is the loss of 128. Unwrapped,
  // the loss would be 16512. The yaw difference of 700 likewise wraps to 700 - 1024 = -324.
  car.roadspeed = 86 << 8;  // k = 86: 768 x 86 reads 512 as a word
  car.yaw = 0;
  other.yaw = 700;
  EXPECT_EQ(collidecars(&car, &other), 1);
  EXPECT_EQ(+car.roadspeed, (86 << 8) - 128);
  EXPECT_EQ(+car.drivespeed, +car.roadspeed);
  EXPECT_EQ(+car.slideangle, -324);
  EXPECT_EQ(+other.slideangle, 324);
  EXPECT_EQ(+car.collided, 1);
  EXPECT_EQ(+other.collided, 1);
  race::carstate slow{}, still{};
  slow.roadspeed = 20 << 8;
  EXPECT_EQ(collidecars(&slow, &still), 0) << "k of 20 is soft";
  EXPECT_EQ(+slow.roadspeed, (20 << 8) - ((768 * 20) >> 2));
}

}  // namespace

namespace {

using namespace race::collisions;

// The boxes reach 40 to each side and 90 to front and back, and an exact touch counts: 80 apart
// sideways touches, 81 does not. In the turned case only the first car's front corners lie inside
// the other box, so corners must be tested both ways round.
TEST(BoxOverlap, CornersInsideTheOtherBox) {
  const collisionbox car{40, 30, 90, 100};
  struct {
    const char* what;
    placedbox a, b;
    uint8_t touch;
  } cases[] = {
      {"nose to tail, apart", {0, 0, 0, 0, 0, 0}, {0, 0, 181, 0, 0, 0}, 0},
      {"nose in the tail", {0, 0, 0, 0, 0, 0}, {0, 0, 170, 0, 0, 0}, 1},
      {"side by side, apart", {0, 0, 0, 0, 0, 0}, {81, 0, 0, 0, 0, 0}, 0},
      {"side by side, touching", {0, 0, 0, 0, 0, 0}, {80, 0, 0, 0, 0, 0}, 1},
      {"one above the other", {0, 0, 0, 0, 0, 0}, {0, 31, 0, 0, 0, 0}, 0},
      {"beyond both radii", {0, 0, 0, 0, 0, 0}, {150, 0, 150, 0, 0, 0}, 0},
      {"turned across the other's nose", {0, 0, 0, 0, 0, 0}, {0, 0, 125, 0, 0, 256}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(carsoverlap(car, c.a, car, c.b), c.touch) << c.what;
    EXPECT_EQ(carsoverlap(car, c.b, car, c.a), c.touch) << c.what << ", the other way round";
  }
}

TEST(BoxOverlap, FixedBoxesOfTheTrack) {
  const collisionbox car{40, 30, 90, 100};
  placedbox at{100, 0, 100, 0, 0, 0};
  EXPECT_EQ(carsoverlap(car, at, solidpointbox, {100, 0, 189, 0, 0, 0}), 1);
  EXPECT_EQ(carsoverlap(car, at, solidpointbox, {100, 0, 192, 0, 0, 0}), 0);
  EXPECT_EQ(carsoverlap(car, at, gatepostbox, {145, 0, 100, 0, 0, 0}), 1);
  // The centres are 105 apart, within the summed radii of 110, so the radius check alone would not
  // part them; the car's box ends 90 ahead.
  EXPECT_EQ(carsoverlap(car, at, signbox, {100, 0, 205, 0, 0, 0}), 0) << "radii 100 + 10";
}

}  // namespace
