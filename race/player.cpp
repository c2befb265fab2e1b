#include "race/player.h"

#include <algorithm>
#include <array>

#include "race/opponent.h"
#include "race/piecetable.h"
#include "race/simulation.h"
#include "race/trackpath.h"

namespace race::player {

namespace {

constexpr int gridsize = 30;
constexpr int16_t none = -1;

struct playerstate {
  uint8_t penaltytimer = 0;
  uint16_t lastpenalty = 0;
  // The search of trackprogress: a flag per path entry, and the pending
  // alternatives. Every entry is taken at most once, and each taking pushes
  // at most one alternative, so the stack never fills.
  std::array<uint8_t, trackpath::tableentries> visited{};
  struct pending {
    int16_t entry, count;
  };
  std::array<pending, 2 * trackpath::tableentries> stack{};
};
playerstate self;

int16_t pathlength() { return trackpath::summary().length; }
bool isentry(int16_t e) { return e >= 0 && e < pathlength(); }
int16_t link(pc::farptr table, int16_t e) {
  return isentry(e) ? static_cast<int16_t>(pc::peek16(table + 2 * e)) : none;
}
int16_t nextof(int16_t e) { return link(trackpath::tables().next, e); }
int16_t alternativeof(int16_t e) { return link(trackpath::tables().alternative, e); }

// The cells a path entry's piece covers.
struct cells {
  int16_t column1, column2, row1, row2;
};
cells cellsof(int16_t e) {
  const trackpath::pathtables& t = trackpath::tables();
  int16_t column = pc::peek8(t.entrycolumn + e), row = pc::peek8(t.entryrow + e);
  uint8_t covers = piecetable::piece(pc::peek8(t.entrytile + e)).cells;
  return {column, static_cast<int16_t>(covers & piecetable::twocolumns ? column + 1 : column), row,
          static_cast<int16_t>(covers & piecetable::tworows ? row + 1 : row)};
}
bool within(const cells& c, int column, int row) {
  return (column == c.column1 || column == c.column2) && (row == c.row1 || row == c.row2);
}
void storecells(simstate& sim, const cells& c) {
  sim.elementcolumn1 = c.column1, sim.elementcolumn2 = c.column2;
  sim.elementrow1 = c.row1, sim.elementrow2 = c.row2;
}

}  // namespace

uint8_t trackprogress(int16_t& entry, int16_t& steps) {
  simstate& sim = simulation::state();
  const carstate& car = sim.player;
  int column = car.x >> 16, row = 29 - (car.z >> 16);
  if (within({sim.elementcolumn1, sim.elementcolumn2, sim.elementrow1, sim.elementrow2}, column, row)) {
    steps = 0;
    return 0;
  }
  if (column < 0 || column >= gridsize || row < 0 || row >= gridsize) {
    steps = offtrack;
    return 1;
  }
  self.visited.fill(0);
  int depth = 0;
  int16_t candidate = none, candidatecount = 0;
  int16_t b = entry, c = 0;
  for (;;) {
    int16_t x = nextof(b);
    // A dead end (no next link) is passed over like an entry already seen.
    if (!isentry(x) || self.visited[x]) {
      if (depth == 0) break;
      b = self.stack[--depth].entry;
      c = self.stack[depth].count;
      continue;
    }
    self.visited[x] = 1;
    bool reportsb = false;
    cells xc = cellsof(x);
    if (within(xc, column, row)) {
      reportsb = alternativeof(b) != none;
      int16_t found = reportsb ? b : x;
      storecells(sim, xc);
      if (c <= 0) {
        entry = found;
        steps = c;
        return 1;
      }
      if (candidate == none || c < candidatecount) candidate = found, candidatecount = c;
    }
    if (alternativeof(b) != none && depth < static_cast<int>(self.stack.size()))
      self.stack[depth++] = {alternativeof(b), c};
    if (!reportsb) b = x;
    if (b == 0) {
      c = -1;
    } else if (c != -1) {
      ++c;
    }
  }
  if (candidate != none) {
    entry = candidate;
    steps = candidatecount;
    return 1;
  }
  storecells(sim, {static_cast<int16_t>(column), static_cast<int16_t>(column), static_cast<int16_t>(row),
                   static_cast<int16_t>(row)});
  steps = offtrack;
  return 1;
}

void firstwaypoint() {
  simstate& sim = simulation::state();
  carstate& car = sim.player;
  opponent::pathwaypoint(car.routeplace, car.waypoint, car.waypointcounter, nullptr);
  ++car.waypointcounter;
}

uint8_t penaltytimer() { return self.penaltytimer; }
uint16_t lastpenalty() { return self.lastpenalty; }
void clearpenalty() { self.penaltytimer = 0, self.lastpenalty = 0; }

}  // namespace race::player
