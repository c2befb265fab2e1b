// The replay panel on the demo replay: rewinding with a held button stops
// at the start, a short press goes one tick forward, a long one to the end
// and no further, back to the start, play and fast play, pause; the zoom
// and pan keys; every frame the same as the replay's own simulation.
#include <gtest/gtest.h>

#include <map>

#include "race/camera.h"
#include "race/raceloop.h"
#include "race/replaypanel.h"
#include "tests/race/stagefixture.h"

namespace stagetest {
namespace {

using race::simulation::state;

class Panel : public Stage {
 protected:
  void SetUp() override {
    byticks = replayedhashes("default");
    recorded = byticks.rbegin()->first;
  }
  // The demo replay opened from the stage, paused at its end, with the keys.
  void replay(keyscript& k, int leaveat) {
    k.keys(leaveat, {"Esc", "Up", "Enter"});
    racestage::options o;
    o.replay = "default";
    boot(k, o);
    recordframes();
    race::raceloop::runrace();
    hook() = {};
  }
  // Tick 0 is left out: a reset leaves the random generator's copy in the
  // state as it was, until the tick's snapshot takes it.
  void expectshown(int time, uint16_t tick) {
    const frame f = shownat(time);
    EXPECT_EQ(f.tick, tick) << "at " << time;
    if (f.tick) {
      EXPECT_EQ(f.hash, byticks[f.tick]) << "at " << time << ", tick " << f.tick;
    }
  }
  std::map<uint16_t, uint32_t> byticks;
  uint16_t recorded = 0;
};

// The selection starts on the menu button (6): Down takes it to rewind (1),
// Right to forward (0), Up to fast play (2), Left on to play (3), pause (4)
// and back to the start (5).
TEST_F(Panel, RewindForwardAndBackToTheStart) {
  keyscript k;
  // Held, the target moves 5 ticks a timer tick once it is up to speed:
  // eight seconds reach either end of the demo's 1853 ticks.
  k.at(500, "key Down").at(600, "press Space").at(1400, "release Space");  // rewind
  k.at(1600, "key Right").at(1700, "key Space");                           // forward, a short press
  k.at(1900, "press Space").at(2700, "release Space");                     // forward, held
  k.keys(2900, {"Up", "Left", "Left", "Left", "Space"});                   // back to the start
  replay(k, 3700);
  EXPECT_EQ(shownat(450).tick, recorded) << "the replay opens on its last frame";
  expectshown(1550, 0);
  expectshown(1850, 1);
  expectshown(2850, recorded);
  expectshown(3650, 0);
}

TEST_F(Panel, PlayFastPlayAndPause) {
  keyscript k;
  k.at(500, "key Down").at(600, "press Space").at(1400, "release Space");  // rewind to the start
  const int play = k.keys(1500, {"Right", "Up", "Left", "Space"});  // play from tick 0
  const int fast = k.keys(2500, {"Right", "Space"});                // fast play
  const int pause = k.keys(3000, {"Left", "Left", "Space"});
  k.at(3500, "key c").at(3600, "key c");  // new frames of the paused tick
  replay(k, 3700);
  EXPECT_EQ(shownat(1550).tick, 0);
  const int played = shownat(2480).tick - shownat(play).tick, fastplayed = shownat(2980).tick - shownat(fast).tick;
  EXPECT_NEAR(played, 20 * (2480 - play) / 100, 3) << "twenty ticks a second";
  EXPECT_NEAR(fastplayed, 40 * (2980 - fast) / 100, 5) << "forty ticks a second";
  EXPECT_NEAR(shownat(3550).tick, shownat(pause).tick, 2) << "paused at once";
  EXPECT_EQ(shownat(3650).tick, shownat(3550).tick) << "and it stays";
  // The frame after leaving shows the race abandoned, which no replay holds.
  for (const frame& f : frames)
    if (f.tick && !f.raceover) {
      ASSERT_EQ(f.hash, byticks[f.tick]) << "tick " << f.tick;
    }
}

// + and - zoom the orbit in every view but the TV camera's, whose height
// they change; Ctrl with the arrows turns the orbit; nothing passes a limit.
TEST_F(Panel, ZoomAndPanChangeTheCameras) {
  keyscript k;
  k.keys(500, {"KPMinus", "KPMinus", "c", "c", "KPPlus", "KPPlus", "KPPlus", "KPPlus", "KPPlus", "KPPlus"});
  k.at(800, "press Ctrl");
  k.keys(820, {"Left", "Left", "Up"});
  k.at(900, "release Ctrl");
  k.keys(1000, {"c", "KPMinus", "KPPlus", "KPPlus"});  // the TV camera: 0 stays 0, then 60
  replay(k, 1200);
  const race::camera::orbitsettings& o = race::camera::orbit();
  EXPECT_EQ(o.distance, 120) << "210 + 60, then down to the limit";
  EXPECT_EQ(o.yaw, 464 - 32);
  EXPECT_EQ(o.pitch, 80 + 16);
  EXPECT_EQ(o.tvheight, 60);
}

}  // namespace
}  // namespace stagetest
