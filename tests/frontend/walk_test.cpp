// The game played headless from start to end by a script: every screen is
// shot on the way and held by its checksum (each looked at once), and the
// game must end through the quit question with exit code 0.
#include <gtest/gtest.h>

#include "tests/frontend/gamestage.h"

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
wait 900
shot credits-names
wait 400
shot credits-emblem
wait 700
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
      {"intro-climbing", 1178543424u},   {"credits-names", 301932901u}, {"credits-emblem", 952849685u}, {"mainmenu", 4057354375u},
      {"mainmenu-track", 3473383053u},   {"mainmenu-options", 2254669216u}, {"options", 1686730121u},   {"options-music", 2009732728u},
      {"mainmenu-again", 4057354375u},   {"quit", 2075471979u},
  };
  for (const screenshot& s : shots) EXPECT_EQ(shotsum(s.name), s.sum) << s.name;
}

}  // namespace
}  // namespace frontendtest
