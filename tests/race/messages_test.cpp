// The race's texts and crash effects over the 3D view, with the sample
// game's texts, arrows and cracks: what shows when, at both tick rates, and
// the rectangles they report for the partial copies.
#include "race/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/performance.h"
#include "platform/machine.h"
#include "race/horizon.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/viewsettings.h"
#include "tests/support/machinestage.h"
#include "tests/support/mcgafixture.h"
#include "tests/support/racedrawing.h"
#include "tests/support/samplegame.h"

namespace {

namespace ms = race::messages;
using race::dirtyrects::screenrect;

class Messages : public testsupport::MachineStage {
 protected:
  Messages() : MachineStage("race") {}
  void SetUp() override {
    bootmachine("", testsupport::gamedir());
    ASSERT_EQ(racedrawing::preparereplay("default"), "");
    racedrawing::preparescreen();
    racedrawing::loaddrawing();
    race::viewsettings::current() = {};
    engine::performance::settings().partialupdate = 0;
    clear();
  }

  static void clear() {
    driver::current->setclip(0, 320, 0, 200);
    driver::current->clearwindow(0);
  }
  static std::vector<uint8_t> screen() { return mcgatest::capture().pixels; }
  static race::simstate& sim() { return race::simulation::state(); }
  // Every pixel drawn on the cleared screen lies inside r.
  static void expectinside(const screenrect& r) {
    const auto img = mcgatest::capture();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (img.at(x, y) != 0) {
          ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom) << x << "," << y;
        }
  }

};

// Simulated ticks, not time: a paused replay stays as it is.
TEST_F(Messages, TheReplayTextBlinksWithRaceTime) {
  struct at {
    uint16_t rate, tick;
    bool shown;
  };
  const at ticks[] = {{20, 0, true},  {20, 9, true},  {20, 10, false}, {20, 19, false}, {20, 20, true},
                      {20, 1013, false}, {10, 4, true}, {10, 5, false},  {10, 10, true},  {10, 1009, false}};
  race::racetimer::flags().racestate = race::racetimer::replaying;
  for (const at& a : ticks) {
    race::simulation::setratevalues(a.rate);
    sim().stats.tick = a.tick;
    clear();
    const screenrect r = ms::drawmessages();
    EXPECT_EQ(race::dirtyrects::valid(r), a.shown) << a.rate << " " << a.tick;
    if (!a.shown) continue;
    EXPECT_EQ(r.top, 15);
    EXPECT_LE(r.right, 313 + 1);  // right-aligned at 312, the shadow one pixel further
    expectinside(r);
  }
}

// Arrows, wrong way and the opponent's side are for the driver's own eyes.
TEST_F(Messages, HintsShowOnlyInTheDriversCockpit) {
  struct camera {
    uint8_t view;
    bool follow;
    uint8_t event;
    bool shown;
  };
  const camera cameras[] = {{0, false, 0, true}, {0, true, 0, false}, {1, false, 0, false},
                            {2, false, 0, false}, {3, false, 0, false}, {0, false, 1, false}};
  race::racetimer::flags().racestate = race::racetimer::driving;
  sim().clock = 1;
  for (const camera& c : cameras) {
    race::viewsettings::current().cameraview = c.view;
    race::viewsettings::current().followopponent = c.follow;
    sim().player.eventstate = c.event;
    for (uint8_t hint : {1, 2, 3}) {
      sim().directionhint = hint;
      sim().overtakingside = static_cast<uint8_t>(hint == 3 ? 0 : hint);
      clear();
      const screenrect r = ms::drawmessages();
      EXPECT_EQ(race::dirtyrects::valid(r), c.shown) << int{c.view} << " " << c.follow << " hint " << int{hint};
      if (!c.shown) continue;
      expectinside(r);
      // The arrows' fixed rectangles: the middle one, and the opponent's side.
      if (hint == 1) {
        EXPECT_TRUE(r.left <= 68 && r.right >= 172 && r.top <= 93 && r.bottom >= 128) << "left";
      }
      if (hint == 2) {
        EXPECT_TRUE(r.left <= 148 && r.right >= 252 && r.top <= 93 && r.bottom >= 128) << "right";
      }
      if (hint == 3) {
        EXPECT_EQ(r.top, 93) << "wrong way";
      }
    }
  }
}

TEST_F(Messages, CracksSpreadInTimeAtEitherRate) {
  const screenrect view{0, 320, 0, 150};
  auto cracks = [&](uint16_t rate, uint16_t ticks) {
    race::simulation::setratevalues(rate);
    clear();
    ms::drawcracks(ticks, view.top, static_cast<int16_t>(view.bottom - view.top));
    return screen();
  };
  size_t drawnbefore = 0;
  for (uint16_t k = 0; k <= 8; ++k) {
    const auto slow = cracks(10, k);
    // At 20 ticks a second a stage lasts two ticks.
    EXPECT_EQ(cracks(20, static_cast<uint16_t>(2 * k)), slow) << k;
    EXPECT_EQ(cracks(20, static_cast<uint16_t>(2 * k + 1)), slow) << k;
    size_t drawn = 0;
    for (uint8_t p : slow) drawn += p != 0;
    EXPECT_GE(drawn, drawnbefore) << k;
    if (k == 0) {
      EXPECT_GT(drawn, 0u);
    }
    drawnbefore = drawn;
  }
  // Seven stages: the last from tick 6 (at 10) on, however long it lasts.
  EXPECT_NE(cracks(10, 5), cracks(10, 6));
  EXPECT_EQ(cracks(10, 6), cracks(10, 60000));
  EXPECT_EQ(cracks(20, 12), cracks(10, 6));
}

TEST_F(Messages, CracksReportTheirRowsOnlyForPartialCopies) {
  race::simulation::setratevalues(20);
  for (uint8_t partial : {0, 1}) {
    engine::performance::settings().partialupdate = partial;
    for (uint16_t t : {0, 5, 100}) {
      clear();
      const screenrect r = ms::drawcracks(t, 20, 120);
      EXPECT_EQ(race::dirtyrects::valid(r), partial == 1) << t;
      if (partial) expectinside(r);
    }
  }
}

// Crack data comes from a file: counts past its items draw what is there.
TEST_F(Messages, CrackCountsPastTheirItemsStopAtTheItems) {
  // A resource of "cinf" (3 stages claimed, one there: 9 lines) and "crak"
  // (one line), followed by bytes that would be lines if read.
  const uint8_t cinf[] = {3, 0, 9, 0};
  const uint8_t crak[] = {10, 0, 100, 0, 60, 0, 100, 0};
  const uint8_t more[] = {0, 0, 0, 0, 63, 1, 199, 0};
  std::vector<uint8_t> r(6 + 8 * 3, 0);
  r[4] = 3;
  const char keys[] = "cinfcrakmore";
  std::memcpy(&r[6], keys, 12);
  const uint32_t offsets[3] = {0, sizeof cinf, sizeof cinf + sizeof crak};
  for (int i = 0; i < 3; ++i) std::memcpy(&r[18 + 4 * i], &offsets[i], 4);
  r.insert(r.end(), cinf, cinf + sizeof cinf);
  r.insert(r.end(), crak, crak + sizeof crak);
  r.insert(r.end(), more, more + sizeof more);
  const uint32_t total = static_cast<uint32_t>(r.size());
  std::memcpy(&r[0], &total, 4);
  const pc::farptr block = engine::memory::reservebytes("CRACKS", total);
  pc::write(block, r.data(), total);
  ms::setresources(block, {}, {}, {});
  race::simulation::setratevalues(20);
  for (uint16_t t : {0, 4, 1000}) {
    clear();
    ms::drawcracks(t, 0, 200);
    const auto img = mcgatest::capture();
    EXPECT_NE(img.at(30, 100), 0) << t;  // the one line
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (img.at(x, y)) {
          ASSERT_TRUE(y >= 99 && y <= 101 && x >= 10 && x <= 60) << x << "," << y << " at " << t;
        }
  }
}

TEST_F(Messages, TheCrashBandClosesTheViewInFourSeconds) {
  struct at {
    uint16_t rate, ticks;
    int16_t bandtop;
  };
  // The view from row 10 down to row 150.
  const at times[] = {{20, 0, 150}, {20, 20, 115}, {20, 40, 80}, {20, 80, 10}, {20, 400, 10},
                      {10, 10, 115}, {10, 20, 80},  {10, 40, 10}, {10, 1000, 10}};
  const uint16_t band = race::horizon::bandcolour();
  ASSERT_NE(band, 0);
  for (const at& a : times) {
    race::simulation::setratevalues(a.rate);
    clear();
    const screenrect r = ms::drawcrashband(a.ticks, 10, 140);
    EXPECT_EQ(r, (screenrect{0, 320, a.bandtop, 150})) << a.rate << " " << a.ticks;
    driver::current->setclip(0, 320, 0, 200);
    const auto img = mcgatest::capture();
    if (a.bandtop < 150) {
      EXPECT_EQ(img.at(0, a.bandtop), band);
      EXPECT_EQ(img.at(319, 149), band);
    }
    EXPECT_EQ(img.at(160, a.bandtop - 1), 0);
    EXPECT_EQ(img.at(160, 150), 0);
  }
}

}  // namespace
