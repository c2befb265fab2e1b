// What the results screen says of a race: who won, its lines of figures,
// and the choice of the opponent's remarks.
#include "frontend/raceremarks.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/performance.h"
#include "engine/random.h"
#include "platform/machine.h"

namespace {

namespace rr = frontend::raceremarks;

// Finish times are in ticks, and 0 means the car did not finish. Everything not set here, such as
// penalty, jumps and the event ticks, stays 0.
rr::race race(bool opponent, uint16_t player, uint16_t rival) {
  rr::race r{};
  r.opponent = opponent;
  r.stats.playerfinish = player;
  r.stats.opponentfinish = rival;
  r.stats.tick = 1000;
  r.racemode = 1;
  return r;
}

// A line as text: the resource's keys in braces, the values as they stand.
std::string joined(const rr::line& line) {
  std::string t;
  for (const rr::part& p : line) t += p.key ? "{" + p.text + "}" : p.text;
  return t;
}

// The lower finish tick wins, but 0 has to be sorted out first: a player at 0 against a rival at
// 1000 has lost, though 0 is the smaller number. Without an opponent there is no winner, even for
// a finished race.
TEST(Outcome, ByWhoFinishedAndWhoWasFaster) {
  const struct {
    bool opponent;
    uint16_t player, rival;
    uint8_t outcome;
  } cases[] = {
      {false, 1000, 0, rr::nowinner}, {false, 0, 0, rr::nowinner},      {true, 1000, 0, rr::playerwon},
      {true, 1000, 1200, rr::playerwon}, {true, 1000, 1000, rr::playerwon},  // a tie goes to the player
      {true, 1200, 1000, rr::opponentwon}, {true, 0, 1000, rr::opponentwon}, {true, 0, 0, rr::nowinner},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rr::outcomeof(race(c.opponent, c.player, c.rival)), c.outcome) << c.opponent << " " << c.player << " " << c.rival;
}

TEST(Figures, TheLinesOfARace) {
  // At 20 ticks a second 1000 ticks read as 0:50.00. The setting is global, and the expected times
  // below depend on it.
  engine::performance::settings().tickrate = 20;
  // What a case adds to the plain race; the defaults stand for a race without incidents, so most
  // cases leave it empty.
  struct change {
    uint16_t penalty = 0, impact = 0, jumps = 0, dropped = 0;
    uint8_t mode = 1;
  };
  // In the penalty case the finish of 1000 ticks includes 100 of penalty, so the elapsed time
  // shows 900 ticks, 0:45.00, and the penalty its own 0:05.00. The average does not follow the
  // finish time: it stays at 50 for finishes of 1100 and 1200, and for none.
  const struct {
    const char* what;
    bool opponent;
    uint16_t player, rival;
    change more;
    std::vector<std::string> lines;
  } cases[] = {
      {"alone", false, 1000, 0, {}, {"{elt} 0:50.00", "{avs} 50{mph}", "{top}100{mph}"}},
      {"penalty, driven on", false, 1000, 0, {100, 0, 0, 0, 3},
       {"{elt} 0:45.00{con}", "{ppt} 0:05.00", "{avs} 50{mph}", "{top}100{mph}"}},
      {"not finished", false, 0, 0, {}, {"{elt}{dnf}", "{avs} 50{mph}", "{top}100{mph}"}},
      {"beaten", true, 1200, 1100, {}, {"{elt} 1:00.00", "{owt} 0:55.00", "{avs} 50{mph}", "{top}100{mph}"}},
      {"winning", true, 1100, 1200, {}, {"{elt} 0:55.00", "{olt} 1:00.00", "{avs} 50{mph}", "{top}100{mph}"}},
      {"rival out", true, 1100, 0, {}, {"{elt} 0:55.00", "{olt}{dnf}", "{avs} 50{mph}", "{top}100{mph}"}},
      {"crashes and jumps", false, 1000, 0, {0, 30 << 8, 4, 0, 1},
       {"{elt} 0:50.00", "{avs} 50{mph}", "{imp} 30{mph}", "{top}100{mph}", "{jum}4"}},
      // The ticks dropped from a full log count in the average.
      {"dropped", false, 1000, 0, {0, 0, 0, 1000, 1}, {"{elt} 0:50.00", "{avs} 25{mph}", "{top}100{mph}"}},
  };
  for (const auto& c : cases) {
    rr::race r = race(c.opponent, c.player, c.rival);
    // Speeds are in 256ths, and distance is their sum over the ticks. 1000 ticks at 50 << 8,
    // divided by 1000 ticks, give 50; with 1000 dropped ticks the divisor is 2000 and the average
    // 25.
    r.stats.distance = 1000 * (50 << 8);
    r.stats.topspeed = 100 << 8;
    r.stats.penalty = c.more.penalty;
    r.stats.impactspeed = c.more.impact;
    r.stats.jumps = c.more.jumps;
    r.droppedticks = c.more.dropped;
    r.racemode = c.more.mode;
    std::vector<std::string> lines;
    for (const rr::line& l : rr::figures(r)) lines.push_back(joined(l));
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST(Figures, AnEmptyRaceHasNoAverageToDivide) {
  pc::scopedmachine machine;
  engine::random::installdividetrap();
  rr::race r = race(false, 0, 0);
  // No ticks but some distance: a plain division would be by zero, and the line must show 0
  // instead.
  r.stats.tick = 0;
  r.stats.distance = 5000;
  // With no opponent and no penalty the average is the second line, index 1.
  EXPECT_EQ(joined(rr::figures(r)[1]), "{avs}  0{mph}");
  engine::random::removedividetrap();
}

// A value equal to the previous one moves one step down, round the three choices: 0 becomes 2, 1
// becomes 0, 2 becomes 1. Any other value stays.
TEST(Remarks, TheFirstAndLastLineNeverRepeat) {
  const struct {
    uint8_t value, previous, chosen;
  } cases[] = {{0, 0, 2}, {1, 1, 0}, {2, 2, 1}, {0, 1, 0}, {2, 0, 2}, {1, 2, 1}};
  for (const auto& c : cases) EXPECT_EQ(rr::avoidrepeat(c.value, c.previous), c.chosen) << int{c.value} << int{c.previous};
  for (uint8_t previous = 0; previous < 3; ++previous)
    for (int16_t r = 0; r < 9; ++r) {
      // The first line is drawn from the low end of the random range and the third from its top,
      // 32767 down, so both ends must give an index from 0 to 2. The middle slot is left out, as
      // it may repeat.
      const rr::slots s = rr::chooseslots(rr::playerwon, true, {previous, 0, previous}, r, 0, static_cast<int16_t>(32767 - r));
      EXPECT_NE(s.first, previous);
      EXPECT_NE(s.third, previous);
      EXPECT_LT(s.first, 3);
      EXPECT_LT(s.third, 3);
    }
}

// After a defeat the second line has two pairs: 2 or 3 if the player finished, 0 or 1 if not, and
// the random byte picks within the pair. With the other outcomes all four are open, and the cases
// match the byte's remainder by 4: 6 gives 2, 5 gives 1.
TEST(Remarks, TheSecondLineKnowsWhetherTheBeatenPlayerFinished) {
  const struct {
    uint8_t outcome;
    bool finished;
    uint16_t byte;
    uint8_t second;
  } cases[] = {
      {rr::opponentwon, true, 0, 2},  {rr::opponentwon, true, 255, 3}, {rr::opponentwon, false, 0, 0},
      {rr::opponentwon, false, 255, 1}, {rr::playerwon, true, 6, 2},   {rr::playerwon, true, 255, 3},
      {rr::nowinner, false, 5, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rr::chooseslots(c.outcome, c.finished, {}, 0, c.byte, 0).second, c.second)
        << int{c.outcome} << c.finished << c.byte;
}

TEST(Remarks, KeysAndWhenTheyShow) {
  EXPECT_EQ(rr::remarkkeys(rr::opponentwon, {2, 3, 0}), (std::vector<std::string>{"v1c", "v2d", "v3a"}));
  EXPECT_EQ(rr::remarkkeys(rr::playerwon, {0, 1, 2}), (std::vector<std::string>{"d1a", "d2b", "d3c"}));
  // With no winner there is a single remark, whose letter does not follow the slots: all are 1,
  // yet the key ends in a.
  EXPECT_EQ(rr::remarkkeys(rr::nowinner, {1, 1, 1}), std::vector<std::string>{"d4a"});

  rr::race r = race(true, 0, 0);
  EXPECT_TRUE(rr::showsremarks(r, rr::nowinner));  // both cars' events at the same tick
  // The events now fall on different ticks, 300 and 0. That silences the opponent when nobody won,
  // but not when there is a winner.
  r.stats.playerevent = 300;
  EXPECT_FALSE(rr::showsremarks(r, rr::nowinner));
  EXPECT_TRUE(rr::showsremarks(r, rr::opponentwon));
  // Both event ticks are 0 here as well, so it is the lack of an opponent that rules the remarks
  // out.
  EXPECT_FALSE(rr::showsremarks(race(false, 1000, 0), rr::nowinner));
}

// Takes the place of a font's measure, so widths can be worked out by counting characters.
int fivepixels(const std::string& s) { return 5 * static_cast<int>(s.size()); }

TEST(Remarks, WrappedByWidthAndLength) {
  // 60 pixels hold 12 characters: "Not bad for" has 11, and adding " a" would make 13.
  EXPECT_EQ(rr::wrap("Not bad for a first try at this", 60, fivepixels),
            (std::vector<std::string>{"Not bad for", "a first try", "at this"}));
  // A word of 60 pixels exceeds the 20 allowed but is kept whole, since width breaks lines only
  // between words.
  EXPECT_EQ(rr::wrap("Unbelievably", 20, fivepixels), std::vector<std::string>{"Unbelievably"});
  EXPECT_EQ(rr::wrap("  ", 60, fivepixels), std::vector<std::string>{});
  const std::string words(200, 'a');
  // The width is out of reach, so length alone acts: a line holds at most 80 characters. The other
  // 120 letters are dropped, not carried over, and the next word starts a new line.
  EXPECT_EQ(rr::wrap(words + " b", 100000, fivepixels), (std::vector<std::string>{std::string(80, 'a'), "b"}));
}

}  // namespace
