// The main menu and the options menu, each shown on its own after the
// game's start-up and driven by a script.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input.h"
#include "engine/performance.h"
#include "frontend/gamesetup.h"
#include "frontend/mainmenu.h"
#include "race/viewsettings.h"
#include "tests/frontend/gamestage.h"

namespace frontendtest {
namespace {

namespace mm = frontend::mainmenu;

class Menus : public GameStage {};

// Mouse coordinates in the script are the driver's: x counts twice.
std::string over(int x, int y) { return "mouse " + std::to_string(2 * x) + " " + std::to_string(y) + "\nwait 5\n"; }

TEST_F(Menus, TheMainMenuLeadsWhereTheKeysAndTheMouseSay) {
  const struct {
    const char* what;
    std::string script;
    int16_t result;
  } cases[] = {
      {"enter", "wait 100\nkey Enter\n", mm::drive},
      {"space", "wait 100\nkey Space\n", mm::drive},
      {"esc", "wait 100\nkey Esc\n", mm::back},
      {"right from drive", "wait 100\nkey Right\nwait 5\nkey Enter\n", mm::track},
      {"left from drive", "wait 100\nkey Left\nwait 5\nkey Enter\n", mm::car},
      // From the opponent Left goes to the options and Right to the car.
      {"left from opponent", "wait 100\nkey Left\nwait 5\nkey Left\nwait 5\nkey Left\nwait 5\nkey Enter\n", mm::options},
      {"right from opponent",
       "wait 100\nkey Right\nwait 5\nkey Right\nwait 5\nkey Right\nwait 5\nkey Right\nwait 5\nkey Enter\n", mm::car},
      // Moving the mouse over a place selects it, a click confirms.
      {"mouse over the car", "wait 100\n" + over(85, 100) + "key Enter\n", mm::car},
      {"click on the rival", "wait 100\n" + over(30, 140) + "click left\n", mm::opponent},
      {"click on the options", "wait 100\n" + over(280, 140) + "click left\n", mm::options},
      {"mouse passing over", "wait 100\n" + over(280, 140) + over(150, 150) + over(220, 100) + "click left\n", mm::track},
  };
  for (const auto& c : cases) {
    boot(c.script);
    start();
    EXPECT_EQ(mm::mainmenu(), c.result) << c.what;
    EXPECT_EQ(race::viewsettings::current().demo, 0) << c.what;
  }
}

TEST_F(Menus, LeftAloneTheMainMenuPlaysTheDemo) {
  boot("wait 7000\n");
  start();
  EXPECT_EQ(mm::mainmenu(), mm::drive);
  EXPECT_EQ(race::viewsettings::current().demo, 1);
  // Come back from a track menu left alone, it drives the demo at once: a
  // key waiting in the script is not read.
  boot("wait 100\nkey Esc\n");
  start();
  race::viewsettings::current().demo = 1;
  EXPECT_EQ(mm::mainmenu(), mm::drive);
}

TEST_F(Menus, OptionsSetTheSteeringAndThePerformance) {
  // Steering with the mouse, then detail 3 and done.
  boot("wait 100\nkey Enter\nwait 50\nkey Down\nwait 5\nkey Down\nwait 5\nkey Enter\nwait 100\n"
       "key Down\nwait 5\nkey Down\nwait 5\nkey Down\nwait 5\nkey Down\nwait 5\nkey Enter\nwait 50\n"
       "key Right\nwait 5\nkey Right\nwait 5\nkey Right\nwait 5\nkey Enter\nwait 50\nkey Esc\nwait 50\nkey Esc\n");
  start();
  EXPECT_FALSE(mm::optionsmenu());
  EXPECT_EQ(engine::input::mousecontrol(), 1);
  EXPECT_EQ(engine::performance::settings().detail, 3);
}

TEST_F(Menus, AReplayChosenInTheOptionsIsLoaded) {
  // "Watch a saved replay", the chooser, Esc there, then again and Enter.
  const std::string down3 = "key Down\nwait 5\nkey Down\nwait 5\nkey Down\nwait 5\n";
  boot("wait 100\n" + down3 + "key Enter\nwait 100\nshot chooser\nkey Esc\nwait 50\nshot cancelled\nkey Enter\nwait 100\n"
       "key Enter\nwait 50\n");
  start();
  EXPECT_TRUE(mm::optionsmenu());
  EXPECT_STREQ(frontend::gamesetup::currentsetup().trackname, "DEFAULT");
  EXPECT_GT(frontend::gamesetup::currentsetup().tickcount, 0);
  EXPECT_EQ(shotsum("chooser"), 1187492646u);
  EXPECT_EQ(shotsum("cancelled"), 3332539219u);
}

}  // namespace
}  // namespace frontendtest
