// The trakdata block: the tables of the track, its path, the opponent's
// route, the drag tables, the high scores and the replay, fixed and back to
// back in one block (race/tables.h reserves it). The replay header, the two
// halves of the track block and the input log stand exactly as in a replay
// file, which is read and written there in one piece.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/gamesetup.h"

namespace frontend::trakdata {

constexpr int pathentries = 901;
constexpr int folderbytes = 81;  // a folder string with its NUL
struct layout {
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
  uint8_t replayheader[sizeof(gamesetup::gamesetup)];
  uint8_t tiles[gamesetup::cells + 1];    // tile codes and the background byte
  uint8_t terrain[gamesetup::cells + 1];  // terrain codes and the trailing byte
  uint8_t inputlog[12000];
  uint8_t entrytile[pathentries];
  uint8_t entrylane[pathentries];
  uint8_t signmap[pathentries];  // by cell
  uint8_t backuptrack[sizeof(gamesetup::trackblock)];
  uint8_t backuptracksfolder[folderbytes];
  uint8_t backupreplaysfolder[folderbytes];
  uint8_t entrycolumn[pathentries];
  uint8_t entryrow[pathentries];
  uint8_t signkind[48];
};
constexpr uint32_t blockbytes = 27635;
static_assert(sizeof(layout) == blockbytes);
static_assert(offsetof(layout, alternativeentry) == 1802);
static_assert(offsetof(layout, opponentroute) == 3604);
static_assert(offsetof(layout, playerdrag) == 5406);
static_assert(offsetof(layout, checkpoints) == 6014);
static_assert(offsetof(layout, highscores) == 6686);
static_assert(offsetof(layout, dialogbackground) == 7050);
static_assert(offsetof(layout, replayheader) == 7290);
static_assert(offsetof(layout, tiles) == 7316);
static_assert(offsetof(layout, terrain) == 8217);
static_assert(offsetof(layout, inputlog) == 9118);
static_assert(offsetof(layout, entrytile) == 21118);
static_assert(offsetof(layout, signmap) == 22920);
static_assert(offsetof(layout, backuptrack) == 23821);
static_assert(offsetof(layout, backupreplaysfolder) == 25704);
static_assert(offsetof(layout, entrycolumn) == 25785);
static_assert(offsetof(layout, signkind) == 27587);
static_assert(offsetof(layout, terrain) - offsetof(layout, tiles) == offsetof(gamesetup::trackblock, terrain));
static_assert(offsetof(layout, inputlog) - offsetof(layout, replayheader) == 26 + 1802);

}  // namespace frontend::trakdata
