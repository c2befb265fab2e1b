// Every dialog box of the game, opened headless over the sample screen,
// driven by a script and held by the checksum of its shot (each looked at
// once); afterwards the screen under it must be back as it was.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/performance.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

struct scene {
  const char* name;
  const char* script;  // a shot named after the scene at 0.5 s, then the answer
  int result;
  uint32_t shot;
  bool restores;  // else the box stays, and `shot` is the screen afterwards
};

class Scenes : public Stage {};

TEST_F(Scenes, EachBoxShowsAnswersAndPutsTheScreenBack) {
  const scene scenes[] = {
      {"wait", "", 0, 0, false},
      {"memory", "key Enter\n", 0, 0, true},
      {"diskerror", "key Enter\n", 1, 0, true},
      {"diskquestion", "key Right\nkey Enter\n", 0, 0, true},
      {"disk1", "key Enter\n", 1, 0, true},
      {"disk4", "key Esc\n", 0, 0, true},
      {"quit", "key n\n", 0, 0, true},
      {"pause", "key Space\n", 0, 0, true},
      {"keyboard", "", 0, 0, true},
      {"mouse", "", 0, 0, true},
      {"joystick", "key Enter\nwait 50\nkey Enter\n", 0, 0, true},
      {"music", "", 0, 0, true},
      {"sound", "", 0, 0, true},
      {"performance", "key Esc\n", 0, 0, true},
      {"chooser", "key Down\nkey Enter\n", 1, 0, true},
      {"savename", "key Enter\n", 1, 0, true},
      {"replace", "key r\n", 1, 0, true},
      {"savefailed", "key Enter\n", 1, 0, true},
  };
  for (const scene& s : scenes) {
    SCOPED_TRACE(s.name);
    boot(std::string("wait 50\nshot ") + s.name + "\nwait 10\n" + s.script);
    const uint32_t before = screensum();
    int result = -9;
    ASSERT_TRUE(dialogscene::open(s.name, result));
    EXPECT_EQ(result, s.result);
    if (s.restores) {
      EXPECT_EQ(shotsum(s.name), s.shot);
      EXPECT_EQ(screensum(), before) << "the screen under the box is back";
    } else {
      EXPECT_EQ(screensum(), s.shot);
    }
  }
}

}  // namespace
}  // namespace enginetest
