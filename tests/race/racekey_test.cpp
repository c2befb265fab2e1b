// The race's keys in the waiting and driving states, one case a row; the
// mouse steering's range; the demo, which cycles the cameras and ends on a
// key.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "race/collisions.h"
#include "race/raceframe.h"
#include "race/raceloop.h"
#include "race/viewsettings.h"
#include "tests/race/stagefixture.h"

namespace stagetest {
namespace {

namespace rt = race::racetimer;
namespace vs = race::viewsettings;
using race::simulation::state;

struct keycase {
  const char* name;
  uint8_t racestate;
  uint16_t key;
  int16_t used;
  uint8_t view, dashboard, panel, raceover, endreason, racestateafter;
};

// Before each case: camera view 1, dashboard on, panel on.
constexpr keycase keycases[] = {
    {"Esc while driving abandons", rt::driving, 27, 1, 1, 1, 1, rt::ended, race::collisions::abandon, rt::driving},
    {"Esc while waiting only ends", rt::waiting, 27, 1, 1, 1, 1, rt::ended, 0, rt::waiting},
    {"c next camera", rt::driving, 'c', 1, 2, 1, 1, 0, 0, rt::driving},
    {"C not while waiting", rt::waiting, 'C', 1, 1, 1, 1, 0, 0, rt::waiting},
    {"F1 cockpit", rt::driving, 0x3B00, 1, 0, 1, 1, 0, 0, rt::driving},
    {"F4 TV camera", rt::waiting, 0x3E00, 1, 3, 1, 1, 0, 0, rt::waiting},
    {"d dashboard", rt::driving, 'd', 1, 1, 0, 1, 0, 0, rt::driving},
    {"R panel", rt::driving, 'R', 1, 1, 1, 0, 0, 0, rt::driving},
    {"t without an opponent", rt::driving, 't', 1, 1, 1, 1, 0, 0, rt::driving},
    {"H taken", rt::driving, 'H', 1, 1, 1, 1, 0, 0, rt::driving},
    {"another key while driving", rt::driving, 'x', 0, 1, 1, 1, 0, 0, rt::driving},
    {"another key starts the waiting car", rt::waiting, 'x', 1, 1, 1, 1, 0, 0, rt::driving},
};

class Keys : public Stage, public ::testing::WithParamInterface<keycase> {};

TEST_P(Keys, ChangeTheRace) {
  const keycase& c = GetParam();
  boot(keyscript());
  race::simulation::resetrace(race::simulation::newrace);
  rt::flags().racestate = c.racestate;
  vs::current().cameraview = vs::chase;
  race::raceloop::current() = {1, 1};
  EXPECT_EQ(race::raceloop::racekey(c.key), c.used);
  EXPECT_EQ(vs::current().cameraview, c.view);
  EXPECT_EQ(race::raceloop::current().dashboard, c.dashboard);
  EXPECT_EQ(race::raceloop::current().panel, c.panel);
  EXPECT_EQ(rt::flags().raceover, c.raceover);
  EXPECT_EQ(state().endreason, c.endreason);
  EXPECT_EQ(rt::flags().racestate, c.racestateafter);
  EXPECT_EQ(vs::current().followopponent, 0);
}

INSTANTIATE_TEST_SUITE_P(Race, Keys, ::testing::ValuesIn(keycases), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

class RaceKeys : public Stage {};

// t follows the opponent only when there is one; M asks for mouse steering,
// which keeps the mouse off the screen's edges from the middle on.
TEST_F(RaceKeys, FollowTheOpponentAndSteerWithTheMouse) {
  keyscript k;
  boot(k, against(1));
  rt::flags().racestate = rt::driving;
  EXPECT_EQ(race::raceloop::racekey('t'), 1);
  EXPECT_EQ(vs::current().followopponent, 1);
  EXPECT_EQ(race::raceloop::racekey('M'), 1);
  EXPECT_EQ(engine::input::mousecontrol(), 1);
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  engine::input::readmouse(buttons, x, y);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 100);
  engine::input::setmouseposition(0, 0);
  engine::input::readmouse(buttons, x, y);
  EXPECT_EQ(x, 15);
  race::raceloop::setracemouse(0);
  engine::input::setmouseposition(0, 0);
  engine::input::readmouse(buttons, x, y);
  EXPECT_EQ(x, 0);
}

// Each demo shows the next camera; a key ends it, and it draws neither the
// dashboard nor the panel.
TEST_F(RaceKeys, TheDemoCyclesTheCamerasAndEndsOnAKey) {
  keyscript k;
  k.at(300, "key Space").at(600, "key Space");
  racestage::options o;
  o.demo = true;
  boot(k, o);
  recordframes();
  race::raceloop::runrace();
  EXPECT_EQ(vs::current().cameraview, vs::chase);
  const size_t first = frames.size();
  ASSERT_GT(first, 10u);
  EXPECT_LT(shownat(290).tick, 60) << "played from its start";
  race::raceloop::runrace();
  EXPECT_EQ(vs::current().cameraview, vs::orbit);
  EXPECT_GT(frames.size(), first);
  EXPECT_FALSE(race::raceframe::panelshown());
}

}  // namespace
}  // namespace stagetest
