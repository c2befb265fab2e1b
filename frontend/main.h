// The game program's start-up and outer loop: gamestartup brings the machine
// layer up in a fixed order, main builds the shared tables, cuts the trakdata
// block into its tables and runs the game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/mcga/driver.h"
#include "platform/memory.h"

namespace frontend::startup {

// The eight grid tables, 30 words each, for k = 0..29.
constexpr int gridsize = 30;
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

// The trakdata block: fixed tables back to back. The replay header, the two
// halves of the track block and the input log stand exactly as in a replay
// file, which is read and written there in one piece.
constexpr int pathentries = 901;
constexpr int folderbytes = 81;  // a folder string with its NUL
struct trakdatablock {
  // Bytes only, since the tables stand at odd offsets too; the comments give
  // what each holds.
  uint8_t nextentry[2 * pathentries];         // words, -1 none
  uint8_t alternativeentry[2 * pathentries];  // words, -1 none
  uint8_t opponentroute[2 * pathentries];     // words
  uint8_t playerdrag[2 * 64];                 // words
  uint8_t opponentdrag[2 * 64];               // words
  uint8_t checkpointheight[2 * 64];           // a word per checkpoint
  uint8_t checkpointspare[2 * 64];            // a word per checkpoint
  uint8_t signyaw[2 * 48];                    // a word per sign
  uint8_t checkpoints[6 * 64];                // x, y, z words per checkpoint
  uint8_t signs[6 * 48];                      // x, y, z words per sign
  uint8_t highscores[7 * 52];
  uint8_t dialogbackground[240];
  uint8_t replayheader[26];  // a gamesetup
  uint8_t tiles[901];        // 900 tile codes and the background byte
  uint8_t terrain[901];      // 900 terrain codes and the trailing byte
  uint8_t inputlog[12000];
  uint8_t entrytile[pathentries];
  uint8_t entrylane[pathentries];
  uint8_t signmap[pathentries];  // by cell
  uint8_t backuptrack[1802];
  uint8_t backuptracksfolder[folderbytes];
  uint8_t backupreplaysfolder[folderbytes];
  uint8_t entrycolumn[pathentries];
  uint8_t entryrow[pathentries];
  uint8_t signkind[48];
};
constexpr uint32_t trakdatabytes = 27635;
static_assert(sizeof(trakdatablock) == trakdatabytes);
static_assert(offsetof(trakdatablock, alternativeentry) == 1802);
static_assert(offsetof(trakdatablock, opponentroute) == 3604);
static_assert(offsetof(trakdatablock, playerdrag) == 5406);
static_assert(offsetof(trakdatablock, checkpoints) == 6014);
static_assert(offsetof(trakdatablock, highscores) == 6686);
static_assert(offsetof(trakdatablock, dialogbackground) == 7050);
static_assert(offsetof(trakdatablock, replayheader) == 7290);
static_assert(offsetof(trakdatablock, tiles) == 7316);
static_assert(offsetof(trakdatablock, terrain) == 8217);
static_assert(offsetof(trakdatablock, inputlog) == 9118);
static_assert(offsetof(trakdatablock, entrytile) == 21118);
static_assert(offsetof(trakdatablock, signmap) == 22920);
static_assert(offsetof(trakdatablock, backuptrack) == 23821);
static_assert(offsetof(trakdatablock, backupreplaysfolder) == 25704);
static_assert(offsetof(trakdatablock, entrycolumn) == 25785);
static_assert(offsetof(trakdatablock, signkind) == 27587);
static_assert(offsetof(trakdatablock, inputlog) - offsetof(trakdatablock, replayheader) == 26 + 1802);

// The block (null until main reserves it), and a table inside it by its
// offset: trakdatatable(offsetof(trakdatablock, inputlog)).
pc::farptr trakdata();
inline pc::farptr trakdatatable(size_t offset) { return trakdata() + static_cast<int32_t>(offset); }

// The tracks and high-score folder and the replays folder (empty: the current
// directory), folderbytes each with the NUL.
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
struct performancesettings {
  uint8_t detail;              // 0 to 4, faster machines lower
  uint16_t tickratesetting;    // 10 or 20 ticks per second
  uint16_t tickrate;           // the next race's copy
  uint16_t partialupdatesetting;  // 0 or 1
  uint16_t partialupdate;         // working copy
};
performancesettings& performance();

void gamestartup(int argc, char** argv);
// The game: start-up, the outer loop, and the normal end; returns the exit code.
int main(int argc, char** argv);
// The entry of a game build: the game drawn through that build's driver, on
// the machine the environment chooses; returns the exit code.
int run(int argc, char** argv, const driver::entries& display);

}  // namespace frontend::startup
