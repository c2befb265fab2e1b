// Every dialog box of the game, opened headless over the sample screen,
// driven by a script and held by the checksum of its shot (each looked at
// once); afterwards the screen under it must be back as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input.h"
#include "engine/performance.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

struct scene {
  const char* name;
  const char* script;  // a shot named after the scene at 0.2 s, then the answer
  int result;
  uint32_t shot;
  bool restores;  // else the box stays, and `shot` is the screen afterwards
};

void PrintTo(const scene& s, std::ostream* out) { *out << s.name; }

class Scenes : public Stage, public ::testing::WithParamInterface<scene> {};

TEST_P(Scenes, ShowsAnswersAndPutsTheScreenBack) {
  const scene& s = GetParam();
  // The game's files, and tracks of our own for the chooser to list.
  const fs::path folder = ownfolder();
  for (const char* track : {"COAST.trk", "DEFAULT.trk", "DUNES.trk", "HARBOUR.trk", "RIDGE.trk", "SPIRAL.trk"})
    std::ofstream(folder / track) << "x";
  boot(std::string("wait 20\nshot ") + s.name + "\nwait 10\n" + s.script, folder);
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

const scene scenes[] = {
    {"wait", "", 0, 445291512u, false},
    {"memory", "key Enter\n", 0, 3153362930u, true},
    {"diskerror", "key Enter\n", 1, 573316015u, true},
    {"diskquestion", "key Right\nkey Enter\n", 0, 472478942u, true},
    {"disk1", "key Enter\n", 1, 1873888138u, true},
    {"disk4", "key Esc\n", 0, 2171777978u, true},
    {"quit", "key n\n", 0, 1119596047u, true},
    {"pause", "key Space\n", 0, 1748995256u, true},
    {"keyboard", "", 0, 2689246484u, true},
    {"mouse", "", 0, 3930399909u, true},
    {"joystick", "key Enter\nwait 50\nkey Enter\n", 0, 2794604410u, true},
    {"music", "", 0, 1825431334u, true},
    {"sound", "", 0, 1594597389u, true},
    {"performance", "key Esc\n", 0, 1279161222u, true},
    {"chooser", "key Down\nkey Enter\n", 1, 1041316472u, true},
    {"savename", "key Enter\n", 1, 2472574675u, true},
    {"replace", "key r\n", 1, 216646958u, true},
    {"savefailed", "key Enter\n", 1, 259382490u, true},
};
INSTANTIATE_TEST_SUITE_P(Boxes, Scenes, ::testing::ValuesIn(scenes),
                         [](const ::testing::TestParamInfo<scene>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace enginetest
