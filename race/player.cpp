/*
 * Drives the player's car for one tick and then places it on the track path. updateplayercar moves
 * the car first, because trackcourse reads the new position; trackcourse gets the path entry under
 * the car from trackprogress and turns it into course state, penalties and laps. followwaypoints
 * then uses that state to choose a waypoint, from which the heading and the arrow are derived.
 * Results go to the shared simstate, while the penalty message values and the search's work arrays
 * stay in self.
 */
#include "race/player.h"

#include <algorithm>
#include <array>

#include "engine/fixmath.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/cardata.h"
#include "race/collisions.h"
#include "race/drivetrain.h"
#include "race/opponent.h"
#include "race/piecetable.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/trackpath.h"
#include "race/wheels.h"

namespace race::player {

namespace {

using frontend::gamesetup::gridsize;
constexpr int16_t none = -1;

struct playerstate {
  uint8_t penaltytimer = 0;
  uint16_t lastpenalty = 0;
  // The search of trackprogress: a flag per path entry, and the pending
  // alternatives: room for two per entry, more than one search can push.
  std::array<uint8_t, trackpath::tableentries> visited{};
  struct pending {
    int16_t entry, count;
  };
  std::array<pending, 2 * trackpath::tableentries> stack{};
};
pc::modulestate<playerstate> self;

bool isentry(int16_t e) { return e >= 0 && e < trackpath::summary().length; }
int16_t nextof(int16_t e) { return opponent::nextlink(e); }
int16_t alternativeof(int16_t e) { return opponent::alternativelink(e); }
// The argument order matters: trackcourse swaps the two to detect driving backwards. Without the
// test for none, an entry that has no alternative would seem to be followed by none.
bool follows(int16_t e, int16_t previous) {
  return e != none && (nextof(previous) == e || alternativeof(previous) == e);
}

// The cells a path entry's piece covers.
struct cells {
  // A side one cell long holds its value twice, so within needs no case for size: two columns at
  // column 5, row 7 give 5, 6, 7, 7.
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

// Walks the links forward from entry, with the alternatives on a stack, looking for a piece that
// covers the car's cell. The count c is 0 at the first link and 1 at the second. A hit at 0 or
// past the start ends the search; a larger count is only a candidate, since another branch may
// reach the car in fewer links. On offtrack, entry keeps the caller's value.
uint8_t trackprogress(int16_t& entry, int16_t& steps) {
  simstate& sim = simulation::state();
  const carstate& car = sim.player;
  // The upper 16 bits of a position are its cell. Rows run against z: z cell 0 is row 29.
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
    // On a closed track the links never run out, so these marks are what ends the walk.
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
    // Keeping b at a reported fork ends this branch: the next round finds x already visited and
    // takes up the alternative just pushed, with its own count.
    if (!reportsb) b = x;
    // Once the walk has passed entry 0, c stays at -1 along this branch and a later hit returns
    // passedstart. A hit on entry 0 itself was tested above with the ordinary count.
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
  // Storing the bare cell lets the next calls return 0 until the car leaves it, instead of
  // repeating the search.
  storecells(sim, {static_cast<int16_t>(column), static_cast<int16_t>(column), static_cast<int16_t>(row),
                   static_cast<int16_t>(row)});
  steps = offtrack;
  return 1;
}

namespace {

using engine::fixmath::matrix3;
namespace fm = engine::fixmath;

constexpr int16_t waypointreach = 275;

// At a tick rate of 20, n = 6 adds 3 * 20 * 6 = 360 ticks and keeps the message up for 80.
void charge(simstate& sim, int16_t n) {
  uint16_t rate = simulation::tickrate();
  uint16_t ticks = static_cast<uint16_t>(3 * rate * n);
  // The sum is held at the largest word rather than wrapping to a short time.
  sim.stats.penalty = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{sim.stats.penalty} + ticks, 0xFFFF));
  self.lastpenalty = ticks;
  self.penaltytimer = static_cast<uint8_t>(4 * rate);
}

void accept(simstate& sim, int16_t e, int16_t n) {
  sim.pathentry = e;
  sim.skipcount = 0;
  if (n > 0) charge(sim, n);
}

// Step of the course state, the skip count, penalties and laps.
void trackcourse(simstate& sim) {
  // The search starts from the last accepted entry, so n keeps growing while a skip is
  // unconfirmed.
  int16_t e = sim.pathentry, n = 0;
  if (!trackprogress(e, n)) return;
  if (n == offtrack) {
    sim.coursestate = offpath;
    sim.skipcount = 0;
  } else if (sim.coursestate == offpath) {
    sim.coursestate = oncourse;
    sim.skipcount = 0;
  }
  if (sim.coursestate == oncourse) {
    if (e != 0 || sim.previouspathentry == 0) {
      if (n >= 0 && n < 3) {
        sim.skipcount = 0;
        sim.pathentry = e;
      } else if (n == passedstart || n > 3) {
        // A long skip needs three finds in a row, each one link after the last. From accepted
        // entry 10, finding 15, 16 and 17 gives n = 4, 5 and 6; the third is accepted and charged
        // with 6.
        if (follows(e, sim.previouspathentry)) {
          ++sim.skipcount;
        } else {
          sim.skipcount = 1;
          if (follows(sim.previouspathentry, e)) sim.coursestate = wrongway;
        }
        if (sim.skipcount >= 3) accept(sim, e, n);
      }
    } else {
      ++sim.player.laps;
      accept(sim, e, n);
    }
  }
  sim.previouspathentry = e;
}

// Step b: the waypoint of the lane that lies nearest ahead of the car; the
// first when none is ahead.
int16_t nearestahead(int16_t entry, const carstate& car, const matrix3& m) {
  int16_t n = opponent::lanewaypoints(entry);
  int16_t chosen = 0, chosenz = 0;
  for (int16_t i = 0; i < n; ++i) {
    int16_t w[opponent::waypointwords] = {};
    opponent::pathwaypoint(entry, w, i, nullptr);
    // Here a waypoint without a height stands at height 0, not level with
    // the car as when the car follows it.
    if (w[opponent::middley] == -1) w[opponent::middley] = 0;
    int16_t z = opponent::inframe(car, m, w).z;
    if (i == 0 || (z > 0 && z < chosenz)) chosen = i, chosenz = z;
  }
  return chosen;
}

// The heading of the lane from waypoint k - 1 to waypoint k (0 to 1 for k 0),
// as a car's yaw reads it.
int16_t lanedirection(int16_t entry, int16_t k) {
  int16_t a[opponent::waypointwords] = {}, b[opponent::waypointwords] = {};
  opponent::pathwaypoint(entry, a, k > 0 ? static_cast<int16_t>(k - 1) : int16_t{0}, nullptr);
  opponent::pathwaypoint(entry, b, k > 0 ? k : int16_t{1}, nullptr);
  return fm::polarangle(static_cast<int16_t>(a[0] - b[0]), static_cast<int16_t>(b[2] - a[2]));
}

// Step c: the next waypoint of the route place.
void fetchwaypoint(simstate& sim) {
  carstate& car = sim.player;
  if (car.routeplace == none) return;
  // The counter names the waypoint to fetch next, so it rises after the fetch. Past a lane's last
  // waypoint the route moves to the entry after pathentry, or to none at a fork, which makes
  // followwaypoints search again.
  uint8_t last = opponent::pathwaypoint(car.routeplace, car.waypoint, car.waypointcounter, nullptr);
  ++car.waypointcounter;
  if (!last) return;
  car.routeplace = alternativeof(sim.pathentry) == none ? nextof(sim.pathentry) : none;
  car.waypointcounter = 0;
}

// Step d: the heading to the waypoint and the arrow that shows it.
void waypointhint(simstate& sim, const matrix3& m) {
  carstate& car = sim.player;
  if (car.routeplace == none || sim.coursestate != oncourse) return;
  vector3 w = opponent::inframe(car, m, car.waypoint);
  int16_t o = static_cast<int16_t>(fm::polarangle(static_cast<int16_t>(-w.x), w.z) & 1023);
  car.waypointheading = o;
  if (car.eventstate) return;
  // Adding 128 centres the quarters on the axes: 128..383 is left and 640..895 right, while ahead
  // (896..127) and behind (384..639) show no arrow.
  int q = ((o + 128) & 1023) >> 8;
  if (q == 1) {
    sim.directionhint = leftarrow;
  } else if (q == 3 && car.waypoint[opponent::alternativelane] == 0) {
    sim.directionhint = rightarrow;
  } else {
    sim.directionhint = nohint;
  }
}

// The waypoints the player follows, for the hint and the chase camera. s0 is
// the course state before this tick's tracking.
void followwaypoints(simstate& sim, uint8_t s0) {
  carstate& car = sim.player;
  matrix3 m;
  wheels::inverserotation(car.roll, car.pitch, car.yaw, m);
  int16_t looked = sim.pathentry;
  bool search = true;
  if (sim.coursestate == wrongway) {
    if (!car.eventstate) sim.directionhint = wrongwayhint;
    // The entry the car was last found on; pathentry still names the last accepted one.
    looked = sim.previouspathentry;
  } else if (car.routeplace == none || s0 == offpath ||
             (car.routeplace != sim.pathentry && !follows(car.routeplace, sim.pathentry))) {
    car.routeplace = none;
  } else {
    search = false;
    if (opponent::inframe(car, m, car.waypoint).z >= waypointreach) {
      waypointhint(sim, m);
      return;
    }
  }
  if (search) {
    if (alternativeof(looked) != none) return;  // a fork: nothing to choose until past it
    int16_t k = nearestahead(looked, car, m);
    if (sim.coursestate == wrongway) {
      // The car has turned round when it points less than 128 of 1024, or 45 degrees, off the
      // lane. The mask turns a difference of -10 into 1014, which passes too.
      int16_t offset = static_cast<int16_t>((car.yaw - lanedirection(looked, k)) & 1023);
      if (offset > 896 || offset < 128) {
        sim.coursestate = oncourse;
        sim.skipcount = 1;
        car.routeplace = looked;
        car.waypointcounter = static_cast<uint8_t>(k);
      }
    } else {
      car.routeplace = sim.pathentry;
      car.waypointcounter = static_cast<uint8_t>(k);
    }
  }
  fetchwaypoint(sim);
  waypointhint(sim, m);
}

bool standing(const carstate& car) {
  return car.drivespeed == 0 && std::all_of(car.wheelfallspeed, car.wheelfallspeed + 4, [](int16_t v) { return v == 0; });
}

}  // namespace

void updateplayercar(uint8_t input) {
  simstate& sim = simulation::state();
  carstate& car = sim.player;
  if (self.penaltytimer) --self.penaltytimer;
  car.flags = 1;
  if (car.eventstate) {
    sim.directionhint = nohint;
    input = racetimer::brake;
    if (car.roadspeed == 0) {
      car.flags = 0;
      if (standing(car)) return;
    }
  }
  cardata& data = race::car(playercar);
  drivetrain::updatedrivetrain(input, 0, &car, &data);
  drivetrain::updatesteering(static_cast<uint8_t>((input >> 2) & 3));
  drivetrain::updategrip(&car, &data, 1);
  wheels::updatecarmotion(&car, &data, &sim.opponent, &race::car(opponentcar), 0);
  sim.stats.distance += car.roadspeed;
  // Taken before trackcourse can change it, so that followwaypoints can tell a return from off the
  // path.
  uint8_t s0 = sim.coursestate;
  trackcourse(sim);
  sim.directionhint = nohint;
  if (sim.coursestate == offpath) return;
  followwaypoints(sim, s0);
  if (car.laps != 0 && opponent::finishdistance(car) < 0) collisions::carevent(collisions::finish, 0);
}

// Unlike fetchwaypoint this does not test the route place, which must already hold a path entry,
// and leaves it unchanged even after a lane's last waypoint.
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
