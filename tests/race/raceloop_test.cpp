// Races driven live from scripted keys: a lap of DEFAULT against the
// opponent to the finish, the same with the drawing slowed down, the race
// saved and replayed at both tick rates, the abandon by Esc and at the time
// limit, the waiting car's start, and the opponent driving on to its finish
// after the player's crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/formats.h"
#include "platform/cpu.h"
#include "race/collisions.h"
#include "race/raceframe.h"
#include "race/raceloop.h"
#include "race/replaypanel.h"
#include "race/trackpath.h"
#include "tests/race/stagefixture.h"

namespace stagetest {
namespace {

namespace rt = race::racetimer;
using race::simulation::state;

class LiveRace : public Stage {
 protected:
  // The demo's lap driven by keys; runrace returns at the finish.
  void drivelap(int slowframes = 0, const driver::entries& build = mcga::table) {
    frames.clear();
    boot(keyscript().hold(demolog(), 50), against(2), build);
    recordframes(slowframes);
    race::raceloop::runrace();
    hook() = {};
  }
  bytes save(const char* name) {
    EXPECT_EQ(race::replayfile::savereplay(name), 0);
    return readbytes(folder / name);
  }
};

TEST_F(LiveRace, ALapFromKeysRecordsTheDemosInputsAndFinishes) {
  drivelap();
  EXPECT_EQ(state().player.eventstate, race::collisions::finish);
  EXPECT_EQ(rt::flags().racemode, race::raceloop::liverace);
  const bytes demo = demolog();
  const uint16_t n = rt::recordedlength();
  ASSERT_GT(n, 1500);
  ASSERT_LE(n, demo.size() + 2 * 20 * 60);  // the opponent may drive on after the finish
  const uint16_t finish = state().stats.playerfinish;
  bytes log(n);
  pc::read(rt::inputlog(), log.data(), n);
  EXPECT_TRUE(std::equal(log.begin(), log.begin() + finish, demo.begin())) << "the keys recorded what the demo holds";
  // Every frame was drawn while the race clock ran, each tick once.
  const std::vector<frame> racing = racingframes();
  for (size_t i = 1; i < racing.size(); ++i) ASSERT_GT(racing[i].tick, racing[i - 1].tick);
}

TEST_F(LiveRace, SlowFramesRecordTheSameRace) {
  drivelap();
  const bytes fast = save("fast.rpl");
  const size_t fastframes = racingframes().size();
  drivelap(17);  // a frame every 17 timer ticks, while a tick comes every 5
  const bytes slow = save("slow.rpl");
  EXPECT_EQ(slow, fast);
  EXPECT_LT(racingframes().size() * 3, fastframes) << "the slow run drew fewer frames";
}

// The EGA build draws on the hidden page and flips: the same keys make the
// same race, and page 0 is the displayed one afterwards.
TEST_F(LiveRace, TheTwoPageBuildRecordsTheSameRaceAndEndsOnPageZero) {
  drivelap();
  const bytes onepage = save("mcga.rpl");
  drivelap(0, ega::table);
  EXPECT_EQ(driver::current->displayedpage(), 0);
  EXPECT_GT(racingframes().size(), 1000u) << "a frame a tick, flipped";
  EXPECT_EQ(save("ega.rpl"), onepage);
}

TEST_F(LiveRace, ASavedRaceReplaysTickForTick) {
  drivelap();
  save("lap.rpl");
  ASSERT_EQ(readbytes(folder / "lap.rpl").size(), race::replayfile::logoffset + rt::recordedlength());
  expectreplayed("lap", racingframes());
}

// Menu keys after an abandon in a live race: entry 1 (the results) is not
// offered, so four Downs reach "Save this replay" and one Up "Leave the race".
const std::vector<std::string> tosave{"Esc", "Down", "Down", "Down", "Down", "Enter"};
const std::vector<std::string> toleave{"Esc", "Up", "Enter"};

TEST_F(LiveRace, EscShowsTheStoppedRaceWithPauseLitAndASecondEscTheMenu) {
  keyscript k;
  k.at(50, "press Up").at(350, "key Esc").at(360, "release Up");
  k.keys(500, toleave);
  boot(k);
  std::vector<int> lit;
  hook() = [&] {
    frames.push_back(thisframe());
    if (frames.back().racestate == rt::replaying) lit.push_back(race::replaypanel::lit());
  };
  race::raceloop::runrace();
  ASSERT_FALSE(lit.empty()) << "the stopped race is shown as a replay";
  EXPECT_EQ(lit.front(), race::replaypanel::pausebutton);
  EXPECT_TRUE(race::raceframe::panelshown());
  EXPECT_EQ(state().endreason, race::collisions::abandon);
  EXPECT_EQ(rt::flags().racemode, race::raceloop::replayfile) << "leaving ends as a replay: no results";
  const frame stopped = shownat(400);
  EXPECT_EQ(stopped.racestate, rt::replaying);
  EXPECT_NEAR(rt::recordedlength(), 60, 3) << "three seconds at 20 ticks a second";
}

TEST_F(LiveRace, ARaceAtTenTicksIsSavedFromTheMenuAndReplaysAtTen) {
  keyscript k;
  k.at(50, "press Up").at(300, "press Left").at(350, "release Left").at(550, "release Up").at(600, "key Esc");
  int t = k.keys(700, tosave);
  t = k.name(t + 50, "ten");
  k.keys(k.keys(t, {"Enter"}) + 50, toleave);
  racestage::options o;
  o.rate = 10;
  boot(k, o);
  recordframes();
  race::raceloop::runrace();
  const bytes file = readbytes(folder / "ten.rpl");
  ASSERT_EQ(file.size(), race::replayfile::logoffset + rt::recordedlength());
  EXPECT_EQ(file[22], 10);
  const std::vector<frame> racing = racingframes();

  keyscript leave;
  leave.keys(100, toleave);
  o.rate = 20;
  o.replay = "ten";
  boot(leave, o);
  uint16_t rate = 0;
  hook() = [&rate] { rate = race::simulation::tickrate(); };
  race::raceloop::runrace();
  EXPECT_EQ(rate, 10) << "the replay plays at the rate it was recorded at";
  EXPECT_EQ(state().stats.tick, rt::recordedlength()) << "it opens on its last frame";
  expectreplayed("ten", racing);
}

// The car waits behind the line; a key that the race does not use starts
// the race at once, with the car on the line.
TEST_F(LiveRace, AnUnusedKeyStartsTheWaitingCarOnTheLine) {
  keyscript k;
  k.at(30, "key x").at(150, "key Esc");
  k.keys(200, toleave);
  boot(k);
  recordframes();
  race::raceloop::runrace();
  ASSERT_GE(frames.size(), 2u);
  const frame waiting = frames.front();
  EXPECT_EQ(waiting.racestate, rt::waiting);
  const auto started = std::find_if(frames.begin(), frames.end(), [](const frame& f) { return f.racestate == rt::driving; });
  ASSERT_NE(started, frames.end());
  EXPECT_LE(started->time, 40) << "the key starts the race at once";
  const double back = std::hypot(double(waiting.x - started->x), double(waiting.z - started->z));
  EXPECT_NEAR(back, 240, 4);
  EXPECT_EQ(waiting.y - started->y, 22);
  EXPECT_EQ(started->tick, 0);
}

// Without a key the car rolls to the line and the race starts by itself;
// nothing is recorded until the first input starts the race clock.
TEST_F(LiveRace, TheRollInStartsTheRaceAndTheRecordingBeginsWithTheFirstInput) {
  keyscript k;
  k.at(800, "press Up").at(1000, "release Up").at(1100, "key Esc");
  k.keys(1300, toleave);
  boot(k);
  recordframes();
  race::raceloop::runrace();
  const frame standing = shownat(700);
  EXPECT_EQ(standing.racestate, rt::driving) << "the roll-in ended the waiting";
  EXPECT_EQ(standing.clock, 0);
  EXPECT_EQ(standing.tick, 0) << "nothing recorded while the car stands";
  EXPECT_EQ(pc::peek8(rt::inputlog()), race::racetimer::accelerate);
  EXPECT_NEAR(rt::recordedlength(), 60, 3);
}

// At 10 ticks a second the log of 12000 ticks is full after 20 minutes: the
// player is asked once, drives on, the oldest 30 seconds are dropped each
// time it fills again, and the race ends as abandoned at 25 minutes, the
// time still counted from the start.
TEST_F(LiveRace, TheTimeLimitAbandonsTheRaceAfterTheFullLogWasCut) {
  keyscript k;
  k.at(50, "press Down").at(150, "release Down");  // brakes: the race clock runs, the car stands
  k.at(121000, "key Enter");     // keeps driving when the log is full
  k.keys(155000, toleave);
  racestage::options o;
  o.rate = 10;
  boot(k, o);
  bool asked = false;
  hook() = [&asked] { asked = asked || rt::flags().logfullasked; };
  race::raceloop::runrace();
  EXPECT_TRUE(asked);
  EXPECT_EQ(state().endreason, race::collisions::abandon);
  const uint16_t dropped = rt::flags().droppedticks;
  EXPECT_GT(dropped, 0);
  EXPECT_EQ(dropped % 300, 0);
  EXPECT_EQ(rt::recordedlength() + dropped, 15000);
}

// The player's car crashes for good halfway round while the opponent
// drives on: after the loop the opponent finishes its race under the box
// that counts the race time once a second, and its ticks are recorded.
TEST_F(LiveRace, AfterTheCrashTheOpponentDrivesToItsFinishUnderTheClock) {
  boot(keyscript().hold(demolog(), 50), against(2));
  constexpr uint16_t crashtick = 600;
  hook() = [] {
    if (state().stats.tick >= crashtick && state().player.eventstate == 0)
      race::collisions::carevent(race::collisions::crash, 0);
  };
  // The times written while the opponent drives on, with the tick of each.
  static std::vector<std::pair<uint16_t, std::string>> times;
  times.clear();
  hooked.drawtextbox = [](const char* text, int16_t x, int16_t y) {
    const std::string t = text;
    const bool time = t.find(':') != std::string::npos && t.find('.') != std::string::npos;
    if (time && rt::flags().replaypaused && state().player.eventstate) times.emplace_back(state().stats.tick, t);
    mcga::table.drawtextbox(text, x, y);
  };
  race::raceloop::runrace();
  EXPECT_EQ(state().player.eventstate, race::collisions::crash);
  EXPECT_EQ(state().opponent.eventstate, race::collisions::finish);
  const uint16_t recorded = rt::recordedlength();
  EXPECT_EQ(state().stats.tick, recorded);
  ASSERT_GE(times.size(), 3u);
  EXPECT_GE(times.front().first, crashtick + 4 * 20) << "after the crash's end countdown";
  EXPECT_GT(recorded, times.front().first + 40) << "the opponent's drive is part of the recording";
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(times[i].first, times.front().first + 20 * i) << "once a second";
    EXPECT_EQ(times[i].second, engine::formats::formattime(times[i].first, true));
  }
  EXPECT_GT(times.back().first + 20, recorded) << "until the opponent's finish";
}

}  // namespace
}  // namespace stagetest
