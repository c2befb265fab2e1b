#include "frontend/main.h"

#include <cstring>
#include <string>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/menumusic.h"
#include "engine/random.h"
#include "engine/sounddriver.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "engine/toolkit.h"
#include "frontend/carselect.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/mainmenu.h"
#include "frontend/opponentselect.h"
#include "frontend/results.h"
#include "frontend/screen.h"
#include "frontend/title.h"
#include "frontend/trackmenu.h"
#include "frontend/trakdata.h"
#include "platform/machine.h"
#include "platform/modulestate.h"
#include "race/pipeline.h"
#include "race/raceloop.h"
#include "race/racemenu.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "race/trackpath.h"
#include "race/viewsettings.h"

namespace frontend::startup {
namespace {

namespace dlg = engine::dialogs;

constexpr uint8_t initialseed[engine::random::statebytes] = {'z', 'a', 'n', 'o', 'r', '\0'};

struct mainstate {
  bool loadtrack = true;  // the title pass reads the track file
  gamesetup::gamesetup savedsetup{};  // the setup before the road of a race
};
pc::modulestate<mainstate> self;

// Two polls let the menu input take in where the mouse and joystick stand;
// the pointer stays away until the mouse moves.
void settleinput() {
  engine::menuinput::pollinput(1);
  engine::menuinput::pollinput(1);
  engine::menuinput::hidecursor();
  engine::menuinput::deactivatemouse();
}

void setinitialgame() {
  race::racetimer::resetraceflags();
  engine::random::setrandomstate(initialseed);
  gamesetup::gamesetup& setup = gamesetup::currentsetup();
  std::strncpy(setup.trackname, "DEFAULT", gamesetup::tracknamebytes);
  settleinput();
  gamesetup::setdefaultsetup();
}

void loadtrack() {
  const std::string path = gamesetup::trackfilename(tracksfolder(), gamesetup::currentsetup().trackname);
  gamesetup::readtrack(path.c_str(), race::tables::table(offsetof(trakdata::layout, tiles)), true);
}

enum class pass { title, quitquestion, menu, race, replay, end };

// The title pass reads the track only the first time: afterwards the track
// in memory is the current one, edited or chosen in the track menu, and
// neither Esc in the menu nor the demo nor a "no" to the quit question
// reads it again.
pass titlepass() {
  engine::loading::askdisk(2);
  if (self.loadtrack) loadtrack();
  self.loadtrack = false;
  race::viewsettings::current().demo = 0;
  return title::titlesequence() == engine::keyboard::keys::escape ? pass::quitquestion : pass::menu;
}

pass quitquestion() {
  engine::toolkit::drawtoscreen();
  const int16_t answer = dlg::showdialog(dlg::choose, true, engine::texts::locatetext(engine::texts::mainresource(), "dos"),
                                         dlg::centred, dlg::centred, screen::element(dlg::frameelement), {}, 0);
  return answer >= 1 ? pass::end : pass::title;
}

// The screens the menu leads to take a moment to load.
void prepare() {
  engine::menuinput::waitrelease();
  dlg::pleasewait();
}

pass menupass() {
  engine::loading::askdisk(2);
  if (!engine::menumusic::musicloaded()) engine::menumusic::loadmusic("plovslct", "plovms", "SLCT");
  gamesetup::gamesetup& setup = gamesetup::currentsetup();
  switch (mainmenu::mainmenu()) {
    case mainmenu::back:
      engine::menumusic::freemusic();
      return pass::title;
    case mainmenu::drive:
      return pass::race;
    case mainmenu::car:
      prepare();
      carselect::selectcar(setup.playercar, setup.playerpaint, setup.playergearbox, 0);
      return pass::menu;
    case mainmenu::opponent:
      prepare();
      opponentselect::selectopponent();
      return pass::menu;
    case mainmenu::track:
      trackmenu::trackmenu(false);
      return pass::menu;
    case mainmenu::options:
      prepare();
      return mainmenu::optionsmenu() ? pass::replay : pass::menu;
    default:
      return pass::menu;
  }
}

// What a race, a replay or the demo may change and the menus must find as
// they left it: the setup, the track and the two folders.
void backup() {
  self.savedsetup = gamesetup::currentsetup();
  pc::copy(race::tables::table(offsetof(trakdata::layout, backuptrack)),
           race::tables::table(offsetof(trakdata::layout, tiles)), sizeof(gamesetup::trackblock));
  pc::write(race::tables::table(offsetof(trakdata::layout, backuptracksfolder)), tracksfolder(), trakdata::folderbytes);
  pc::write(race::tables::table(offsetof(trakdata::layout, backupreplaysfolder)), replaysfolder(), trakdata::folderbytes);
}

void restore() {
  gamesetup::currentsetup() = self.savedsetup;
  pc::copy(race::tables::table(offsetof(trakdata::layout, tiles)),
           race::tables::table(offsetof(trakdata::layout, backuptrack)), sizeof(gamesetup::trackblock));
  pc::read(race::tables::table(offsetof(trakdata::layout, backuptracksfolder)), tracksfolder(), trakdata::folderbytes);
  pc::read(race::tables::table(offsetof(trakdata::layout, backupreplaysfolder)), replaysfolder(), trakdata::folderbytes);
  tracksfolder()[trakdata::folderbytes - 1] = '\0';
  replaysfolder()[trakdata::folderbytes - 1] = '\0';
}

// The races, replays and results one drive leads through, until the player
// goes back to the menu.
void racesandresults(bool demo) {
  race::racetimer::raceflags& flags = race::racetimer::flags();
  gamesetup::gamesetup& setup = gamesetup::currentsetup();
  for (;;) {
    dlg::pleasewait();
    race::raceloop::runrace();
    if (demo || flags.racemode == race::raceloop::replayfile) return;
    switch (results::raceresults()) {
      case results::viewreplay: flags.racemode = race::raceloop::replayview; break;
      case results::driveagain: setup.tickcount = 0; break;
      default: return;
    }
  }
}

// A race on the current track and setup, a replay loaded in the options, or
// the demo; afterwards the menus find the track and setup as they were.
pass roadofarace(bool replayloaded) {
  const bool demo = race::viewsettings::current().demo != 0;
  backup();
  if (!demo) {
    if (race::trackpath::buildtrackpath() != 0) {
      trackmenu::trackmenu(true);  // the editor shows where the path breaks
      return pass::menu;
    }
    engine::random::randomizeseed();
  } else if (engine::files::findfirstfile("tedit.*") == nullptr) {
    // The demo plays only from the disk that holds its replay.
    engine::menumusic::freemusic();
    return pass::title;
  }
  engine::menumusic::freemusic();
  const pc::farptr snapshots = engine::memory::reservebytes("cvx", race::simulation::snapshotblockbytes);
  race::simulation::setsnapshotblock(snapshots);
  race::simulation::resetrace(race::simulation::newrace);
  if (replayloaded) race::racetimer::flags().racemode = race::raceloop::replayfile;
  else gamesetup::currentsetup().tickcount = 0;
  racesandresults(demo);
  restore();
  engine::memory::freememory(snapshots);
  return demo ? pass::title : pass::menu;
}

void outerloop() {
  for (pass p = pass::title; p != pass::end;) {
    switch (p) {
      case pass::title: p = titlepass(); break;
      case pass::quitquestion: p = quitquestion(); break;
      case pass::menu: p = menupass(); break;
      case pass::race: p = roadofarace(false); break;
      case pass::replay: p = roadofarace(true); break;
      case pass::end: break;
    }
  }
}

void normalend() {
  engine::menuinput::hidecursor();
  engine::random::removedividetrap();
  engine::timer::restoretimer();
  engine::sound::unloadsounddriver();
  engine::keyboard::restorekeyboard();
  engine::input::numlockon();
  engine::display::restoretextmode();
}

}  // namespace

void startgame(int argc, char** argv) {
  gamestartup(argc, argv);
  engine::random::installdividetrap();
  buildgridtables();
  engine::texts::setmainresource(engine::texts::openresource("main"));
  engine::toolkit::usedefaultfont();
  fonts::smallfont();
  race::pipeline::initrender();
  race::tables::reservetrakdata();
  race::racemenu::setreplaysfolder(replaysfolder());
  setinitialgame();
}

int main(int argc, char** argv) {
  startgame(argc, argv);
  outerloop();
  normalend();
  return 0;
}

int run(int argc, char** argv, const driver::entries& display) {
  driver::current = &display;
  return pc::run(argc, argv, main);
}

}  // namespace frontend::startup
