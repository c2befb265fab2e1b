// The game setup (who drives which car against whom on which track, and how
// long the recording is) and the track block (tile grid, background, terrain
// grid), which is also the whole of a ".trk" track file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory.h"

namespace frontend::gamesetup {

constexpr int carid = 4;
constexpr int tracknamebytes = 9;  // up to 8 characters and NUL
constexpr uint8_t automatic = 1;
constexpr uint8_t nocar = 255;     // first byte of an opponent car id not chosen

// 26 bytes; also the first 26 bytes of a replay file.
struct gamesetup {
  char playercar[carid];
  uint8_t playerpaint;
  uint8_t playergearbox;  // 1 automatic, 0 manual
  uint8_t opponent;       // 0 none, 1 to 6 a computer driver
  char opponentcar[carid];
  uint8_t opponentpaint;
  uint8_t opponentgearbox;
  char trackname[tracknamebytes];
  uint8_t tickrate;  // 10 or 20
  uint8_t padding;
  uint16_t tickcount;  // input bytes recorded; 0 = none
};
static_assert(sizeof(gamesetup) == 26);
static_assert(offsetof(gamesetup, playerpaint) == 4);
static_assert(offsetof(gamesetup, opponent) == 6);
static_assert(offsetof(gamesetup, opponentcar) == 7);
static_assert(offsetof(gamesetup, opponentpaint) == 11);
static_assert(offsetof(gamesetup, trackname) == 13);
static_assert(offsetof(gamesetup, tickrate) == 22);
static_assert(offsetof(gamesetup, tickcount) == 24);

constexpr int gridsize = 30;
constexpr int cells = gridsize * gridsize;

// 1802 bytes. The tile layer starts with grid row 29, the terrain layer with
// row 0: see tileindex and terrainindex.
struct trackblock {
  uint8_t tiles[cells];
  uint8_t background;  // 0 desert, 1 tropical, 2 alpine, 3 city, 4 country
  uint8_t terrain[cells];
  uint8_t trailing;
};
static_assert(sizeof(trackblock) == 1802);
static_assert(offsetof(trackblock, background) == 900);
static_assert(offsetof(trackblock, terrain) == 901);
static_assert(offsetof(trackblock, trailing) == 1801);

// The part of a track that a saved track is compared on: tiles and background.
constexpr uint32_t comparedbytes = offsetof(trackblock, terrain);

constexpr int tileindex(int row, int column) { return (gridsize - 1 - row) * gridsize + column; }
constexpr int terrainindex(int row, int column) { return row * gridsize + column; }

// The current setup, and the defaults it gets once at start-up.
gamesetup& currentsetup();
void setdefaultsetup();

// folder (empty: the current directory) + name + ".trk".
std::string trackfilename(const std::string& folder, const char* name);

// Reads a track file into the track block at `block`; never more than the
// block's 1802 bytes, and a shorter file leaves the rest as it was. Fatal
// ("%s FILE ERROR\r") or returns false, by the flag.
bool readtrack(const char* path, pc::farptr block, bool fatal);
// Writes the 1802 bytes: 0 or the error of savefile.
uint16_t writetrack(const char* path, pc::farptr block);
// Whether the file holds the same tiles and background as the block, or
// cannot be read.
enum trackmatch { same, differs, unreadable };
trackmatch comparetrack(const char* path, pc::farptr block);

}  // namespace frontend::gamesetup
