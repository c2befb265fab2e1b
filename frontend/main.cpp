#include "frontend/main.h"

#include <cstring>
#include <stdexcept>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/exitlist.h"
#include "engine/hotkeydialogs.h"
#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/memory.h"
#include "engine/music.h"
#include "engine/random.h"
#include "engine/sounddriver.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "frontend/gamesetup.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/racetimer.h"
#include "race/trackpath.h"

namespace frontend::startup {
namespace {

constexpr char defaultsounddriver[] = "pc15";
constexpr uint8_t initialseed[engine::random::statebytes] = {'z', 'a', 'n', 'o', 'r', '\0'};

struct state {
  gridtables grid{};
  pc::farptr trakdata;
  pc::farptr mainresource;
  char tracksfolder[folderbytes] = {};
  char replaysfolder[folderbytes] = {};
  bool hercules = false;
  bool nosound = false;
  char sounddriver[sizeof defaultsounddriver] = {'p', 'c', '1', '5', '\0'};
  performancesettings performance{};
} st;

const driver::entries& display() {
  if (driver::current == nullptr) throw std::logic_error("no display driver selected");
  return *driver::current;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// By its first letters, matched as typed (lower case).
void readswitch(const char* argument) {
  if (argument[1] == 'h') {
    st.hercules = true;
  } else if (argument[1] == 'n' && argument[2] == 's') {
    st.nosound = true;
  } else if (argument[1] == 's' && argument[2] != '\0' && argument[3] != '\0') {
    const bool soundblaster = lower(argument[2]) == 's' && lower(argument[3]) == 'b';
    st.sounddriver[0] = soundblaster ? 'a' : argument[2];
    st.sounddriver[1] = soundblaster ? 'd' : argument[3];
  }
}

void enterdisplaymode() {
  display().initvideo();
  if (st.hercules) engine::display::herculesgraphics();
}

void clearvisiblescreen() {
  display().drawvisible();
  display().clearscreen(0);
}

// A driver that does not start ends the game after putting back what
// start-up installed so far.
void loadsound() {
  if (engine::sound::loadsounddriver(st.sounddriver, 0, 0) != 0) {
    engine::exitlist::runexitlist();
    pc::terminate(1);
  }
  if (!st.nosound) return;
  engine::sound::togglemusic();
  engine::sound::togglesfx();
}

pc::farptr table(size_t offset) { return trakdatatable(offset); }

void settablepointers() {
  race::trackpath::pathtables path;
  path.next = table(offsetof(trakdatablock, nextentry));
  path.alternative = table(offsetof(trakdatablock, alternativeentry));
  path.checkpointheight = table(offsetof(trakdatablock, checkpointheight));
  path.checkpointspare = table(offsetof(trakdatablock, checkpointspare));
  path.signyaw = table(offsetof(trakdatablock, signyaw));
  path.checkpoints = table(offsetof(trakdatablock, checkpoints));
  path.signs = table(offsetof(trakdatablock, signs));
  path.entrytile = table(offsetof(trakdatablock, entrytile));
  path.entrylane = table(offsetof(trakdatablock, entrylane));
  path.signmap = table(offsetof(trakdatablock, signmap));
  path.entrycolumn = table(offsetof(trakdatablock, entrycolumn));
  path.entryrow = table(offsetof(trakdatablock, entryrow));
  path.signkind = table(offsetof(trakdatablock, signkind));
  race::trackpath::settables(path);
  race::opponent::setroutetable(table(offsetof(trakdatablock, opponentroute)));
  race::setdragtables(table(offsetof(trakdatablock, playerdrag)),
                      table(offsetof(trakdatablock, opponentdrag)));
  race::ground::settrack(table(offsetof(trakdatablock, tiles)));
  race::racetimer::setinputlog(table(offsetof(trakdatablock, inputlog)));
}

void reservetrakdata() {
  st.trakdata = engine::memory::reservebytes("trakdata", trakdatabytes);
  settablepointers();
}

void setinitialgame() {
  race::racetimer::resetraceflags();
  engine::random::setrandomstate(initialseed);
  gamesetup::gamesetup& setup = gamesetup::currentsetup();
  std::strncpy(setup.trackname, "DEFAULT", gamesetup::tracknamebytes);
  gamesetup::setdefaultsetup();
}

void loadtrack() {
  const std::string path = gamesetup::trackfilename(st.tracksfolder, gamesetup::currentsetup().trackname);
  gamesetup::readtrack(path.c_str(), trakdatatable(offsetof(trakdatablock, tiles)), true);
}

// The title pass loads the track on its first run. The title sequence, the
// menus and the road of a race come with their own modules; until they are
// there the game ends after the first title pass.
void outerloop() { loadtrack(); }

void normalend() {
  engine::random::removedividetrap();
  engine::timer::restoretimer();
  engine::sound::unloadsounddriver();
  engine::keyboard::restorekeyboard();
  engine::input::numlockon();
  engine::display::restoretextmode();
}

}  // namespace

void buildgridtables() {
  for (int k = 0; k < gridsize; ++k) {
    const auto reversed = static_cast<int16_t>(gridsize - 1 - k);
    st.grid.reversedrowstart[k] = static_cast<int16_t>(reversed * gridsize);
    st.grid.rowstart[k] = static_cast<int16_t>(k * gridsize);
    st.grid.reversedrowcoordinate[k] = static_cast<int16_t>(reversed * tileunits);
    st.grid.reversedrowcentre[k] = static_cast<int16_t>(reversed * tileunits + tileunits / 2);
    st.grid.rowcoordinate[k] = static_cast<int16_t>(k * tileunits);
    st.grid.rowcentre[k] = static_cast<int16_t>(k * tileunits + tileunits / 2);
    st.grid.columncoordinate[k] = static_cast<int16_t>(k * tileunits);
    st.grid.columncentre[k] = static_cast<int16_t>(k * tileunits + tileunits / 2);
  }
}

const gridtables& grid() { return st.grid; }
pc::farptr trakdata() { return st.trakdata; }
char* tracksfolder() { return st.tracksfolder; }
char* replaysfolder() { return st.replaysfolder; }

void readswitches(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '/') readswitch(argv[i]);
  }
}

bool hercules() { return st.hercules; }
bool nosound() { return st.nosound; }
const char* sounddrivercode() { return st.sounddriver; }
performancesettings& performance() { return st.performance; }

void gamestartup(int argc, char** argv) {
  engine::keyboard::initkeyboard();
  engine::input::numlockoff();
  engine::keyboard::getkey();
  engine::hotkeydialogs::registerhotkeys();
  if (display().startup.sparememory) engine::memory::initmemoryspare(display().startup.sparememory);
  else engine::memory::initmemory();
  engine::texts::setlanguage('e');
  readswitches(argc, argv);
  enterdisplaymode();
  engine::timer::inittimer();
  clearvisiblescreen();
  engine::input::initmouse(320, 200);
  loadsound();
  engine::random::randomizeseed();
}

int main(int argc, char** argv) {
  gamestartup(argc, argv);
  engine::random::installdividetrap();
  buildgridtables();
  st.mainresource = engine::texts::openresource("main");
  reservetrakdata();
  setinitialgame();
  outerloop();
  normalend();
  return 0;
}

}  // namespace frontend::startup
