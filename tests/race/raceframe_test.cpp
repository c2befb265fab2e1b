// The race's screen layout for each state and switch: where the 3D view
// runs, whether the dashboard is drawn and how far down, and whether the
// replay panel takes the bottom of the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "race/dashboard.h"
#include "race/raceframe.h"
#include "race/raceloop.h"
#include "race/raceresources.h"
#include "race/viewsettings.h"
#include "tests/race/stagefixture.h"

namespace stagetest {
namespace {

namespace rt = race::racetimer;
namespace rf = race::raceframe;

constexpr int16_t underdashboard = -1;  // the view between the roof and the dash pictures

struct layoutcase {
  const char* name;
  uint8_t racestate, dashboard, panel, paused, follow, demo;
  int16_t top, bottom;  // of the view; underdashboard in both for the dashboard's own
  int16_t dashboardbottom;  // 0: no dashboard
  bool panelshown;
};

constexpr layoutcase layoutcases[] = {
    {"driving under the dashboard", rt::driving, 1, 1, 0, 0, 0, underdashboard, underdashboard, 200, false},
    {"driving without it", rt::driving, 0, 1, 0, 0, 0, 0, 200, 0, false},
    {"following the opponent hides it", rt::driving, 1, 1, 0, 1, 0, 0, 200, 0, false},
    {"a replay with panel and dashboard", rt::replaying, 1, 1, 0, 0, 0, underdashboard, underdashboard, 151, true},
    {"a replay with the panel", rt::replaying, 0, 1, 0, 0, 0, 0, 151, 0, true},
    {"a paused replay shows the switched-off panel", rt::replaying, 0, 0, 1, 0, 0, 0, 151, 0, true},
    {"a playing replay without the panel", rt::replaying, 0, 0, 0, 0, 0, 0, 200, 0, false},
    {"the demo shows the whole view", rt::replaying, 1, 1, 1, 0, 1, 0, 200, 0, false},
};

class Layout : public Stage, public ::testing::WithParamInterface<layoutcase> {};

TEST_P(Layout, OfTheStateAndSwitches) {
  const layoutcase& c = GetParam();
  boot(keyscript(), against(1));
  race::viewsettings::current().demo = 0;  // the dashboard's pictures are loaded
  ASSERT_EQ(race::raceresources::loadrace(), 0);
  rt::raceflags& f = rt::flags();
  f.racestate = c.racestate;
  f.replaypaused = c.paused;
  race::raceloop::current() = {c.dashboard, c.panel};
  race::viewsettings::current().followopponent = c.follow;
  race::viewsettings::current().demo = c.demo;
  rf::startframes();
  rf::drawframe();
  const rf::layout l = rf::lastlayout();
  const race::dashboard::layout& d = race::dashboard::currentlayout();
  EXPECT_EQ(l.view.top, c.top == underdashboard ? d.viewtop : c.top);
  EXPECT_EQ(l.view.bottom, c.bottom == underdashboard ? d.viewbottom : c.bottom);
  EXPECT_EQ(l.dashboard, c.dashboardbottom != 0);
  if (c.dashboardbottom) {
    EXPECT_EQ(l.dashboardbottom, c.dashboardbottom);
    EXPECT_LT(d.viewbottom, 200) << "the dash's top ends the view";
  }
  EXPECT_EQ(l.panel, c.panelshown);
  race::viewsettings::current().demo = 0;
  race::raceresources::freerace();
}

INSTANTIATE_TEST_SUITE_P(Race, Layout, ::testing::ValuesIn(layoutcases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

}  // namespace
}  // namespace stagetest
