// The race view on the sample game's demo replay: golden frames held by a
// checksum from every camera and of a crash staged in it, frames copied by
// their changed rectangles that equal frames drawn whole, the pointer over
// the copies, and a race that plays the same whether it is watched or not.
#include "engine/performance.h"
#include "race/raceview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/menuinput.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "race/collisions.h"
#include "race/dirtyrects.h"
#include "tests/race/harness.h"
#include "tests/support/checksum.h"
#include "tests/support/machinestage.h"
#include "tests/support/mcgafixture.h"
#include "tests/support/racedrawing.h"
#include "tests/support/samplegame.h"

namespace {

using testsupport::fnv;

class RaceView : public testsupport::MachineStage {
 protected:
  RaceView() : MachineStage("race") {}
  void SetUp() override {
    bootmachine("", testsupport::gamedir());
    ASSERT_EQ(racedrawing::preparereplay("default"), "");
    racedrawing::preparescreen();
    racedrawing::loaddrawing();
    race::racetimer::flags().rollincounter = 500;
    frames = std::make_unique<racedrawing::raceframes>();
  }
  void TearDown() override {
    frames.reset();
    finish();
  }

  void runto(uint16_t t) {
    while (race::simulation::state().stats.tick < t) race::simulation::simulatetick();
  }
  // One frame as the race loop draws it (in the cockpit with the
  // dashboard); the screen's checksum.
  uint32_t frame() {
    frames->frame();
    return fnv(pc::at(pc::farptr(0xA000, 0), 64000), 64000);
  }
  // A frame looked at once as PNG (VORTAG_GOLDEN_DIR), then held by its
  // checksum.
  struct golden {
    uint16_t tick;
    uint8_t view;
    uint32_t checksum;
  };
  void expectgolden(const char* what, const golden& g) {
    runto(g.tick);
    frames->layout(g.view);
    const uint32_t sum = frame();
    const std::string name = std::string(what) + "-" + std::to_string(g.tick) + "-view" + std::to_string(g.view) + ".png";
    testsupport::keepscreen(name);
    EXPECT_EQ(sum, g.checksum) << name;
  }

  std::unique_ptr<racedrawing::raceframes> frames;
};

TEST_F(RaceView, GoldenFramesOfTheDemoFromEveryCamera) {
  const golden shots[] = {
      {40, 0, 3956824809u}, {40, 1, 755768939u}, {40, 2, 3405587512u}, {40, 3, 1477415640u},
      {420, 0, 3447651766u}, {420, 1, 2625519803u}, {420, 2, 3562057973u}, {420, 3, 757350452u},
      {900, 0, 688934039u}, {900, 1, 2543437178u}, {900, 2, 945651536u}, {900, 3, 509311680u},
  };
  for (const golden& g : shots) expectgolden("demo", g);
}

// A crash staged in the replay: the explosion and the flying pieces from
// outside, the cracks from the cockpit; then a car sinking, whose band
// closes over the cockpit's view.
TEST_F(RaceView, GoldenFramesOfACrash) {
  const golden shots[] = {{404, 1, 3416899587u}, {412, 1, 3052736574u}, {412, 2, 4232228856u}, {412, 0, 683897927u}};
  runto(400);
  race::collisions::carevent(race::collisions::crash, 0);
  for (const golden& g : shots) expectgolden("crash", g);
  race::simulation::seekreplay(0);
  runto(400);
  race::collisions::carevent(race::collisions::sink, 0);
  expectgolden("sink", {440, 0, 3756554987u});
}

// Copying only what changed since the frame before gives the same screen as
// drawing every frame whole.
TEST_F(RaceView, ChangedRectanglesGiveTheWholeFrame) {
  for (uint8_t v = 0; v < 4; ++v) {
    runto(static_cast<uint16_t>(300 + 60 * v));
    engine::performance::settings().partialupdate = 1;
    frames->layout(v);
    race::dirtyrects::resetdirtyrects();
    frame();
    for (int i = 0; i < 6; ++i) {
      race::simulation::simulatetick();
      engine::performance::settings().partialupdate = 1;
      const uint32_t partial = frame();
      engine::performance::settings().partialupdate = 0;
      const uint32_t whole = frame();
      EXPECT_EQ(partial, whole) << "view " << int{v} << " frame " << i;
    }
  }
}

// The mouse pointer over the view is taken off before each copy and put
// back after it, so what it leaves behind when it goes is the new frame.
TEST_F(RaceView, ThePointerLeavesTheNewFrameBehind) {
  engine::menuinput::loadmousecursors();
  engine::menuinput::showcursor();
  for (int x : {150, 151}) {
    pc::setmouseposition(2 * x, 60);  // the mouse driver counts x twice
    engine::menuinput::checkinput(1);
  }
  ASSERT_TRUE(engine::menuinput::mouseactive());
  engine::performance::settings().partialupdate = 1;
  frames->layout(1);
  runto(300);
  frame();
  for (int i = 0; i < 3; ++i) {
    race::simulation::simulatetick();
    frame();
  }
  engine::menuinput::hidecursor();
  const auto shown = mcgatest::capture();
  driver::current->setwindow(frames->page);
  EXPECT_EQ(mcgatest::capture().pixels, shown.pixels);
}

// Drawing queries the ground too; the race must not see it.
TEST_F(RaceView, AWatchedRaceRunsAsAnUnwatchedOne) {
  std::vector<uint32_t> unwatched;
  while (race::simulation::state().stats.tick < race::racetimer::recordedlength()) {
    race::simulation::simulatetick();
    unwatched.push_back(raceharness::statehash(race::simulation::state()));
  }
  race::simulation::seekreplay(0);
  for (size_t i = 0; i < unwatched.size(); ++i) {
    if (i % 7 == 0) {
      frames->layout(static_cast<uint8_t>(i / 7 % 4));
      frame();
    }
    race::simulation::simulatetick();
    ASSERT_EQ(raceharness::statehash(race::simulation::state()), unwatched[i]) << "tick " << i + 1;
  }
}

}  // namespace
