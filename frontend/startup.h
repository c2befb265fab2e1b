// The game's start-up: gamestartup brings the machine layer up in a fixed
// order and measures the machine, and beside it stand what start-up leaves
// for the whole run: the grid tables, the two folder strings and the
// switches of the command line.
#pragma once

#include <cstdint>

#include "engine/performance.h"
#include "frontend/gamesetup.h"

namespace frontend::startup {

// The eight grid tables, 30 words each, for k = 0..29.
using gamesetup::gridsize;
constexpr int16_t tileunits = 1024;
struct gridtables {
  int16_t reversedrowstart[gridsize];       // (29 - k) * 30
  int16_t rowstart[gridsize];               // k * 30
  int16_t reversedrowcoordinate[gridsize];  // (29 - k) * 1024
  int16_t reversedrowcentre[gridsize];      // (29 - k) * 1024 + 512
  int16_t rowcoordinate[gridsize];          // k * 1024
  int16_t rowcentre[gridsize];              // k * 1024 + 512
  int16_t columncoordinate[gridsize];       // k * 1024
  int16_t columncentre[gridsize];           // k * 1024 + 512
};
void buildgridtables();
const gridtables& grid();

// The tracks and high-score folder and the replays folder (empty: the current
// directory), trakdata::folderbytes each with the NUL.
char* tracksfolder();
char* replaysfolder();

// Command-line switches: "/h" Hercules graphics, "/ns" no music and effects,
// "/sXY" the sound driver code XY15 ("sb" in any case gives ad15).
void readswitches(int argc, char** argv);
bool hercules();
bool nosound();
const char* sounddrivercode();

// Performance settings: the speed test writes them, the performance dialog
// changes them, the race reads them.
using performancesettings = engine::performance::performancesettings;
performancesettings& performance();

// Keyboard, hot keys, memory, switches, screen, timer, mouse, sound driver,
// disk-error box, pointer, speed test, random stir and the 3D materials. A
// sound driver that does not start ends the program with exit code 1.
void gamestartup(int argc, char** argv);

}  // namespace frontend::startup
