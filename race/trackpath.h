// The track path analysis: checks that a track can be driven and turns it
// into the path tables of the race: the entries from the start/finish piece
// around the circuit with their branches, the start, the checkpoints and the
// direction signs.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace race::trackpath {

constexpr int maxentries = 900;
constexpr int tableentries = 901;
constexpr int maxcheckpoints = 64;
constexpr int maxsigns = 48;
constexpr int maxbranches = 64;
constexpr uint8_t nosign = 255;

enum error : uint16_t {
  drivable = 0,
  nostart = 1,          // no start/finish piece
  inneredge = 2,        // a multi-cell piece entered through an inner edge, or a broken piece
  twostarts = 3,
  wronglevel = 4,
  oppositedirection = 5,
  toomanyentries = 6,
  noreturn = 7,         // the path never returns to the start, or runs into nothing
  toomanybranches = 8,
  shortrunup = 9,       // a jump after fewer than two plain lanes
  longjump = 10,
  terrainedges = 11,    // terrain edges do not match, or the ground data is out of range
};

// Where the tables live (the trakdata block): words unless stated.
struct pathtables {
  pc::farptr next;              // 901, -1 none
  pc::farptr alternative;       // 901, -1 none
  pc::farptr checkpointheight;  // 64
  pc::farptr checkpointspare;   // 64, set to 0
  pc::farptr signyaw;           // 48
  pc::farptr checkpoints;       // 64 x (x, y, z)
  pc::farptr signs;             // 48 x (x, y, z)
  pc::farptr entrytile;         // 901 bytes
  pc::farptr entrylane;         // 901 bytes: lane in bits 0..3, bit 4 driven B to A
  pc::farptr signmap;           // 901 bytes, by tile layout index, 255 none
  pc::farptr entrycolumn;       // 901 bytes
  pc::farptr entryrow;          // 901 bytes
  pc::farptr signkind;          // 48 bytes: 0 left sign, 1 right sign
};
void settables(const pathtables& tables);
const pathtables& tables();

// Analyses the track of race::ground::settrack. May change it: every stored
// tile code from 182 to 252 becomes 4.
uint16_t buildtrackpath();

struct pathsummary {
  int16_t length;
  int16_t checkpointcount;
  int16_t signcount;
  uint8_t startcolumn, startrow;
  int16_t startangle;
  uint8_t startonplateau;
  uint8_t cursorcolumn, cursorrow;  // the editor's cell: start, or where the analysis stopped
};
const pathsummary& summary();
// For a path laid out by other means (the title's intro drive).
void setsummary(const pathsummary& s);

}  // namespace race::trackpath
