// The race view on the sample game's demo replay: golden frames held by a
// checksum from every camera, frames copied by their changed rectangles that
// equal frames drawn whole, and a race that plays the same whether it is
// watched or not.
#include "race/raceview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/machine.h"
#include "platform/video.h"
#include "race/dirtyrects.h"
#include "tests/race/harness.h"
#include "tests/support/racedrawing.h"

namespace {

uint32_t fnv(const uint8_t* b, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  return h;
}

class RaceView : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machineoptions options;
    options.gamedir = std::getenv("VORTAG_GAMEDIR");
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
    ASSERT_EQ(racedrawing::preparereplay("default"), "");
    racedrawing::preparescreen();
    racedrawing::loaddrawing();
    racedrawing::fullscreenview();
    race::racetimer::flags().rollincounter = 500;
    page = driver::current->windowdef(320, 200, 15);
    race::dirtyrects::setoffscreenpage(page);
  }
  void TearDown() override { machine.reset(); }

  void runto(uint16_t t) {
    while (race::simulation::state().stats.tick < t) race::simulation::simulatetick();
  }
  // One frame into the off-screen page, shown on the screen; the screen's
  // checksum.
  uint32_t frame() {
    driver::current->setwindow(page);
    race::raceview::drawraceview(0, view);
    race::dirtyrects::showview(view);
    return fnv(pc::at(pc::farptr(0xA000, 0), 64000), 64000);
  }
  static void dump(const std::string& name) {
    if (const char* dir = std::getenv("VORTAG_GOLDEN_DIR")) pc::savescreenshot(std::filesystem::path(dir) / name);
  }

  std::unique_ptr<pc::scopedmachine> machine;
  pc::farptr page;
  const race::dirtyrects::screenrect view{0, 320, 0, 200};
};

// Looked at once as PNG (VORTAG_GOLDEN_DIR), then held by their checksums.
TEST_F(RaceView, GoldenFramesOfTheDemoFromEveryCamera) {
  struct golden {
    uint16_t tick;
    uint8_t view;
    uint32_t checksum;
  };
  const golden frames[] = {
      {40, 0, 2818885337u}, {40, 1, 3376413469u}, {40, 2, 1427373573u}, {40, 3, 657771320u},
      {420, 0, 1846207493u}, {420, 1, 2352272488u}, {420, 2, 20272505u}, {420, 3, 2852909447u},
      {900, 0, 4134894887u}, {900, 1, 2740028372u}, {900, 2, 3731735750u}, {900, 3, 4169475575u},
  };
  race::viewsettings::settings& s = race::viewsettings::current();
  s.fullredraw = 1;
  for (const golden& g : frames) {
    runto(g.tick);
    s.cameraview = g.view;
    const uint32_t sum = frame();
    dump("demo-" + std::to_string(g.tick) + "-view" + std::to_string(g.view) + ".png");
    EXPECT_EQ(sum, g.checksum) << "tick " << g.tick << " view " << int{g.view};
  }
}

// Copying only what changed since the frame before gives the same screen as
// drawing every frame whole.
TEST_F(RaceView, ChangedRectanglesGiveTheWholeFrame) {
  race::viewsettings::settings& s = race::viewsettings::current();
  for (uint8_t v = 0; v < 4; ++v) {
    s.cameraview = v;
    runto(static_cast<uint16_t>(300 + 60 * v));
    s.partialupdate = 1, s.fullredraw = 1;
    race::dirtyrects::resetdirtyrects();
    frame();
    s.fullredraw = 0;
    for (int i = 0; i < 6; ++i) {
      race::simulation::simulatetick();
      s.partialupdate = 1;
      const uint32_t partial = frame();
      s.partialupdate = 0;
      const uint32_t whole = frame();
      EXPECT_EQ(partial, whole) << "view " << int{v} << " frame " << i;
    }
  }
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
    race::viewsettings::current().cameraview = static_cast<uint8_t>(i % 4);
    if (i % 7 == 0) frame();
    race::simulation::simulatetick();
    ASSERT_EQ(raceharness::statehash(race::simulation::state()), unwatched[i]) << "tick " << i + 1;
  }
}

}  // namespace
