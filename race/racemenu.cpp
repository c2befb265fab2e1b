/*
 * Pauses the replay, shows the race menu and carries out the chosen entry. The choices work by
 * changing the shared race flags, the game setup and the simulation, which the race loop reads
 * once the menu returns: driving on sets the driving state, leaving sets leavenow. Driving on and
 * restarting both end in drive, after each has settled how much of the recording stays. Loading
 * and saving share the remembered folder and file name.
 */
#include "race/racemenu.h"

#include <cstring>
#include <span>

#include "engine/display.h"
#include "engine/dialogs.h"
#include "engine/filechooser.h"
#include "engine/hotkeydialogs.h"
#include "engine/input.h"
#include "engine/loading.h"
#include "engine/menuinput.h"
#include "engine/performance.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/collisions.h"
#include "race/enginesounds.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/player.h"
#include "race/raceloop.h"
#include "race/raceresources.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/replaypanel.h"
#include "race/simulation.h"
#include "race/trackpath.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::racemenu {
namespace {

namespace dlg = engine::dialogs;
namespace gs = frontend::gamesetup;
namespace rt = racetimer;
namespace fc = engine::filechooser;

constexpr int16_t loadingboxy = 150;
constexpr int programdisk = 2;
// Entries of the options box.
constexpr int16_t dashboardswitch = 0, panelswitch = 1, nextview = 2, performancebox = 3, followswitch = 4,
                  optioncount = 5;

struct racemenustate {
  char ownfolder[fc::folderbytes] = "";
  char* folder = nullptr;
  char name[fc::namebytes] = "";
};
pc::modulestate<racemenustate> self;

rt::raceflags& flags() { return rt::flags(); }
simstate& sim() { return simulation::state(); }
// The caller's buffer once setreplaysfolder has set one, until then the module's own.
char* folder() { return self.folder ? self.folder : self.ownfolder; }

// An element of disabled stands for the menu entry with the same index, nonzero when it cannot be
// chosen; an empty span disables nothing.
int16_t choose(const char* key, std::span<int16_t> disabled) {
  return dlg::showdialog(dlg::choose, false, engine::texts::locatetext(raceresources::gameresource(), key),
                         dlg::centred, dlg::centred, dlg::elementcolour(dlg::frameelement), disabled);
}

void tell(const char* key) {
  dlg::showdialog(dlg::waitinput, true, engine::texts::locatetext(raceresources::gameresource(), key), dlg::centred,
                  dlg::centred, dlg::elementcolour(dlg::frameelement));
}

void silence() {
  // Set before the sound update, so that the update already finds the race paused.
  flags().replaypaused = 1;
  enginesounds::updatecarsounds();
}

// Driving goes at the player's own rate, not at that of the replay just watched. The setup gets it
// too, because the race's times are shown in that rate.
void playerrate() {
  const auto rate = static_cast<uint8_t>(engine::performance::settings().tickratesetting);
  engine::performance::settings().tickrate = rate;
  gs::currentsetup().tickrate = rate;
}

// From the replay state into a race that the player drives on.
void drive() {
  raceloop::current().dashboard = 1;
  player::clearpenalty();
  viewsettings::current().followopponent = 0;
  flags().racestate = rt::driving;
  viewsettings::current().cameraview = viewsettings::cockpit;
  // The recording just watched may have left its ending here; the new drive must not start with
  // it.
  sim().endreason = 0;
  sim().endcountdown = 0;
  flags().replayspeed = rt::normalspeed;
  replaypanel::replaypanel(replaypanel::lighting, replaypanel::playbutton);
  flags().replaypaused = 0;
  raceloop::setracemouse(engine::input::mousecontrol());
  // The button or key that chose the entry is let go first, so it does not count as driving input.
  engine::menuinput::waitrelease();
  engine::menuinput::deactivatemouse();
}

void startagain() {
  engine::menuinput::waitrelease();
  // The rate is set before the reset, in the order startrace uses. The car starts driving at once,
  // without the waiting state and its roll-in.
  playerrate();
  simulation::resetrace(simulation::newrace);
  flags().inputposition = 0;
  gs::currentsetup().tickcount = 0;
  flags().logfullasked = 0;
  flags().racemode = raceloop::liverace;
  drive();
}

// The recording is cut at the shown frame. Only at its very end does the
// race stay judged; anywhere else the player is asked first.
void driveonfromhere() {
  rt::raceflags& f = flags();
  const uint16_t tick = sim().stats.tick;
  // A race once marked unjudged stays so, even when continued from its very end.
  if (f.racemode & raceloop::unjudged) {
    f.racemode = raceloop::continuedrace;
  } else if (tick == rt::recordedlength()) {
    f.racemode = raceloop::liverace;
  } else {
    // Declining returns before anything is changed, so the recording stays whole.
    const int16_t answer = choose("con", {});
    if (answer == 0 || answer == -1) return;
    f.racemode = raceloop::continuedrace;
  }
  // At tick 500 of a recording of 800, both lengths become 500 and the last 300 ticks are given
  // up. The snapshots are cut at the same tick, so a later seek cannot use one from the lost part.
  f.inputposition = tick;
  gs::currentsetup().tickcount = tick;
  simulation::cutsnapshots(tick);
  drive();
}

// The race's files again for the loaded replay: only the opponent's route
// when the cars are the same, and the rest only for another scenery.
bool reloadfor(const gs::gamesetup& before, uint8_t background) {
  const gs::gamesetup& now = gs::currentsetup();
  // The opponent's car counts only if there is an opponent; without one its id may differ and the
  // cars are still the same.
  const bool samecars = std::memcmp(before.playercar, now.playercar, gs::carid) == 0 &&
                        before.opponent == now.opponent &&
                        (now.opponent == 0 || std::memcmp(before.opponentcar, now.opponentcar, gs::carid) == 0);
  if (samecars) {
    if (now.opponent != 0) {
      engine::loading::askdisk(programdisk);
      opponent::loadopponentroute();
    }
    // The track block already holds the loaded track here, while background is the value saved
    // from the old one. Equal values mean the loaded scenery still fits.
    if (pc::peek8(ground::trackblock() + offsetof(gs::trackblock, background)) == background) return true;
  }
  // The old files are freed before the new ones are loaded. If loading fails, whatever did get
  // loaded is freed as well, and the caller ends the race.
  raceresources::freerace();
  if (raceresources::loadrace() == 0) return true;
  raceresources::freerace();
  dlg::memoryerrorbox();
  return false;
}

// A replay file in place of the race. The file is checked before anything
// of the race is overwritten; one whose track cannot be driven ends the race.
void loadreplay() {
  rt::raceflags& f = flags();
  f.racemode = raceloop::replayfile;
  silence();
  char title[32];
  engine::texts::copytext(title, sizeof title, engine::texts::locatetext(engine::texts::mainresource(), "rep"));
  if (!fc::pickfile(folder(), self.name, ".rpl", title)) return;
  dlg::setpleasewaitheight(loadingboxy);
  dlg::pleasewait();
  // Setup and background are copied now because loading the replay overwrites both, and reloadfor
  // needs the old values to compare.
  const gs::gamesetup before = gs::currentsetup();
  const uint8_t background = pc::peek8(ground::trackblock() + offsetof(gs::trackblock, background));
  if (replayfile::loadreplay(folder(), self.name) != 0) {
    tell("rpx");
    return;
  }
  raceloop::current().dashboard = 0;
  if (trackpath::buildtrackpath() != 0) {
    tell("rpx");
    // By now the replay has replaced the old race, so there is nothing to return to and the loop
    // must end. A file refused earlier only gets the message.
    f.raceover = rt::leavenow;
    return;
  }
  if (!reloadfor(before, background)) {
    f.raceover = rt::leavenow;
    return;
  }
  // The opposite direction to playerrate: the replay's rate from the setup becomes the running
  // one, before the reset starts it from the beginning.
  engine::performance::settings().tickrate = gs::currentsetup().tickrate;
  simulation::resetrace(simulation::newrace);
}

void savereplay() {
  silence();
  char title[32];
  engine::texts::copytext(title, sizeof title, engine::texts::locatetext(engine::texts::mainresource(), "rep"));
  // The prompt expects true for success, while savereplay returns 0 for it.
  fc::savewithprompt(folder(), self.name, ".rpl", title,
                     [](const char* path) { return replayfile::savereplay(path) == 0; });
}

void viewoptions() {
  int16_t disabled[optioncount] = {};
  disabled[followswitch] = gs::currentsetup().opponent == 0;
  viewsettings::settings& v = viewsettings::current();
  switch (choose("mdo", disabled)) {
    case dashboardswitch: raceloop::current().dashboard ^= 1; break;
    case panelswitch: raceloop::current().panel ^= 1; break;
    // The mask wraps the four views round: after view 3 comes view 0.
    case nextview: v.cameraview = static_cast<uint8_t>((v.cameraview + 1) & 3); break;
    case performancebox: engine::hotkeydialogs::performancedialog(); break;
    case followswitch: v.followopponent ^= 1; break;
    default: break;
  }
}

// The race ends as abandoned and the loop ends at once.
void leave() {
  collisions::carevent(collisions::abandon, 0);
  // With ended, the loop would only go back to the paused replay; leavenow makes it finish in any
  // state.
  flags().raceover = rt::leavenow;
}

}  // namespace

void racemenu() {
  rt::raceflags& f = flags();
  silence();
  replaypanel::replaypanel(replaypanel::lighting, replaypanel::pausebutton);
  replaypanel::replaypanel(replaypanel::drawing, sim().stats.tick, sim().stats.tick);
  // The boxes cover the picture, so every display page has to be drawn in full afterwards.
  viewsettings::current().fullredraw = driverentries().startup.fullredrawpages;
  int16_t disabled[entrycount] = {};
  disabled[results] = !(f.racemode & raceloop::fromresults);
  disabled[driveon] = sim().player.eventstate != 0;
  // Dropped ticks count towards the race time but are no longer in the recording, so such a race
  // cannot be saved whole.
  disabled[savefile] = rt::recordedlength() == 0 || f.droppedticks != 0;
  switch (choose("men", disabled)) {
    case results: leave(); break;
    case restart: startagain(); break;
    case driveon: driveonfromhere(); break;
    case loadfile: loadreplay(); break;
    case savefile: savereplay(); break;
    case options: viewoptions(); break;
    case quit:
      // Clears the judging and results bits before leaving; the results entry leaves racemode as
      // it is.
      f.racemode = raceloop::replayfile;
      leave();
      break;
    default: break;
  }
  engine::menuinput::waitrelease();
}

// Keeps the pointer, not a copy, so the buffer must stay valid while the menu is in use. Null goes
// back to the module's own folder.
void setreplaysfolder(char* folder) { self.folder = folder; }

}  // namespace race::racemenu
