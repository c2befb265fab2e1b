// The track menu driven by scripted keys: the preview with the track's name
// and best time, another track chosen from the folder, the editor opened
// from it (and at once for a track the race refused), and the menu left
// alone starting the demo.
#include "frontend/trackmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/highscores.h"
#include "race/viewsettings.h"
#include "tests/frontend/screenstage.h"

namespace screentest {
namespace {

namespace hs = frontend::highscores;
using frontend::gamesetup::tileindex;

class TrackMenu : public ScreenStage {
 protected:
  void menu(const std::string& script, bool editor = false, const char* trackname = "DEFAULT") {
    boot("wait 10\n" + script, trackname);
    frontend::trackmenu::trackmenu(editor);
  }
};

TEST_F(TrackMenu, ShowsTheTrackWithItsBestTimeAndLeavesWithEsc) {
  hs::record best{};
  std::strcpy(best.name, "ANNA");
  std::strcpy(best.car, "Courier Nine");
  std::strcpy(best.opponent, "Ki/Bull");
  best.time = 1234;
  std::vector<uint8_t> table(hs::tablebytes);
  std::memcpy(table.data(), &best, sizeof best);
  for (int k = 1; k < hs::rows; ++k) {
    hs::record empty{};
    std::memset(empty.name, '.', 16);
    std::memset(empty.car, '.', 23);
    std::strcpy(empty.opponent, "../....");
    empty.time = hs::emptytime;
    std::memcpy(table.data() + k * sizeof empty, &empty, sizeof empty);
  }
  std::ofstream(work / "game" / "DEFAULT.hig", std::ios::binary)
      .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
  menu("wait 100\nshot trackmenu\nkey Right\nwait 40\nshot trackmenu-edit\nkey Esc\n");
  EXPECT_EQ(shotsum("trackmenu"), 3088504581u);
  EXPECT_EQ(shotsum("trackmenu-edit"), 2035272921u);
}

TEST_F(TrackMenu, AnotherTrackIsReadFromTheFolder) {
  menu("wait 100\nkey Enter\nwait 30\nkey h\nwait 10\nkey Enter\nwait 200\nshot trackmenu-highland\nkey Esc\n");
  EXPECT_STREQ(frontend::gamesetup::currentsetup().trackname, "HIGHLAND");
  const auto highland = file("HIGHLAND.trk");
  const auto t = track();
  EXPECT_EQ(std::memcmp(highland.data(), &t, sizeof t), 0);
  EXPECT_EQ(shotsum("trackmenu-highland"), 4112884197u);
}

TEST_F(TrackMenu, TheEditorOpensFromTheMenuAndAtOnceForARefusedTrack) {
  // Edit, leave the editor unchanged, and the menu shows again.
  menu("wait 100\nkey Right\nwait 10\nkey Enter\nwait 100\nshot trackmenu-editor\n"
       "key Space\nwait 5\n" + keys("Down", 9) + "key Right\nwait 5\nkey Enter\nwait 200\nkey Esc\n");
  EXPECT_EQ(shotsum("trackmenu-editor"), 3408316040u);

  // A track without its start: the editor first, saying why.
  boot("");
  pc::poke8(trackblock() + tileindex(race::trackpath::summary().startrow, race::trackpath::summary().startcolumn), 0);
  const auto broken = track();
  finish();
  std::ofstream(work / "game" / "BROKEN.trk", std::ios::binary).write(reinterpret_cast<const char*>(&broken), sizeof broken);
  menu("wait 100\nshot trackmenu-refused\nkey Enter\nwait 20\nkey Space\nwait 5\n" + keys("Down", 9) +
           "key Right\nwait 5\nkey Enter\nwait 200\nkey Esc\n",
       true, "BROKEN");
  EXPECT_EQ(shotsum("trackmenu-refused"), 898292942u);
}

TEST_F(TrackMenu, LeftAloneItStartsTheDemo) {
  menu("");
  EXPECT_EQ(race::viewsettings::current().demo, 1);
}

}  // namespace
}  // namespace screentest
