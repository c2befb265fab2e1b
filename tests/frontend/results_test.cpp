// The results screen after races of every kind: who won, the remarks and
// the best times, a new best time typed in and saved, and the way on.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/performance.h"
#include "frontend/gamesetup.h"
#include "frontend/highscores.h"
#include "frontend/results.h"
#include "frontend/trakdata.h"
#include "engine/texts.h"
#include "race/cardata.h"
#include "race/opponent.h"
#include "race/racetimer.h"
#include "race/trackpath.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "tests/frontend/gamestage.h"

namespace frontendtest {
namespace {

namespace gs = frontend::gamesetup;
namespace res = frontend::results;

struct racefinish {
  uint16_t player, rival;
  uint8_t opponent = 0;
  uint8_t racemode = 1;
};

class Results : public GameStage {
 protected:
  // The game started with the DEFAULT track in memory, after a race on it.
  void after(const racefinish& f, const std::string& script) {
    folder = ownfolder();
    boot(script, folder);
    start();
    ASSERT_TRUE(gs::readtrack("DEFAULT.trk", race::tables::table(offsetof(frontend::trakdata::layout, tiles)), false));
    gs::gamesetup& setup = gs::currentsetup();
    setup.tickrate = 20;
    setup.opponent = f.opponent;
    // The cars' names and the rival's, as the race loaded them.
    loadcar("carcoun", race::playercar);
    if (f.opponent) {
      std::memcpy(setup.opponentcar, "FLEA", 4);
      loadcar("carflea", race::opponentcar);
      race::trackpath::buildtrackpath();
      race::opponent::loadopponentroute();
    }
    engine::performance::settings().tickrate = 20;
    race::racestats& s = race::simulation::state().stats;
    s = {};
    s.distance = int32_t{1200} * (88 << 8);
    s.tick = 1200;
    s.playerfinish = f.player;
    s.opponentfinish = f.rival;
    s.topspeed = 131 << 8;
    s.jumps = 2;
    race::racetimer::flags().racemode = f.racemode;
  }
  static void loadcar(const char* name, int which) {
    const pc::farptr resource = engine::texts::openresource(name);
    race::loadcarsim(resource, which);
    engine::texts::closeresource(resource);
  }
  // The first record of the track's table file (new files get lower-case
  // names on the host).
  frontend::highscores::record best() const {
    frontend::highscores::record r{};
    std::ifstream(folder / "default.hig", std::ios::binary).read(reinterpret_cast<char*>(&r), sizeof r);
    return r;
  }
  fs::path folder;
};

TEST_F(Results, ANewBestTimeIsTypedInAndSaved) {
  after({1200, 0}, "wait 300\nshot entry-prompt\n" + typed("ace") + "key Enter\nwait 200\nshot entry-table\nkey Right\nwait 10\nkey Enter\n");
  EXPECT_EQ(res::raceresults(), res::driveagain);
  const frontend::highscores::record r = best();
  EXPECT_STREQ(r.name, "ace");
  EXPECT_EQ(r.time, 1200);
  EXPECT_EQ(r.outcome, 0);
  EXPECT_EQ(shotsum("entry-prompt"), 63583115u);
  EXPECT_EQ(shotsum("entry-table"), 46541015u);
}

TEST_F(Results, TheRivalsRemarksAndTheTableTakeTurns) {
  // Ty won; the player's time still earns a place: the picture plays until
  // the player goes on, then the name, then remarks and table by turns.
  after({1300, 1200, 4},
        "wait 300\nshot rival-remarks\nwait 40\nshot rival-remarks-next\nkey Enter\nwait 100\n" + typed("me") +
            "key Enter\nwait 200\nshot rival-table\nkey Left\nwait 10\nkey Enter\nwait 50\nshot rival-remarks-again\n"
            "key Left\nwait 10\nkey Enter\n");
  EXPECT_EQ(res::raceresults(), res::mainmenu);
  const frontend::highscores::record r = best();
  EXPECT_STREQ(r.name, "me");
  EXPECT_EQ(r.outcome, 1);
  EXPECT_EQ(shotsum("rival-remarks"), 1507711425u);
  EXPECT_NE(shotsum("rival-remarks-next"), shotsum("rival-remarks"));  // the picture moves on
  EXPECT_EQ(shotsum("rival-table"), 338133363u);
  EXPECT_EQ(shotsum("rival-remarks-again"), 615395562u);
}

TEST_F(Results, ARaceDrivenOnFromAReplayEarnsNoPlace) {
  after({1000, 0, 0, 3}, "wait 300\nshot continued\nkey Enter\n");
  EXPECT_EQ(res::raceresults(), res::viewreplay);
  EXPECT_EQ(frontend::highscores::entry(0).time, frontend::highscores::emptytime);
  EXPECT_EQ(shotsum("continued"), 1709799063u);
}

TEST_F(Results, ATrackChangedSinceItWasLoadedCannotBeJudged) {
  after({1000, 0}, "wait 300\nshot changed\nkey Enter\n");
  // Another background is another track; the terrain alone would not count.
  const pc::farptr background = race::tables::table(offsetof(frontend::trakdata::layout, tiles)) + gs::cells;
  pc::poke8(background, static_cast<uint8_t>((pc::peek8(background) + 1) % 5));
  EXPECT_EQ(res::raceresults(), res::viewreplay);
  EXPECT_FALSE(fs::exists(folder / "default.hig"));
  EXPECT_EQ(shotsum("changed"), 1953956554u);
}

TEST_F(Results, AnUnfinishedRaceShowsNoTimeAndOffersNoEntry) {
  after({0, 1500, 2}, "wait 300\nshot unfinished\nkey Right\nwait 10\nkey Enter\n");
  EXPECT_EQ(res::raceresults(), res::driveagain);
  EXPECT_EQ(frontend::highscores::entry(0).time, frontend::highscores::emptytime);
  EXPECT_EQ(shotsum("unfinished"), 3408184343u);
}

}  // namespace
}  // namespace frontendtest
