#include "race/raceloop.h"

#include <span>
#include <string>

#include "engine/display.h"
#include "engine/dialogs.h"
#include "engine/fixmath.h"
#include "engine/formats.h"
#include "engine/hotkeydialogs.h"
#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/menuinput.h"
#include "engine/music.h"
#include "engine/performance.h"
#include "engine/random.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/gamesetup.h"
#include "platform/cpu.h"
#include "platform/modulestate.h"
#include "race/camera.h"
#include "race/collisions.h"
#include "race/enginesounds.h"
#include "race/player.h"
#include "race/raceresources.h"
#include "race/raceframe.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/replaypanel.h"
#include "race/simulation.h"
#include "race/trackpath.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::raceloop {
namespace {

namespace gs = frontend::gamesetup;
namespace rt = racetimer;
namespace fm = engine::fixmath;

constexpr int16_t screenwidth = 320, screenheight = 200;
constexpr uint16_t replayrollin = 500;   // the start marker shown finished
constexpr int16_t waitingback = 240 * 64;
constexpr int32_t waitingup = 22 * 64;
namespace keys = engine::keyboard::keys;
constexpr int16_t waitboxy = 100, opponentboxy = 80;
constexpr uint16_t notdrawn = 0xFFFF;

struct raceloopstate {
  switches on;
  uint16_t lastdrawn = notdrawn;  // while driving
  uint16_t lastframe = notdrawn;  // in every state
};
pc::modulestate<raceloopstate> self;

rt::raceflags& flags() { return rt::flags(); }
simstate& sim() { return simulation::state(); }
viewsettings::settings& view() { return viewsettings::current(); }
bool hasopponent() { return gs::currentsetup().opponent != 0; }
bool demo() { return view().demo != 0; }

// The race's rate, also the one the race's times are shown in.
void userate(uint8_t rate, bool intosetup) {
  engine::performance::settings().tickrate = rate;
  if (intosetup) gs::currentsetup().tickrate = rate;
}
uint8_t playerrate() { return static_cast<uint8_t>(engine::performance::settings().tickratesetting); }

int16_t gametext(const char* key, int mode, bool save, int16_t y, std::span<int16_t> fields = {}) {
  const pc::farptr text = engine::texts::locatetext(raceresources::gameresource(), key);
  return engine::dialogs::showdialog(mode, save, text, engine::dialogs::centred, y,
                                     engine::dialogs::elementcolour(engine::dialogs::frameelement), fields);
}

// Start step 2: the demo plays "default.rpl"; a recording opens paused on its
// end; anything else is a new race. False when the demo cannot be played.
bool choosestart() {
  const uint16_t recorded = rt::recordedlength();
  if (demo()) {
    view().cameraview = static_cast<uint8_t>((view().cameraview + 1) & 3);
    flags().racestate = rt::replaying;
    if (replayfile::loadreplay(nullptr, "default") != 0) return false;
    return trackpath::buildtrackpath() == 0;
  }
  view().cameraview = viewsettings::cockpit;
  if (recorded > 0) {
    flags().racestate = rt::replaying;
    flags().replaypaused = 1;
  } else {
    flags().racestate = rt::waiting;
  }
  return true;
}

// Simulates the recording on to its end (Esc stops early); the replay opens
// paused there.
void opentheend() {
  const uint16_t recorded = rt::recordedlength();
  simulation::seekreplay(0);
  simulation::seekreplay(recorded);
  while (sim().stats.tick < recorded && !engine::keyboard::keydown(1)) simulation::simulatetick();
  flags().inputposition = recorded;
}

// The car waits 240 units behind the line and 22 up, and rolls to it.
void placewaitingcar() {
  const int16_t heading = trackpath::summary().startangle;
  carstate& player = sim().player;
  player.x -= fm::fixmul(fm::sine(heading), waitingback);
  player.z -= fm::fixmul(fm::cosine(heading), waitingback);
  player.y += waitingup;
}

void startby(rt::raceflags& f) {
  const gs::gamesetup& setup = gs::currentsetup();
  if (demo()) {
    userate(setup.tickrate, false);
    simulation::resetrace(simulation::newrace);
  } else if (f.racestate == rt::replaying) {
    userate(setup.tickrate, false);
    opentheend();
    f.rollincounter = replayrollin;  // after the seek's reset
  } else {
    self.on.dashboard = 1;
    player::clearpenalty();
    userate(playerrate(), true);
    simulation::resetrace(simulation::newrace);
    f.logfullasked = 0;
    f.rollinphase = 1;
    setracemouse(engine::input::mousecontrol());
    f.racestate = rt::waiting;
    placewaitingcar();
    f.racemode = liverace;
  }
}

// The race is over at this tick: what the timer recorded while the drawing
// kept the simulation behind is not part of it, so the recording does not
// depend on how fast frames were drawn.
void endrecording() {
  flags().inputposition = sim().stats.tick;
  gs::currentsetup().tickcount = sim().stats.tick;
}

bool analogsteering() { return engine::input::mousecontrol() || (engine::input::joystickenabled() & 1); }

// Step 1: every recorded tick simulated; between two ticks the time limit
// and a full log are dealt with as the timer asked.
void catchup() {
  rt::raceflags& f = flags();
  for (;;) {
    while (sim().stats.tick < f.inputposition) {
      if (f.racestate == rt::driving && analogsteering()) rt::steertobits();
      const bool over = f.raceover != rt::running;
      simulation::simulatetick();
      if (!over && f.raceover != rt::running && f.racestate == rt::driving) endrecording();
    }
    if (!f.logshiftpending && !f.timelimitpending) return;
    rt::applytimerevents();
  }
}

void asklogfull() {
  rt::raceflags& f = flags();
  engine::menuinput::pushcursorstate();
  engine::sound::pausesound();
  const int16_t answer = gametext("rbf", engine::dialogs::choose, true, engine::dialogs::centred);
  engine::sound::resumesound();
  engine::menuinput::popcursorstate();
  if (answer != 0 && answer != -1) {
    collisions::carevent(collisions::abandon, 0);
    f.raceover = rt::ended;
  }
  f.logfullpending = 0;
}


bool demointerrupted() {
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  engine::input::readmouse(buttons, x, y);
  return engine::keyboard::readkey() != 0 || engine::input::readdirection() != 0 || buttons != 0 ||
         flags().raceover != rt::running;
}

bool cursorkey(keycode k) { return k == keys::up || k == keys::left || k == keys::right || k == keys::down; }

void readracekeys() {
  for (;;) {
    const keycode key = engine::keyboard::readkey();
    if (key != 0) racekey(key);
    if (!cursorkey(key)) break;
  }
  if (flags().racestate != rt::waiting) return;
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  engine::input::readmouse(buttons, x, y);
  if ((buttons & 3) || (engine::input::readdirection() & (engine::input::button1 | engine::input::button2)))
    startrace();
}

// Step 16: true when the loop ends.
bool handleinput() {
  rt::raceflags& f = flags();
  if (demo()) return demointerrupted();
  if (f.raceover != rt::running) {
    if ((f.racestate == rt::driving && sim().endreason != collisions::abandon) || f.raceover == rt::leavenow) return true;
    f.raceover = rt::running;
    f.racestate = rt::replaying;
    setracemouse(0);
    replaypanel::replaypanel(replaypanel::lighting, replaypanel::pausebutton);
    f.replaypaused = 1;
    enginesounds::updatecarsounds();
  } else if (f.racestate == rt::replaying) {
    replaypanel::replaypanel(replaypanel::input);
  } else {
    readracekeys();
  }
  return false;
}

void race() {
  rt::raceflags& f = flags();
  // A replay loaded from the menu whose files did not fit ends the race.
  while (raceresources::loaded()) {
    enginesounds::setlistener(view().cameraview, view().followopponent && hasopponent(), camera::orbit().tvheight);
    catchup();
    const bool running = f.racestate == rt::driving && f.raceover == rt::running;
    // A full log stops the timer's recording until its question is answered,
    // so that question may not wait for a new tick.
    if (running && sim().clock && !f.logfullpending) {
      if (sim().stats.tick == self.lastdrawn) {
        pc::idle();
        continue;
      }
      self.lastdrawn = sim().stats.tick;
    }
    if (f.racestate == rt::driving && !sim().clock) {
      f.inputposition = 0;
      gs::currentsetup().tickcount = 0;
      sim().stats.tick = 0;
    }
    engine::performance::performancesettings& perf = engine::performance::settings();
    if (perf.partialupdatesetting != perf.partialupdate) {
      perf.partialupdate = perf.partialupdatesetting;
      dirtyrects::resetdirtyrects();
    }
    if (f.logfullpending) asklogfull();
    raceframe::drawframe();
    // The same picture again: the host need not redraw it faster than the
    // timer ticks.
    if (sim().stats.tick == self.lastframe) pc::idle();
    self.lastframe = sim().stats.tick;
    if (f.racestate == rt::waiting && f.rollinphase == 0) startrace();
    if (handleinput()) return;
  }
}

// The race time in the opponent box, once a second.
void showracetime(const std::span<int16_t> field) {
  const std::string time = engine::formats::formattime(uint32_t{sim().stats.tick} + flags().droppedticks, true);
  engine::menuinput::hidecursor();
  driverentries().drawtextbox(time.c_str(), engine::toolkit::centrex(time.c_str()), field[1]);
  engine::menuinput::showcursor();
}

// After the player's finish: the opponent drives on to its end, as fast as
// the machine runs, with the race time counting in a box.
void letopponentfinish() {
  rt::raceflags& f = flags();
  int16_t field[2] = {0, 0};
  gametext("cop", engine::dialogs::fields, false, opponentboxy, field);
  f.logfullasked = 1;
  const uint32_t limit = uint32_t{simulation::tickrate()} * rt::timelimitseconds;
  for (uint32_t n = 0;; ++n) {
    if (n % simulation::tickrate() == 0) showracetime(field);
    if (engine::keyboard::readkey() == keys::escape || sim().opponent.eventstate != 0) return;
    if (uint32_t{sim().stats.tick} + f.droppedticks >= limit) return;
    rt::sampleinput(1);
    rt::applytimerevents();
    if (sim().stats.tick < f.inputposition) simulation::simulatetick();
  }
}

void finish(bool driving) {
  rt::raceflags& f = flags();
  raceframe::showpage0();
  engine::toolkit::drawtoscreen();
  f.replaypaused = 1;
  enginesounds::updatecarsounds();
  enginesounds::freeenginesounds();
  if (driving && hasopponent() && sim().opponent.eventstate == 0) letopponentfinish();
  f.logfullasked = 0;
  setracemouse(0);
  rt::stopracetimer();
  raceresources::freerace();
}

void pleasewait() {
  engine::dialogs::setpleasewaitheight(waitboxy);
  engine::menuinput::waitrelease();
  engine::dialogs::pleasewait();
}

}  // namespace

switches& current() { return self.on; }

void runrace() {
  rt::raceflags& f = flags();
  raceframe::startframes();
  view().cloudazimuth = static_cast<int16_t>(engine::random::randombyte() * 8);
  self.on.panel = 1;
  f.replaypaused = 0;
  if (choosestart()) {
    if (raceresources::loadrace() != 0) {
      raceresources::freerace();
      engine::dialogs::memoryerrorbox();
    } else {
      engine::menuinput::deactivatemouse();
      f.replayspeed = rt::normalspeed;
      f.raceover = rt::ended;
      rt::startracetimer();
      f.logfullpending = 0;
      self.on.dashboard = 0;
      self.lastdrawn = self.lastframe = notdrawn;
      startby(f);
      race();
      finish(f.racestate == rt::driving);
    }
  }
  pleasewait();
}

int16_t racekey(keycode key) {
  rt::raceflags& f = flags();
  viewsettings::settings& v = view();
  switch (key) {
    case keys::escape:
      if (f.racestate == rt::driving) collisions::carevent(collisions::abandon, 0);
      f.raceover = rt::ended;
      return 1;
    case 'D': case 'd': self.on.dashboard ^= 1; return 1;
    case 'C': case 'c':
      if (f.racestate != rt::waiting) v.cameraview = static_cast<uint8_t>((v.cameraview + 1) & 3);
      return 1;
    case 0x3B00: case 0x3C00: case 0x3D00: case 0x3E00:
      v.cameraview = static_cast<uint8_t>((key >> 8) - 0x3B);
      return 1;
    case 'R': case 'r': self.on.panel ^= 1; return 1;
    case 't':
      if (hasopponent()) v.followopponent ^= 1;
      return 1;
    case 'M': case 'm':
      engine::hotkeydialogs::mousedialog();
      setracemouse(engine::input::mousecontrol());
      return 1;
    case 'H': case 'h': return 1;
    default:
      if (f.racestate != rt::waiting) return 0;
      startrace();
      return 1;
  }
}

void setracemouse(uint8_t on) {
  if (on) {
    engine::input::setmouserange(15, 0, 305, 200);
    engine::input::setmouseposition(160, 100);
  } else {
    engine::input::setmouserange(0, 0, screenwidth, screenheight);
  }
}

void startrace() {
  rt::raceflags& f = flags();
  f.racestate = rt::driving;
  f.rollinphase = 0;
  userate(playerrate(), true);
  simulation::resetrace(simulation::newrace);
}

}  // namespace race::raceloop
