/*
 * Checks the grid, then walks it from the start piece and writes each lane it follows as one
 * numbered entry. walk() asks matchlanes() which lanes of the entered cell fit, follows the first,
 * stacks a second as a branch, and returns to the stack when the current lane ends. A failed check
 * throws a stop, which buildtrackpath() turns into the returned code and the cursor cell.
 * settables() must run before buildtrackpath(), because the steps write straight into those
 * tables. Their order matters: terrain, start, walk, then checkpoints spread over the finished
 * entries.
 */
#include "race/trackpath.h"

#include <cstddef>
#include <span>

#include "engine/fixmath.h"
#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/ground.h"
#include "race/piecetable.h"

namespace race::trackpath {
namespace {

namespace pt = race::piecetable;
using race::ground::terrainat;
using race::ground::tileat;

using frontend::gamesetup::gridsize;
constexpr int16_t none = -1;
constexpr uint8_t lastterrain = 18;
constexpr uint8_t lastbackground = 4;
constexpr int backgroundoffset = 900;

#pragma pack(push, 1)
// A second lane waiting to be followed, with the walker's state just before it. The heading is
// left out because the lane's exit side sets a new one.
struct branchrecord {
  uint8_t column, row, tile, lane, direction, level;
  int16_t previous;
  uint8_t plain;
  uint8_t previouscolumn, previousrow, previoustile, previouslane, previousdirection;
};
#pragma pack(pop)
static_assert(sizeof(branchrecord) == 14);
static_assert(offsetof(branchrecord, previous) == 6);
static_assert(offsetof(branchrecord, previouscolumn) == 9);
constexpr uint32_t branchblockbytes = maxbranches * sizeof(branchrecord);  // 896

// Where the walk stands.
struct walker {
  int column = 0, row = 0;
  int16_t heading = 0;
  uint8_t level = 0;
  int16_t previous = none;
  int jumps = 0;
  // Steps since the last lane with a sign marker, jumped cells included; both run-ups and signs
  // depend on it.
  int plain = 0;
  // Set once the walk meets entry 0 again and kept when a branch is popped, so one returning
  // branch is enough.
  bool closed = false;
  int previouscolumn = 0, previousrow = 0;
  uint8_t previoustile = 0, previouslane = 0, previousdirection = 0;
};

// A lane the walk takes: the piece's cell, code, lane and direction.
struct lanechoice {
  uint8_t tile;
  uint8_t lane;
  uint8_t direction;  // 0: A to B, 1: B to A
};

struct pathstate {
  pathtables tables;
  pathsummary info;
  // By owner cell: 1 once a lane there is an entry, which spares matchlanes() a search of the
  // path.
  uint8_t visited[tableentries];
  uint8_t checkpointcolumn[maxcheckpoints], checkpointrow[maxcheckpoints];
  pc::farptr branchblock;
  int branchcount;
};
pc::modulestate<pathstate> self;

struct stop {
  uint16_t code;
  int column, row;
};
[[noreturn]] void fail(uint16_t code, int column, int row) { throw stop{code, column, row}; }

using engine::fixmath::wrap16;
bool ingrid(int column, int row) { return column >= 0 && column < gridsize && row >= 0 && row < gridsize; }
// Counts from the bottom row up: column 0, row 29 gives 0 and column 29, row 0 gives 899.
int cellindex(int column, int row) { return 30 * (29 - row) + column; }
bool isfiller(uint8_t tile) { return tile >= pt::fillerdiagonal; }

void putword(pc::farptr table, int i, int16_t v) { pc::poke16(table + 2 * i, static_cast<uint16_t>(v)); }
int16_t getword(pc::farptr table, int i) { return static_cast<int16_t>(pc::peek16(table + 2 * i)); }
void putpoint(pc::farptr table, int i, int16_t x, int16_t y, int16_t z) {
  putword(table, 3 * i, x);
  putword(table, 3 * i + 1, y);
  putword(table, 3 * i + 2, z);
}

const pt::lanerecord& lanerecordof(uint8_t tile, uint8_t lane) { return pt::lanes(pt::piece(tile))[lane]; }
// A lane driven B to A has its own waypoints only when the second list is nonzero; otherwise both
// directions share one.
uint16_t listof(const pt::lanerecord& l, uint8_t direction) {
  return direction == 1 && l.altwaypointlist != 0 ? l.altwaypointlist : l.waypointlist;
}

// Terrain edge classes must agree between neighbours.
struct edges {
  uint8_t left, right, top, bottom;
};
// Indexed by terrain code. Code 7 has right class 2, so only 7, 11 or 18, whose left class is 2,
// may stand to its right.
constexpr edges edgeclass[lastterrain + 1] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {1, 1, 1, 1}, {2, 2, 1, 0}, {1, 0, 5, 5}, {3, 3, 0, 1}, {0, 1, 4, 4}, {2, 0, 5, 0},
    {3, 0, 0, 5}, {0, 3, 0, 4}, {0, 2, 4, 0}, {1, 2, 1, 5}, {1, 3, 5, 1}, {3, 1, 4, 1},
    {2, 1, 1, 4},
};

// The range pass covers the whole grid first, because the later passes index edgeclass with the
// codes unchecked. A mismatch is reported at the right or lower cell of the pair.
void checkterrain() {
  for (int row = 0; row < gridsize; ++row)
    for (int column = 0; column < gridsize; ++column)
      if (terrainat(column, row) > lastterrain) fail(terrainedges, column, row);
  for (int row = 0; row < gridsize; ++row)
    for (int column = 1; column < gridsize; ++column)
      if (edgeclass[terrainat(column - 1, row)].right != edgeclass[terrainat(column, row)].left)
        fail(terrainedges, column, row);
  for (int column = 0; column < gridsize; ++column)
    for (int row = 1; row < gridsize; ++row)
      if (edgeclass[terrainat(column, row - 1)].bottom != edgeclass[terrainat(column, row)].top)
        fail(terrainedges, column, row);
}

int16_t startangle(uint8_t tile) {
  switch (tile) {
    case 1: case 134: case 147: return 0;
    case 136: case 149: case 180: return 256;
    case 135: case 148: case 179: return 512;
    case 137: case 150: case 181: return 768;
    default: return none;
  }
}

// Finds the start piece, with the checks that keep the walk inside its tables.
void findstart(pc::farptr track) {
  bool found = false;
  for (int row = 0; row < gridsize; ++row) {
    for (int column = 0; column < gridsize; ++column) {
      uint8_t tile = tileat(column, row);
      if (isfiller(tile)) {
        ground::ownercell owner;
        if (!ground::resolvefiller(column, row, owner)) fail(inneredge, column, row);
        continue;
      }
      if (tile >= pt::firstslopecode) {
        tile = 4;
        pc::poke8(track + cellindex(column, row), tile);
      }
      // The cars' codes would draw a car as a piece, and the opponent's shapes may not be loaded.
      if (tile == 2 || tile == 3) fail(inneredge, column, row);
      int16_t angle = startangle(tile);
      if (angle == none) continue;
      if (found) fail(twostarts, column, row);
      found = true;
      self.info.startcolumn = static_cast<uint8_t>(column);
      self.info.startrow = static_cast<uint8_t>(row);
      self.info.startangle = angle;
      self.info.startonplateau = terrainat(column, row) == 6;
    }
  }
  if (!found) fail(nostart, 0, 0);
}

// The side through which the walk enters a cell, 0 for none.
uint8_t entryside(uint8_t tile, int16_t heading) {
  int h = (heading >> 8) & 3;
  // Sides 1 to 4 are top, bottom, right and left; 5 to 12 are outer edges of multi-cell pieces. A
  // zero is an inner edge, as for a diagonal filler entered from above.
  static constexpr uint8_t ordinary[4] = {2, 4, 1, 3};
  static constexpr uint8_t diagonal[4] = {12, 0, 0, 9};
  static constexpr uint8_t below[4] = {11, 6, 0, 7};
  static constexpr uint8_t right[4] = {10, 0, 5, 8};
  switch (tile) {
    case pt::fillerdiagonal: return diagonal[h];
    case pt::fillerbelow: return below[h];
    case pt::fillerright: return right[h];
    default: return ordinary[h];
  }
}

// Moves a cell by n cells in a heading's direction.
void advance(int& column, int& row, int16_t heading, int n) {
  switch ((heading >> 8) & 3) {
    case 0: row -= n; break;
    case 1: column += n; break;
    case 2: row += n; break;
    default: column -= n; break;
  }
}

// The move to the next cell through an exit side.
void leave(walker& w, uint8_t side) {
  struct move {
    int8_t columns, rows;
    int16_t heading;
  };
  // Offsets count from the owner's cell, where matchlanes() has put the walker. Side 9, right of
  // the lower right cell, leads from (5, 7) to (7, 8) with heading 256. Side 0 stays put.
  static constexpr move moves[13] = {
      {0, 0, 0},    {0, -1, 0},   {0, 1, 512},  {1, 0, 256}, {-1, 0, 768}, {1, -1, 0},  {-1, 1, 768},
      {1, 1, 256},  {2, 0, 256},  {2, 1, 256},  {1, 1, 512}, {0, 2, 512},  {1, 2, 512},
  };
  const move& m = moves[side <= 12 ? side : 0];
  w.column += m.columns;
  w.row += m.rows;
  w.heading = m.heading;
}

// Masks off the direction bit, so a lane already driven the other way is found too and
// matchlanes() can refuse it.
int16_t findentry(int column, int row, uint8_t lane) {
  for (int16_t j = 0; j < self.info.length; ++j) {
    if (pc::peek8(self.tables.entrycolumn + j) == column && pc::peek8(self.tables.entryrow + j) == row &&
        (pc::peek8(self.tables.entrylane + j) & 15) == lane)
      return j;
  }
  return none;
}

// The first link out of an entry becomes its next, a later one its alternative. The very first
// entry has no predecessor and links nothing.
void link(int16_t from, int16_t to) {
  if (from < 0) return;
  if (getword(self.tables.next, from) == none) putword(self.tables.next, from, to);
  else putword(self.tables.alternative, from, to);
}

void pushbranch(const walker& w, const lanechoice& c) {
  if (self.branchcount >= maxbranches) fail(toomanybranches, w.column, w.row);
  branchrecord b{static_cast<uint8_t>(w.column), static_cast<uint8_t>(w.row), c.tile, c.lane, c.direction, w.level,
                 w.previous, static_cast<uint8_t>(w.plain), static_cast<uint8_t>(w.previouscolumn),
                 static_cast<uint8_t>(w.previousrow), w.previoustile, w.previouslane, w.previousdirection};
  pc::write(self.branchblock + self.branchcount * static_cast<int32_t>(sizeof b), &b, sizeof b);
  ++self.branchcount;
}

bool popbranch(walker& w, lanechoice& c) {
  if (self.branchcount == 0) return false;
  --self.branchcount;
  branchrecord b;
  pc::read(self.branchblock + self.branchcount * static_cast<int32_t>(sizeof b), &b, sizeof b);
  w.column = b.column, w.row = b.row, w.level = b.level, w.previous = b.previous, w.plain = b.plain;
  w.previouscolumn = b.previouscolumn, w.previousrow = b.previousrow;
  w.previoustile = b.previoustile, w.previouslane = b.previouslane, w.previousdirection = b.previousdirection;
  // A branch pushed after a jump counts as landed: had the jump been too long, follow() would have
  // failed on the first lane before this one could be popped.
  w.jumps = 0;
  c = {b.tile, b.lane, b.direction};
  return true;
}

// Puts the sign at the previous lane, one piece ahead of the marked one, with that lane's own
// point, cell and orientation.
void placesign(const walker& w, const pt::lanerecord& current, uint8_t direction) {
  int16_t n = self.info.signcount;
  const pt::lanerecord& before = lanerecordof(w.previoustile, w.previouslane);
  pt::waypoint p = pt::listpoint(listof(before, w.previousdirection),
                                 w.previousdirection == 0 ? pt::signatob : pt::signbtoa);
  int16_t rx, rz;
  ground::referencepoint(w.previouscolumn, w.previousrow, w.previoustile, rx, rz);
  ground::turnpoint(before.orientation, p.x, p.z);
  int16_t y = wrap16(p.y + (terrainat(w.previouscolumn, w.previousrow) == 6 ? 450 : 0));
  putpoint(self.tables.signs, n, wrap16(p.x + rx), y, wrap16(p.z + rz));
  putword(self.tables.signyaw, n, wrap16(before.orientation + (w.previousdirection == 1 ? 512 : 0)));
  // Driving B to A mirrors the lane: marker 2 means right from A to B but left from B to A, and
  // marker 1 the reverse.
  bool right = (current.signmarker == 2 && direction == 0) || (current.signmarker == 1 && direction == 1);
  pc::poke8(self.tables.signkind + n, right ? 1 : 0);
  pc::poke8(self.tables.signmap + cellindex(w.previouscolumn, w.previousrow), static_cast<uint8_t>(n));
  self.info.signcount = wrap16(n + 1);
}

// Records the lane as a new entry and moves on through its exit.
void follow(walker& w, const lanechoice& c) {
  // Two jumps mean a gap of two cells: the walk may find a lane beyond it but must not take it.
  if (w.jumps > 1) fail(longjump, w.column, w.row);
  w.jumps = 0;
  self.visited[cellindex(w.column, w.row)] = 1;
  int16_t n = self.info.length;
  pc::poke8(self.tables.entrytile + n, c.tile);
  pc::poke8(self.tables.entrycolumn + n, static_cast<uint8_t>(w.column));
  pc::poke8(self.tables.entryrow + n, static_cast<uint8_t>(w.row));
  pc::poke8(self.tables.entrylane + n, static_cast<uint8_t>(16 * c.direction + c.lane));
  link(w.previous, n);
  const pt::lanerecord& l = lanerecordof(c.tile, c.lane);
  if (l.signmarker == 0) {
    ++w.plain;
  } else {
    // More than three plain steps also guarantee a previous lane for placesign() to use. Once 48
    // signs stand, further ones are left out without an error.
    if ((l.signmarker == 1 || l.signmarker == 2) && w.plain > 3 && self.info.signcount < maxsigns)
      placesign(w, l, c.direction);
    w.plain = 0;
  }
  self.info.length = wrap16(n + 1);
  // The tables have 901 slots, so index 900 could still be written above; reaching it means the
  // path is too long.
  if (n == maxentries) fail(toomanyentries, w.column, w.row);
  w.level = c.direction == 0 ? l.levelb : l.levela;
  w.previous = n;
  w.previouscolumn = w.column, w.previousrow = w.row;
  w.previoustile = c.tile, w.previouslane = c.lane, w.previousdirection = c.direction;
  leave(w, c.direction == 0 ? l.sideb : l.sidea);
}

// Steps 5a and 5b: the lanes of the cell the walk has entered. Returns how
// many of them are new to the path; the others close onto it.
int matchlanes(walker& w, lanechoice choices[2]) {
  int count = 0;
  if (!ingrid(w.column, w.row)) return 0;
  uint8_t g = tileat(w.column, w.row);
  uint8_t terrain = terrainat(w.column, w.row);
  if (g != 0 && terrain >= 7 && terrain <= 10) g = pt::slopeelement(terrain, g);
  uint8_t side = entryside(g, w.heading);
  if (isfiller(g)) {
    ground::ownercell owner;
    if (!ground::resolvefiller(w.column, w.row, owner)) fail(inneredge, w.column, w.row);
    // An inner edge is an error only when driven into; a jump that comes down on one simply finds
    // no lane.
    if (side == 0 && w.jumps == 0) fail(inneredge, w.column, w.row);
    // From here the owner's cell stands for the whole piece, so visited marks and entries agree
    // whichever cell was entered. jump() is unaffected, as it counts from the previous cell.
    w.column = owner.column, w.row = owner.row, g = owner.tile;
  }
  if (side == 0 || g == 0) return 0;
  std::span<const pt::lanerecord> lanes = pt::lanes(pt::piece(g));
  for (uint8_t i = 0; i < lanes.size(); ++i) {
    uint8_t direction;
    if (side == lanes[i].sidea) {
      if (w.level != lanes[i].levela) fail(wronglevel, w.column, w.row);
      direction = 0;
    } else if (side == lanes[i].sideb) {
      if (w.level != lanes[i].levelb) fail(wronglevel, w.column, w.row);
      direction = 1;
    } else {
      continue;
    }
    int16_t j = self.visited[cellindex(w.column, w.row)] ? findentry(w.column, w.row, i) : none;
    if (j == none) {
      choices[count++] = {g, i, direction};
      continue;
    }
    if ((pc::peek8(self.tables.entrylane + j) >> 4) != direction) fail(oppositedirection, w.column, w.row);
    link(w.previous, j);
    // Entry 0 is the start lane; joining the path elsewhere adds a link but does not close the
    // circuit.
    if (j == 0) w.closed = true;
  }
  return count;
}

// A jump on from the last cell followed, one cell farther each time; false
// when the walk cannot jump.
bool jump(walker& w) {
  if (!ingrid(w.column, w.row) || w.level != pt::elevatedlevel || w.jumps >= 2) return false;
  if (w.plain < 2) fail(shortrunup, w.column, w.row);
  ++w.plain;
  ++w.jumps;
  w.column = w.previouscolumn;
  w.row = w.previousrow;
  // Measured from the previous cell, not the current one: the first jump lands 2 cells on,
  // skipping one, the second 3 cells on.
  advance(w.column, w.row, w.heading, w.jumps + 1);
  return true;
}

// Enters the start cell as if coming from behind it, so its lane becomes entry 0. Each turn adds
// an entry or uses up one of two jumps, and entries are limited, so the loop ends.
void walk() {
  walker w;
  w.column = self.info.startcolumn;
  w.row = self.info.startrow;
  w.heading = self.info.startangle;
  for (;;) {
    lanechoice choices[2];
    int count = matchlanes(w, choices);
    if (count > 0) {
      if (count > 1) pushbranch(w, choices[1]);
      follow(w, choices[0]);
      continue;
    }
    // Nothing to follow: an elevated lane jumps on, also when it has just
    // closed onto the path; a jump over two cells ends where it landed.
    if (jump(w)) continue;
    if (w.jumps > 1) fail(longjump, w.column, w.row);
    // A lane that ends (an entry without a next link) leaves the rest to the
    // branches still waiting.
    lanechoice popped;
    if (popbranch(w, popped)) {
      follow(w, popped);
      continue;
    }
    if (!w.closed) fail(noreturn, w.column, w.row);
    return;
  }
}

void placecheckpoints() {
  int16_t length = self.info.length;
  // One checkpoint for every three entries, 64 at most: 100 entries give 33, 300 give 64. Under
  // three entries n is 0, and the loop with its division is never entered.
  int16_t n = length / 3 < maxcheckpoints ? wrap16(length / 3) : wrap16(maxcheckpoints);
  int16_t placed = 0;
  for (int16_t j = 0; j < n; ++j) {
    // Spreads them evenly over the entries: with 300 entries, j = 1 gives 300 / 64 = 4 and j = 63
    // gives 295.
    int16_t h = wrap16(static_cast<int32_t>(j) * length / n);
    uint8_t column = pc::peek8(self.tables.entrycolumn + h), row = pc::peek8(self.tables.entryrow + h);
    bool taken = false;
    for (int16_t k = 0; k < placed; ++k)
      taken |= self.checkpointcolumn[k] == column && self.checkpointrow[k] == row;
    // A cell passed more than once keeps one checkpoint, so fewer than n may be placed, but
    // without gaps in the tables.
    if (taken) continue;
    uint8_t tile = pc::peek8(self.tables.entrytile + h), mark = pc::peek8(self.tables.entrylane + h);
    const pt::lanerecord& l = lanerecordof(tile, mark & 15);
    pt::waypoint p = pt::listpoint(listof(l, static_cast<uint8_t>(mark >> 4)), pt::checkpointoffset);
    ground::turnpoint(l.orientation, p.x, p.z);
    int16_t rx, rz;
    ground::referencepoint(column, row, tile, rx, rz);
    int16_t height = terrainat(column, row) == 6 ? 450 : 0;
    putpoint(self.tables.checkpoints, placed, wrap16(p.x + rx), wrap16(p.y + height), wrap16(p.z + rz));
    putword(self.tables.checkpointheight, placed, height);
    putword(self.tables.checkpointspare, placed, 0);
    self.checkpointcolumn[placed] = column;
    self.checkpointrow[placed] = row;
    ++placed;
  }
  self.info.checkpointcount = placed;
}

// Clears what an earlier run left. link() tells a first link from a second by the none stored
// here.
void reset() {
  self.info.length = 0;
  self.info.checkpointcount = 0;
  self.info.signcount = 0;
  self.branchcount = 0;
  for (int i = 0; i < tableentries; ++i) {
    pc::poke8(self.tables.signmap + i, nosign);
    putword(self.tables.next, i, none);
    putword(self.tables.alternative, i, none);
    self.visited[i] = 0;
  }
}

// The walk can stop outside the grid, but the cursor must be a cell: column 30 becomes 29 and row
// -1 becomes 0.
uint8_t clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 29 ? 29 : v); }

}  // namespace

void settables(const pathtables& tables) { self.tables = tables; }
const pathtables& tables() { return self.tables; }

uint16_t buildtrackpath() {
  self.branchblock = engine::memory::reservebytes("tcomp", branchblockbytes);
  uint16_t code = drivable;
  try {
    reset();
    pc::farptr track = ground::trackblock();
    if (pc::peek8(track + backgroundoffset) > lastbackground) fail(terrainedges, 0, 0);
    checkterrain();
    findstart(track);
    walk();
    self.info.cursorcolumn = self.info.startcolumn;
    self.info.cursorrow = self.info.startrow;
    placecheckpoints();
  } catch (const stop& s) {
    code = s.code;
    self.info.cursorcolumn = clamp(s.column);
    self.info.cursorrow = clamp(s.row);
  }
  engine::memory::freememory(self.branchblock);
  return code;
}

const pathsummary& summary() { return self.info; }
void setsummary(const pathsummary& s) { self.info = s; }

}  // namespace race::trackpath
