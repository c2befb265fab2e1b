// The race menu: driving on from the middle of a replay (asked, not judged)
// and from the end of a stopped race (judged), starting again, loading a
// replay (a damaged one refused before anything changes), a save that fails
// keeping the old file, and the way back to the results.
#include <gtest/gtest.h>

#include <cstddef>

#include "frontend/gamesetup.h"
#include "race/collisions.h"
#include "race/ground.h"
#include "race/raceloop.h"
#include "race/viewsettings.h"
#include "tests/race/stagefixture.h"

namespace stagetest {
namespace {

namespace rt = race::racetimer;
using race::simulation::state;

// In the demo replay (a replay file, its player finished) the menu offers
// neither the results (1) nor driving on (3): two Downs reach "Load a
// replay", three "Save this replay". Up wraps to "Leave the race".
const std::vector<std::string> toleave{"Esc", "Up", "Enter"};

class Menu : public Stage {
 protected:
  void replay(keyscript& k, const char* name = "default") {
    racestage::options o;
    o.replay = name;
    boot(k, o);
  }
  // racemode during each frame.
  std::vector<uint8_t> modes;
  void recordmodes() {
    hook() = [this] {
      frames.push_back(thisframe());
      modes.push_back(rt::flags().racemode);
    };
  }
};

TEST_F(Menu, DrivingOnFromTheMiddleAsksCutsTheRecordingAndPlaysBack) {
  keyscript k;
  k.at(500, "key Down").at(600, "press Space").at(900, "release Space");  // rewind some way
  k.keys(1100, {"Esc", "Down", "Down", "Enter"});                         // drive on from here
  k.at(1300, "key d");                                                   // "Drive on" in the question
  k.at(1400, "press Up").at(1700, "release Up").at(1800, "key Esc");
  int t = k.keys(2000, {"Esc", "Down", "Down", "Down", "Down", "Enter"});  // save
  t = k.name(t + 50, "cont");
  k.keys(k.keys(t, {"Enter"}) + 50, toleave);
  replay(k);
  recordmodes();
  race::raceloop::runrace();
  const uint16_t from = shownat(1050).tick;
  ASSERT_GT(from, 100);
  ASSERT_LT(from, 1800);
  const bytes demo = demolog();
  const bytes cont = readbytes(folder / "cont.rpl");
  ASSERT_GT(cont.size(), race::replayfile::logoffset + from + 40u);
  EXPECT_TRUE(std::equal(demo.begin(), demo.begin() + from, cont.begin() + race::replayfile::logoffset))
      << "the recording up to the shown frame is kept";
  bool continued = false;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].racing()) continued = continued || modes[i] == race::raceloop::continuedrace;
  EXPECT_TRUE(continued) << "a race driven on from a replay is not judged";

  expectreplayed("cont", racingframes());
}

// A live race stopped with Esc and driven on from its last frame stays a
// judged live race, and nothing is asked.
TEST_F(Menu, DrivingOnFromTheEndOfAStoppedRaceStaysJudged) {
  keyscript k;
  k.at(50, "press Up").at(300, "key Esc").at(310, "release Up");
  k.keys(500, {"Esc", "Down", "Down", "Enter"});
  k.at(700, "press Up").at(900, "release Up").at(1000, "key Esc");
  k.keys(1200, toleave);
  boot(k);
  recordmodes();
  race::raceloop::runrace();
  const frame before = shownat(450), after = shownat(950);
  EXPECT_EQ(before.racestate, rt::replaying);
  EXPECT_EQ(after.racestate, rt::driving);
  EXPECT_GT(after.tick, before.tick + 20) << "driven on from where it stopped";
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].time > 700 && frames[i].racing()) {
      EXPECT_EQ(modes[i], race::raceloop::liverace);
    }
}

TEST_F(Menu, StartAgainRacesFromTickZero) {
  keyscript k;
  k.keys(500, {"Esc", "Down", "Enter"});  // start again
  k.at(700, "press Up").at(900, "release Up").at(1000, "key Esc");
  k.keys(1200, toleave);
  replay(k);
  recordmodes();
  race::raceloop::runrace();
  const frame driving = shownat(650);
  EXPECT_EQ(driving.racestate, rt::driving);
  EXPECT_EQ(driving.tick, 0) << "nothing recorded before the first input";
  EXPECT_NEAR(shownat(950).tick, 50, 3);
  EXPECT_EQ(modes.back(), race::raceloop::replayfile) << "left through the menu";
}

// The chooser lists BAD before DEFAULT. A damaged replay is refused with a
// box and the race stays as it was; a good one opens at its start, paused.
TEST_F(Menu, ALoadedReplayIsCheckedBeforeItReplacesTheRace) {
  bytes bad = demofile();
  bad.resize(bad.size() - 100);  // shorter than its tick count says
  std::ofstream(folder / "BAD.rpl", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), bad.size());
  bytes other = demofile();
  other[race::replayfile::headerbytes + offsetof(frontend::gamesetup::trackblock, background)] = 2;  // alpine
  std::ofstream(folder / "OTHER.rpl", std::ios::binary).write(reinterpret_cast<const char*>(other.data()), other.size());
  keyscript k;
  k.keys(500, {"Esc", "Down", "Down", "Enter"});  // load: BAD is first
  k.at(700, "key Enter");
  k.at(900, "key Enter");                         // the box that refuses it
  k.keys(1100, {"Esc", "Down", "Down", "Enter"});
  k.keys(1300, {"Down", "Down", "Enter"});        // OTHER: another scenery, the files again
  k.keys(1700, {"Right", "Right", "Right", "Space"});  // play it three seconds
  k.keys(2000, {"Left", "Space"});                     // pause
  k.keys(2200, toleave);
  replay(k);
  recordmodes();
  race::raceloop::runrace();
  const frame refused = shownat(1050);
  EXPECT_EQ(refused.tick, 1853) << "the demo as it was";
  EXPECT_EQ(shownat(1650).tick, 0) << "the loaded replay opens at its start";
  EXPECT_NEAR(shownat(2030).tick, 20 * 3, 8);
  EXPECT_EQ(pc::peek8(race::ground::trackblock() + offsetof(frontend::gamesetup::trackblock, background)), 2);
  EXPECT_EQ(rt::flags().racemode, race::raceloop::replayfile);
}

// The same keys replace an existing file, unless its new copy cannot be
// written (a folder stands where it would be): then the box says so and
// the old file stays.
TEST_F(Menu, ASaveReplacesAFileOrKeepsItWhenTheWriteFails) {
  for (const bool blocked : {false, true}) {
    const bytes old = demolog();
    std::ofstream(folder / "keep.rpl", std::ios::binary).write(reinterpret_cast<const char*>(old.data()), old.size());
    if (blocked) fs::create_directory(folder / "keep.$$$");
    keyscript k;
    int t = k.keys(500, {"Esc", "Down", "Down", "Down", "Enter"});
    t = k.name(t + 50, "keep");
    t = k.keys(t, {"Enter"});
    t = k.keys(t + 50, {"r"});      // replace it
    t = k.keys(t + 50, {"Enter"});  // the box that says it could not be saved; else the menu again
    k.keys(t + 50, {"Esc"});        // no other name; else out of the menu
    k.keys(t + 300, toleave);
    replay(k);
    race::raceloop::runrace();
    if (blocked) EXPECT_EQ(readbytes(folder / "keep.rpl"), old);
    else EXPECT_EQ(readbytes(folder / "keep.rpl"), demofile());
  }
}

TEST_F(Menu, TheReplayViewLeadsBackToTheResults) {
  keyscript k;
  k.keys(500, {"Esc", "Down", "Enter"});
  replay(k);
  rt::flags().racemode = race::raceloop::replayview;
  race::raceloop::runrace();
  EXPECT_EQ(rt::flags().racemode, race::raceloop::replayview);
  EXPECT_EQ(rt::flags().raceover, rt::leavenow);
}

TEST_F(Menu, TheViewOptionsChangeTheCamera) {
  keyscript k;
  k.keys(500, {"Esc", "Up", "Up", "Enter"});  // view options
  k.keys(700, {"Down", "Down", "Enter"});     // next camera
  k.keys(900, toleave);
  replay(k);
  race::raceloop::runrace();
  EXPECT_EQ(race::viewsettings::current().cameraview, race::viewsettings::chase);
}

}  // namespace
}  // namespace stagetest
