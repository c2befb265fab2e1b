/*
 * Turns command-line options into a prepared race, runs it and words how it ended. readoptions()
 * only fills the options; start() then brings up the game, writes the setup, loads a track or
 * replay and gives the simulation its snapshot block; drive() runs the race, and outcome() reads
 * the simulation state afterwards. The steps pass data through the game's own setup, race flags,
 * performance settings and simulation state, so they must run in that order. Problems come back as
 * strings, an empty one meaning success.
 */
#include "tools/racestage.h"

#include <cstring>

#include "drivers/mcga/driver.h"
#include "engine/dialogs.h"
#include "engine/formats.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/performance.h"
#include "engine/random.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/gamesetup.h"
#include "frontend/main.h"
#include "frontend/trakdata.h"
#include "race/collisions.h"
#include "race/pipeline.h"
#include "race/raceloop.h"
#include "race/racemenu.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "race/trackpath.h"
#include "race/viewsettings.h"

namespace racestage {
namespace {

namespace gs = frontend::gamesetup;
namespace rt = race::racetimer;

// setsetup() copies exactly gs::carid bytes, so a shorter id would make it read past the string.
// Whether such a car exists is not checked here.
bool carid(const std::string& id) { return id.size() == gs::carid; }

// Writes out only on success, so a refused value leaves the caller's number as it was.
bool number(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The first test catches text without digits, the second leftovers as in "2x". A number too big
  // for long is clamped by strtol() and so falls outside the small ranges used here.
  if (end == text || *end != '\0' || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// The setup the options ask for, on top of the game's default.
void setsetup(const options& o) {
  gs::setdefaultsetup();
  gs::gamesetup& s = gs::currentsetup();
  std::memcpy(s.playercar, o.car.data(), gs::carid);
  s.playergearbox = o.manual ? 0 : gs::automatic;
  s.opponent = o.opponent;
  // Without an opponent, its car, paint and gearbox stay as setdefaultsetup() left them.
  if (o.opponent) {
    std::memcpy(s.opponentcar, o.opponentcar.data(), gs::carid);
    s.opponentpaint = 1;
    s.opponentgearbox = gs::automatic;
  }
  std::memset(s.trackname, 0, gs::tracknamebytes);
  // Copying at most one byte less than the field keeps its last byte zero, so the name is
  // terminated.
  std::strncpy(s.trackname, o.track.c_str(), gs::tracknamebytes - 1);
  s.tickrate = o.rate;
  s.tickcount = 0;
  engine::performance::performancesettings& p = engine::performance::settings();
  // The setting and the value in use start out equal; for a replay, loadrace() later changes only
  // the value in use.
  p.tickratesetting = p.tickrate = o.rate;
  p.detail = o.detail;
  p.partialupdatesetting = p.partialupdate = o.partial;
}

// The game's own start-up (the machine, the tables, the main resource, the
// 3D pipeline, trakdata), then the race flags and the pointer as the menus
// leave them.
void preparegame(int argc, char** argv) {
  frontend::startup::startgame(argc, argv);
  rt::resetraceflags();
  engine::menuinput::pollinput(1);
  engine::menuinput::pollinput(1);
  engine::menuinput::hidecursor();
  engine::menuinput::deactivatemouse();
  race::racemenu::setreplaysfolder(frontend::startup::replaysfolder());
}

// The demo is tested first and wins over a replay; it only sets its flag and builds no track path
// here. A replay in turn wins over the track name.
std::string loadrace(const options& o) {
  if (o.demo) {
    race::viewsettings::current().demo = 1;
    return "";
  }
  if (!o.replay.empty()) {
    if (race::replayfile::loadreplay(nullptr, o.replay.c_str()) != 0) return race::replayfile::replayrefusal();
    rt::flags().racemode = race::raceloop::replayfile;
    // Read after loadreplay(), so the value in use follows the rate the setup holds by then, not
    // the one from the options.
    engine::performance::settings().tickrate = gs::currentsetup().tickrate;
  } else {
    const pc::farptr tiles = race::tables::table(offsetof(frontend::trakdata::layout, tiles));
    if (!gs::readtrack(gs::trackfilename("", gs::currentsetup().trackname).c_str(), tiles, false))
      return "no track " + o.track;
  }
  // Runs for a track and a replay alike, once either is loaded; any value but 0 is an error
  // number.
  if (uint16_t error = race::trackpath::buildtrackpath()) return "the track's path has error " + std::to_string(error);
  return "";
}

// The block is cleared and handed over before resetrace(), so the reset finds it in place.
void reservesnapshots() {
  const pc::farptr snapshots = engine::memory::reservebytes("cvx", race::simulation::snapshotblockbytes);
  pc::fill(snapshots, 0, race::simulation::snapshotblockbytes);
  race::simulation::setsnapshotblock(snapshots);
  race::simulation::resetrace(race::simulation::newrace);
}

// Event 0 and any other value without a case give "still on the road".
const char* eventname(uint8_t event) {
  switch (event) {
    case race::collisions::crash: return "crashed";
    case race::collisions::sink: return "sank";
    case race::collisions::finish: return "finished";
    case race::collisions::abandon: return "abandoned";
    case race::collisions::crashstop: return "crashed and stopped";
    default: return "still on the road";
  }
}

}  // namespace

const char* usage() {
  return "usage: vortag-drive [--track NAME] [--car ID] [--opponent 1..6 [ID]] [--manual] [--rate 10|20]\n"
         "                    [--detail 0..4] [--partial] [--replay NAME] [--demo] [--ega]   (in the game folder)";
}

// A value that fails its check makes the whole condition false, so the option falls through to the
// last branch: "--rate 15" passes the range 10 to 20 but is neither end, and the message names
// "--rate", not 15. Options read before the bad one stay changed in o. Arguments starting with '/'
// are skipped here; start() hands the same argv to the game's start-up.
std::string readoptions(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    int n = 0;
    if (a == "--track" && more) o.track = argv[++i];
    else if (a == "--car" && more && carid(argv[i + 1])) o.car = argv[++i];
    else if (a == "--opponent" && more && number(argv[i + 1], 1, 6, n)) {
      o.opponent = static_cast<uint8_t>(n);
      ++i;
      // The next word is taken as the opponent's car only if it has the length of an id; otherwise
      // the loop reads it as an argument of its own.
      if (i + 1 < argc && carid(argv[i + 1])) o.opponentcar = argv[++i];
    } else if (a == "--manual") o.manual = true;
    else if (a == "--rate" && more && number(argv[i + 1], 10, 20, n) && (n == 10 || n == 20)) o.rate = static_cast<uint8_t>(n), ++i;
    else if (a == "--detail" && more && number(argv[i + 1], 0, 4, n)) o.detail = static_cast<uint8_t>(n), ++i;
    else if (a == "--partial") o.partial = true;
    else if (a == "--replay" && more) o.replay = argv[++i];
    else if (a == "--demo") o.demo = true;
    else if (a == "--ega" || a[0] == '/') continue;
    else return "bad argument \"" + a + "\"";
  }
  // Tested after the loop, so it applies to the last name given; the size limit leaves room for
  // the terminator in the setup's field.
  if (o.track.empty() || o.track.size() >= gs::tracknamebytes) return "a track name has 1 to 8 characters";
  return "";
}

// The setup comes before loadrace(), which reads the track name from it. On a problem the game is
// already started, so the caller still has to run the exit list.
std::string start(int argc, char** argv, const options& o) {
  preparegame(argc, argv);
  setsetup(o);
  if (std::string problem = loadrace(o); !problem.empty()) return problem;
  reservesnapshots();
  return "";
}

uint8_t drive() {
  rt::raceflags& f = rt::flags();
  for (;;) {
    engine::dialogs::pleasewait();
    race::raceloop::runrace();
    // A demo or a loaded replay runs once. After a plain race the mode becomes replayview and the
    // loop runs again, until runrace() leaves the fromresults bit set; f is a reference, so it
    // shows what runrace() changed.
    if (race::viewsettings::current().demo || f.racemode == race::raceloop::replayfile ||
        (f.racemode & race::raceloop::fromresults))
      return f.racemode;
    f.racemode = race::raceloop::replayview;
  }
}

std::string outcome() {
  const race::simstate& s = race::simulation::state();
  // The race time includes the dropped ticks: 400 ticks and 20 dropped are reported as 420, with
  // the recorded length given separately.
  const uint32_t ticks = uint32_t{s.stats.tick} + rt::flags().droppedticks;
  // An abandon ends the race without an event of the car's own.
  const uint8_t player = s.player.eventstate ? s.player.eventstate : s.endreason;
  std::string line = std::string("the player ") + eventname(player) + " at " +
                     engine::formats::formattime(ticks, true) + " (" + std::to_string(ticks) + " ticks, " +
                     std::to_string(rt::recordedlength()) + " recorded)";
  // The opponent has no fallback to endreason, so after an abandon with no event of its own it is
  // "still on the road".
  if (frontend::gamesetup::currentsetup().opponent) line += std::string(", the opponent ") + eventname(s.opponent.eventstate);
  return line;
}

}  // namespace racestage
