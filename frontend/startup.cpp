/*
 * Brings up the machine layer and keeps the switches, folder strings and grid tables that other
 * code reads through the accessors. gamestartup runs its steps in a fixed order: the switches are
 * read before the display mode and sound driver that use them, and the screen and timer are ready
 * before the speed test draws and counts ticks. buildgridtables is not part of that sequence, so
 * it must be called separately before grid is used.
 */
#include "frontend/startup.h"


#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/exitlist.h"
#include "engine/hotkeydialogs.h"
#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/music.h"
#include "engine/random.h"
#include "engine/sounddriver.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "frontend/speedtest.h"
#include "frontend/trakdata.h"
#include "platform/cpu.h"
#include "platform/modulestate.h"
#include "race/pipeline.h"

using engine::display::driverentries;

namespace frontend::startup {
namespace {

constexpr char defaultsounddriver[] = "pc15";

struct startupstate {
  gridtables grid{};
  char tracksfolder[trakdata::folderbytes] = {};
  char replaysfolder[trakdata::folderbytes] = {};
  bool hercules = false;
  bool nosound = false;
  // Four characters and the NUL. A switch replaces only the first two, so "15" stays: "/smt" gives
  // "mt15".
  char sounddriver[sizeof defaultsounddriver] = {'p', 'c', '1', '5', '\0'};
};
pc::modulestate<startupstate> self;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// By its first letters, matched as typed (lower case).
void readswitch(const char* argument) {
  // Each test stops at the NUL before reading further, so "/" or "/s" alone changes nothing.
  if (argument[1] == 'h') {
    self.hercules = true;
  } else if (argument[1] == 'n' && argument[2] == 's') {
    self.nosound = true;
  } else if (argument[1] == 's' && argument[2] != '\0' && argument[3] != '\0') {
    // Upper case is folded only for this comparison; any other two letters go into the code as
    // typed.
    const bool soundblaster = lower(argument[2]) == 's' && lower(argument[3]) == 'b';
    self.sounddriver[0] = soundblaster ? 'a' : argument[2];
    self.sounddriver[1] = soundblaster ? 'd' : argument[3];
  }
}

void enterdisplaymode() {
  driverentries().initvideo();
  if (self.hercules) engine::display::herculesgraphics();
}

void clearvisiblescreen() {
  driverentries().drawvisible();
  driverentries().clearscreen(0);
}

// A driver that does not start ends the game after putting back what
// start-up installed so far.
void loadsound() {
  if (engine::sound::loadsounddriver(self.sounddriver, 0, 0) != 0) {
    engine::exitlist::runexitlist();
    pc::terminate(1);
  }
  if (!self.nosound) return;
  // These calls switch to the opposite state, so they must run once, after the driver has started;
  // a second run would undo them.
  engine::sound::togglemusic();
  engine::sound::togglesfx();
}

// The 3D pipeline draws with the build's own material tables.
void selectmaterials() {
  const driver::colourtables& c = driverentries().colours;
  race::pipeline::setmaterials(c.materialcolour, c.materialsecond, c.materialkind, c.materialpattern);
}

}  // namespace

// For k = 2 the reversed row is 27, which gives the start 810, the coordinate 27648 and the centre
// 28160. The largest value is 29 * 1024 + 512 = 30208, which still fits 16 bits; a larger grid or
// tile could overflow.
void buildgridtables() {
  for (int k = 0; k < gridsize; ++k) {
    const auto reversed = static_cast<int16_t>(gridsize - 1 - k);
    self.grid.reversedrowstart[k] = static_cast<int16_t>(reversed * gridsize);
    self.grid.rowstart[k] = static_cast<int16_t>(k * gridsize);
    self.grid.reversedrowcoordinate[k] = static_cast<int16_t>(reversed * tileunits);
    self.grid.reversedrowcentre[k] = static_cast<int16_t>(reversed * tileunits + tileunits / 2);
    self.grid.rowcoordinate[k] = static_cast<int16_t>(k * tileunits);
    self.grid.rowcentre[k] = static_cast<int16_t>(k * tileunits + tileunits / 2);
    self.grid.columncoordinate[k] = static_cast<int16_t>(k * tileunits);
    self.grid.columncentre[k] = static_cast<int16_t>(k * tileunits + tileunits / 2);
  }
}

const gridtables& grid() { return self.grid; }
char* tracksfolder() { return self.tracksfolder; }
char* replaysfolder() { return self.replaysfolder; }

// Starts after the program name and skips arguments without a slash. Of several sound switches the
// last one counts: "/smt /ssb" ends as "ad15".
void readswitches(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '/') readswitch(argv[i]);
  }
}

bool hercules() { return self.hercules; }
bool nosound() { return self.nosound; }
const char* sounddrivercode() { return self.sounddriver; }
performancesettings& performance() { return engine::performance::settings(); }

void gamestartup(int argc, char** argv) {
  engine::keyboard::initkeyboard();
  engine::input::numlockoff();
  engine::keyboard::getkey();
  engine::hotkeydialogs::registerhotkeys();
  // A driver that names an amount of spare memory has it passed on; zero means the plain set-up.
  if (driverentries().startup.sparememory) engine::memory::initmemoryspare(driverentries().startup.sparememory);
  else engine::memory::initmemory();
  engine::texts::setlanguage('e');
  readswitches(argc, argv);
  enterdisplaymode();
  engine::timer::inittimer();
  clearvisiblescreen();
  engine::input::initmouse(320, 200);
  loadsound();
  engine::exitlist::setcriticalhandler(engine::loading::criticalerror);
  engine::menuinput::loadmousecursors();
  speedtest::speedtest();
  engine::random::randomizeseed();
  selectmaterials();
}

}  // namespace frontend::startup
