// The game played headless from start to end by a script: every screen is
// shot on the way and held by its checksum (each looked at once), and the
// game must end through the quit question with exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "frontend/gamesetup.h"
#include "frontend/highscores.h"
#include "tests/frontend/gamestage.h"
#include "tests/support/keyscript.h"

namespace frontendtest {
namespace {

struct screenshot {
  const char* name;
  uint32_t sum;
};

class Walk : public GameStage {};

TEST_F(Walk, TitleIntroCreditsMenusOptionsAndQuit) {
  boot(R"(wait 200
shot title-production
wait 450
shot title-picture
wait 350
shot intro-riding
wait 800
shot intro-standing
wait 900
shot intro-climbing
wait 550
shot credits-names
wait 250
shot credits-emblem
wait 1200
shot mainmenu
key Right
wait 50
shot mainmenu-track
mouse 560 140
wait 50
shot mainmenu-options
click left
wait 100
shot options
key Down
wait 20
key Enter
wait 20
shot options-music
wait 100
key Esc
wait 200
shot mainmenu-again
key Esc
wait 300
key Esc
wait 200
shot quit
key y
)");
  EXPECT_EQ(play(), 0);
  const screenshot shots[] = {
      {"title-production", 3495892701u}, {"title-picture", 1101371085u}, {"intro-riding", 2247215090u}, {"intro-standing", 412868078u},
      {"intro-climbing", 1178543424u},   {"credits-names", 3365603184u}, {"credits-emblem", 301932901u}, {"mainmenu", 4057354375u},
      {"mainmenu-track", 3473383053u},   {"mainmenu-options", 2254669216u}, {"options", 1686730121u},   {"options-music", 2009732728u},
      {"mainmenu-again", 4057354375u},   {"quit", 2075471979u},
  };
  for (const screenshot& s : shots) EXPECT_EQ(shotsum(s.name), s.sum) << s.name;
}

// From the menu a lap of DEFAULT (the demo's inputs as held keys) to the
// finish, the results with a new best time typed in and saved; the replay
// of the race and back to the results, driving again and leaving that race
// through the race menu; the main menu again, and out through the title.
TEST_F(Walk, ARaceFromTheMenuToANewBestTime) {
  const fs::path folder = ownfolder();
  const std::vector<uint8_t> lap = testsupport::demolog();
  testsupport::keyscript k;
  k.at(300, "key Space").at(900, "key Enter").at(2000, "shot race-waiting").hold(lap, 2400);
  const int finish = 2400 + 5 * static_cast<int>(lap.size());
  k.at(finish + 400, "shot results-entry");
  const int typed = k.name(finish + 500, "walk");
  k.at(typed, "key Enter").at(typed + 300, "shot results-table").at(typed + 400, "key Enter");
  k.at(typed + 1400, "shot replay").at(typed + 1500, "key Esc").at(typed + 1800, "shot replay-racemenu");
  k.keys(typed + 1900, {"Down", "Enter"});
  k.at(typed + 2500, "shot results-again");
  const int again = k.keys(typed + 2600, {"Right", "Enter"});
  k.at(again + 1200, "shot drive-again").at(again + 1300, "key Esc").at(again + 1600, "key Esc");
  const int menu = k.keys(again + 1900, {"Up", "Enter"});
  k.at(menu + 600, "shot mainmenu-after-race").at(menu + 700, "key Esc").at(menu + 1000, "key Esc");
  k.at(menu + 1300, "key y");
  boot(k.text(), folder);
  EXPECT_EQ(play(), 0);

  frontend::highscores::record best{};
  std::ifstream(folder / "default.hig", std::ios::binary).read(reinterpret_cast<char*>(&best), sizeof best);
  EXPECT_STREQ(best.name, "walk");
  EXPECT_EQ(best.time, 1827);  // 1:31.35 at 20 ticks a second
  const screenshot shots[] = {
      {"race-waiting", 3778710007u}, {"results-entry", 2653689250u}, {"results-table", 1057369154u},
      {"replay", 2371994329u}, {"replay-racemenu", 817992581u}, {"results-again", 3794382294u},
      {"drive-again", 3778710007u},  // as the first time
      {"mainmenu-after-race", 952849685u},
  };
  for (const screenshot& s : shots) EXPECT_EQ(shotsum(s.name), s.sum) << s.name;
}

// The car selection left as it is, the opponent selection stepped to Vi
// with the Bull (automatic) chosen for her beside her portrait: the demo's
// race, which the demo's inputs drive again; Vi wins, the player's time
// still earns a place, typed in after the rival's remarks.
TEST_F(Walk, TheSelectionsAndARaceAgainstARival) {
  const fs::path folder = ownfolder();
  testsupport::keyscript k;
  k.at(300, "key Space");
  k.keys(900, {"Left", "Enter"});
  k.at(1500, "shot car-selection").at(1600, "key Enter");
  k.keys(2100, {"Left", "Left", "Enter"});
  k.at(2700, "shot opponent-selection").at(2800, "key Left").at(2900, "key Left").at(3000, "key Enter");
  k.at(3300, "key Enter").at(3600, "shot opponent-two");
  k.at(3700, "key Right").at(3800, "key Right").at(3900, "key Enter").at(4500, "shot opponent-car");
  k.at(4600, "key Down").at(4650, "key Down").at(4700, "key Down").at(4750, "key Enter");
  k.at(4950, "shot opponent-car-gearbox");
  k.at(5050, "key Up").at(5100, "key Up").at(5150, "key Up").at(5200, "key Enter");
  k.at(5700, "shot opponent-chosen").at(5800, "key Right").at(5850, "key Enter");
  k.at(6450, "shot mainmenu-with-rival").at(6550, "key Enter");
  const std::vector<uint8_t> lap = testsupport::demolog();
  k.hold(lap, 8050);
  const int finish = 8050 + 5 * static_cast<int>(lap.size());
  k.at(finish + 400, "shot rival-results").at(finish + 500, "key Enter");
  const int typed = k.name(finish + 800, "rival");
  k.at(typed, "key Enter").at(typed + 300, "shot rival-table");
  const int menu = k.keys(typed + 400, {"Right", "Right", "Enter"});
  k.at(menu + 700, "key Esc").at(menu + 1000, "key Esc").at(menu + 1300, "key y");
  boot(k.text(), folder);
  EXPECT_EQ(play(), 0);

  const frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  EXPECT_EQ(std::string(setup.playercar, 4), "COUN");
  EXPECT_EQ(setup.opponent, 2);
  EXPECT_EQ(std::string(setup.opponentcar, 4), "BULL");
  EXPECT_EQ(setup.opponentgearbox, frontend::gamesetup::automatic);
  frontend::highscores::record best{};
  std::ifstream(folder / "default.hig", std::ios::binary).read(reinterpret_cast<char*>(&best), sizeof best);
  EXPECT_STREQ(best.name, "rival");
  EXPECT_EQ(best.time, 1827);
  EXPECT_EQ(best.outcome, 1);  // Vi came in first
  const screenshot shots[] = {
      {"car-selection", 1691323795u}, {"opponent-selection", 1463649538u}, {"opponent-two", 4244347714u}, {"opponent-car", 3471939909u},
      {"opponent-car-gearbox", 845952658u}, {"opponent-chosen", 624382018u}, {"mainmenu-with-rival", 952849685u},
      {"rival-results", 4201338217u}, {"rival-table", 1351182766u},
  };
  for (const screenshot& s : shots) EXPECT_EQ(shotsum(s.name), s.sum) << s.name;
}

// A track whose path is broken is not raced: drive opens the editor at
// once, and leaving it and the track menu comes back to the main menu.
TEST_F(Walk, DrivingABrokenTrackOpensTheEditorInstead) {
  const fs::path folder = ownfolder();
  std::vector<char> track(sizeof(frontend::gamesetup::trackblock));
  std::fstream file(folder / "DEFAULT.trk", std::ios::binary | std::ios::in | std::ios::out);
  file.read(track.data(), static_cast<std::streamsize>(track.size()));
  const auto start = std::find_if(track.begin(), track.begin() + frontend::gamesetup::cells, [](char c) {
    const auto code = static_cast<uint8_t>(c);
    return code == 1 || (code >= 179 && code <= 181) || (code >= 134 && code <= 137) || (code >= 147 && code <= 150);
  });
  ASSERT_NE(start, track.begin() + frontend::gamesetup::cells);
  *start = 0;
  file.seekp(0).write(track.data(), static_cast<std::streamsize>(track.size()));
  file.close();

  testsupport::keyscript k;
  k.at(300, "key Space").at(900, "key Enter").at(1500, "shot drive-refused");
  int t = k.keys(1600, {"Enter", "Space", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down",
                        "Right", "Enter"});
  k.at(t + 300, "shot refused-trackmenu").at(t + 400, "key Esc").at(t + 1000, "shot refused-mainmenu");
  k.at(t + 1100, "key Esc").at(t + 1400, "key Esc").at(t + 1700, "key y");
  boot(k.text(), folder);
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(shotsum("drive-refused"), 898292942u);  // the editor, saying why
  EXPECT_EQ(shotsum("refused-trackmenu"), 3221182307u);
  EXPECT_EQ(shotsum("refused-mainmenu"), 952849685u);
}

// Left alone, the main menu plays the demo; a key ends it, and the title
// comes again.
TEST_F(Walk, LeftAloneTheMenuPlaysTheDemoThenTheTitle) {
  boot(R"(wait 300
key Space
wait 7600
shot demo
key Space
wait 300
shot title-after-demo
key Esc
wait 300
key y
)");
  EXPECT_EQ(play(), 0);
  EXPECT_EQ(shotsum("demo"), 2423340353u);
  EXPECT_EQ(shotsum("title-after-demo"), 3495892701u);  // as at the start
}

}  // namespace
}  // namespace frontendtest
