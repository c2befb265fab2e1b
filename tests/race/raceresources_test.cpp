// The race's files: loaded and freed in an order that lets the memory
// manager keep them, so a second race reads nothing from the disk; only what
// the race needs (no opponent's files without one, no dashboard or panel in
// the demo); too little memory frees everything again with the memory box.
#include <gtest/gtest.h>

#include "engine/memory.h"
#include "race/dashboard.h"
#include "race/enginesounds.h"
#include "race/raceloop.h"
#include "race/raceresources.h"
#include "race/viewsettings.h"
#include "tests/race/stagefixture.h"

namespace stagetest {
namespace {

namespace rr = race::raceresources;

class Resources : public Stage {
 protected:
  // What a race takes of the memory, from a load and free.
  static uint32_t needed() {
    const uint32_t before = engine::memory::largestfreebytes();
    EXPECT_EQ(rr::loadrace(), 0);
    const uint32_t taken = before - engine::memory::largestfreebytes();
    rr::freerace();
    return taken;
  }
  // A block that leaves `left` bytes free.
  static pc::farptr leave(uint32_t left) {
    return engine::memory::reservebytes("spare", engine::memory::largestfreebytes() - left - 16);
  }
  // Cached blocks count as free: the arena as the race found it.
  static int16_t inuse() { return engine::memory::arena().inusetop; }
};

TEST_F(Resources, ASecondRaceTakesEveryFileFromTheCache) {
  boot(keyscript(), against(2));
  ASSERT_EQ(rr::loadrace(), 0);
  rr::freerace();
  // Everything but the disks' markers gone: a file looked for on the disk
  // would open the disk-error box, which no key answers.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string stem = entry.path().stem().string();
    if (stem != "zrtitl" && stem != "tedit" && stem != "opp1") fs::remove(entry.path());
  }
  EXPECT_EQ(rr::loadrace(), 0);
  rr::freerace();
}

TEST_F(Resources, OnlyWhatTheRaceNeeds) {
  struct testcase {
    uint8_t opponent, demo;
    bool secondengine, panels;
  };
  for (const testcase t : {testcase{0, 0, false, true}, testcase{3, 0, true, true}, testcase{0, 1, false, false}}) {
    boot(keyscript(), against(t.opponent));
    race::viewsettings::current().demo = t.demo;
    ASSERT_EQ(rr::loadrace(), 0);
    EXPECT_EQ(race::enginesounds::carhandle(1) >= 0, t.secondengine) << int{t.opponent};
    EXPECT_EQ(!race::dashboard::currentlayout().overlay.isnull(), t.panels) << "demo " << int{t.demo};
    rr::freerace();
    EXPECT_FALSE(rr::loaded());
  }
}

// Memory for all but the off-screen page (64000 bytes and its header), and
// for all but the track's shapes: the load reports it, and after the free
// the arena holds exactly what it held before.
TEST_F(Resources, TooLittleMemoryFreesWhatWasLoaded) {
  boot(keyscript());
  const uint32_t race = needed();
  for (const uint32_t missing : {1000u, 64000u + 1000u}) {
    const pc::farptr spare = leave(race - missing);
    const int16_t top = inuse();
    const uint32_t free = engine::memory::largestfreebytes();
    EXPECT_EQ(rr::loadrace(), 1) << missing;
    rr::freerace();
    EXPECT_EQ(inuse(), top);
    EXPECT_EQ(engine::memory::largestfreebytes(), free);
    engine::memory::freememory(spare);
  }
}

// runrace shows the memory box (a key closes it) and returns without racing.
TEST_F(Resources, ARaceThatDoesNotFitShowsTheBoxAndHoldsNothing) {
  keyscript k;
  k.at(300, "key Enter");
  boot(k);
  const pc::farptr spare = leave(needed() - 1000);
  const int16_t top = inuse();
  const uint32_t free = engine::memory::largestfreebytes();
  frames.clear();
  recordframes();
  race::raceloop::runrace();
  EXPECT_TRUE(frames.empty()) << "no race drawn";
  EXPECT_FALSE(rr::loaded());
  EXPECT_EQ(inuse(), top);
  EXPECT_EQ(engine::memory::largestfreebytes(), free);
  engine::memory::freememory(spare);
}

}  // namespace
}  // namespace stagetest
