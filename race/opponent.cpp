/*
 * Finds the opponent's route round the track and drives its car along it. Loading an opponent
 * copies its name and cost table, then a depth-first search over the path tables writes the
 * cheapest lap to the route table. Each tick fetches the next gate when the current one is
 * reached, steers for it, picks a pedal and moves the car. Costs and the route pointer are module
 * state, while the place along the route lives in the car's state. The path tables and route
 * pointer must be set before the search, and the first waypoint fetched before the first tick.
 */
#include "race/opponent.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/fixmath.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/cardata.h"
#include "race/collisions.h"
#include "race/drivetrain.h"
#include "race/ground.h"
#include "race/piecetable.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/trackpath.h"
#include "race/wheels.h"

namespace race::opponent {

namespace {

namespace fm = engine::fixmath;
namespace pt = race::piecetable;

constexpr int32_t nobest = 999999;
// A track made of forks in a row has exponentially many routes; the search
// stops after this many entries walked and keeps the best lap found by then.
constexpr int32_t searchbudget = 4000000;

struct opponentstate {
  // The initialiser sets byte 0 alone to 200; the other bytes start at 0.
  std::array<uint8_t, costbytes> sped{200};
  pc::farptr route;
  char name[namebytes] = "";
};
pc::modulestate<opponentstate> self;

using engine::fixmath::wrap16;

const trackpath::pathtables& paths() { return trackpath::tables(); }
int16_t pathlength() { return trackpath::summary().length; }
bool isentry(int16_t e) { return e >= 0 && e < pathlength(); }
int16_t link(pc::farptr table, int16_t e) {
  return isentry(e) ? static_cast<int16_t>(pc::peek16(table + 2 * e)) : int16_t{-1};
}

// Words past the table are left out: they are never read.
void putroute(int i, int16_t v) {
  if (i < routewords && !self.route.isnull()) pc::poke16(self.route + 2 * i, static_cast<uint16_t>(v));
}

// The lane of a path entry and the gates it is driven through.
struct lanechoice {
  const pt::lanerecord* lane = nullptr;
  std::span<const pt::gate> gates;
  bool reversed = false;
  bool alternative = false;  // the lane has its own list for B to A
  int count = 0;
};

// The low four bits of mark pick the lane and bit 4 means it is driven from B to A: mark 18 is
// lane 2, reversed. A lane number the piece lacks leaves the lane null, and a list number outside
// 1..32 leaves the count at 0.
lanechoice laneof(uint8_t tile, uint8_t mark) {
  lanechoice c;
  std::span<const pt::lanerecord> lanes = pt::lanes(pt::piece(tile));
  unsigned k = mark & 15u;
  if (k >= lanes.size()) return c;
  c.lane = &lanes[k];
  c.reversed = (mark & 16) != 0;
  c.alternative = c.lane->altwaypointlist != 0;
  uint16_t list = c.reversed && c.alternative ? c.lane->altwaypointlist : c.lane->waypointlist;
  if (list < 1 || list > pt::waypointlistcount) return c;
  c.gates = pt::gates(list);
  c.count = std::min<int>(c.lane->waypoints, static_cast<int>(c.gates.size()));
  return c;
}

// A waypoint point of the lane in world units.
void placepoint(pt::waypoint p, const lanechoice& c, int column, int row, uint8_t tile, int16_t out[3]) {
  ground::turnpoint(c.lane->orientation, p.x, p.z);
  int16_t rx, rz;
  ground::referencepoint(column, row, tile, rx, rz);
  out[0] = wrap16(p.x + rx);
  // On terrain code 6 heights rise by 450, but -1 is the ground mark and not a height, so it
  // passes through unchanged.
  out[1] = p.y != -1 && ground::terrainat(column, row) == 6 ? wrap16(p.y + 450) : p.y;
  out[2] = wrap16(p.z + rz);
}

int16_t mean(int16_t a, int16_t b) { return wrap16((int32_t{a} + b) >> 1); }

// Where the walk of the route search stands.
struct searchstate {
  std::array<int16_t, trackpath::tableentries> route{};
  std::array<int16_t, trackpath::tableentries> best{};
  std::array<uint8_t, trackpath::tableentries> onroute{};
  struct pending {
    int16_t entry;
    int16_t length;
    int32_t cost;
  };
  std::array<pending, trackpath::tableentries> stack{};
  int depth = 0;
  int16_t length = 0;
  int16_t bestlength = 0;
  int32_t cost = 0;
  int32_t bestcost = nobest;
};

void cutroute(searchstate& s, int16_t length) {
  while (s.length > length) s.onroute[s.route[--s.length]] = 0;
}

// The search puts entry 0 only at the front of a route, so the 0 after the last entry can mark the
// lap's end. Entries 0, 5, 9 are stored as 0, 5, 9, 0, 0, 1.
void writeroute(const int16_t* entries, int16_t length) {
  for (int i = 0; i < length; ++i) putroute(i, entries[i]);
  putroute(length, 0);
  putroute(length + 1, 0);
  putroute(length + 2, 1);
}

// The opponent's next waypoint along its route, with its target speed.
void fetchwaypoint(carstate& car) {
  simstate& sim = simulation::state();
  uint8_t last = pathwaypoint(routeentry(car.routeplace), car.waypoint, car.waypointcounter, &sim.opponenttargetspeed);
  ++car.waypointcounter;
  if (!last) return;
  car.waypointcounter = 0;
  ++car.routeplace;
  // The place was advanced first, so a 0 here is the end mark and not the start entry. The lap
  // thus counts when its last gate is fetched, not when the car gets there.
  if (routeentry(car.routeplace) == 0) {
    ++car.laps;
    car.routeplace = 0;
  }
}

// The bytes of an item: up to the next item's data, the resource's stored
// size or the end of its block, whichever comes first.
uint32_t itembytes(pc::farptr resource, pc::farptr item) {
  uint32_t base = pc::linear(resource), start = pc::linear(item) - base;
  uint32_t end = engine::memory::blockbytes(resource);
  uint32_t stored = pc::peek32(resource);
  if (stored != 0) end = std::min(end, stored);
  uint16_t n = engine::resources::entrycount(resource);
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t at = pc::linear(engine::resources::entrypointer(resource, i)) - base;
    if (at > start && at < end) end = at;
  }
  return end > start ? end - start : 0;
}

constexpr uint8_t introclock = 2;
constexpr int16_t reached = 200;        // a gate this near is passed
constexpr int16_t widestturn = 65;      // the most the driver steers at a time
constexpr int16_t behind = 256;         // a gate further round than this is behind
constexpr int16_t overtakeheight = 90;  // the player above this is on another deck
constexpr int16_t overtakewidth = 180;
constexpr int16_t overtakeback = -180, overtakefront = 600, overtakeshown = -77;

int16_t absolute(int16_t v) { return v < 0 ? wrap16(-v) : v; }

vector3 turned(const fm::matrix3& m, int16_t x, int16_t y, int16_t z) {
  vector3 out;
  fm::rotatevector({x, y, z}, m, out);
  return out;
}

// The gate's middle, or beside it when the player is close ahead.
void aim(simstate& sim, const fm::matrix3& m, bool intro, int16_t target[3]) {
  const carstate& car = sim.opponent;
  const carstate& player = sim.player;
  const int16_t* w = car.waypoint;
  std::copy_n(w, 3, target);
  if (intro) return;
  int16_t here[3] = {wrap16(player.x >> 6), wrap16(player.y >> 6), wrap16(player.z >> 6)};
  vector3 p = inframe(car, m, here);
  if (p.y > overtakeheight || absolute(p.x) > overtakewidth || p.z < overtakeback || p.z > overtakefront) return;
  int16_t ty = w[middley] == -1 ? here[1] : w[middley];
  vector3 q = turned(m, wrap16(here[0] - w[middlex]), wrap16(here[1] - ty), wrap16(here[2] - w[middlez]));
  // A player left of the gate's middle sends the opponent between the middle and point B,
  // otherwise between A and the middle. With x 0 at A, 60 in the middle and 120 at B, a player on
  // the left gives a target x of 90.
  int first = q.x < 0 ? middlex : ax, second = q.x < 0 ? bx : middlex;
  for (int i = 0; i < 3; ++i) target[i] = mean(w[first + i], w[second + i]);
  if (w[first + 1] == -1) target[1] = -1;
  if (p.z >= overtakeshown && player.eventstate == 0) sim.overtakingside = q.x < 0 ? 2 : 1;
}

// Steps 3 to 5: the waypoint, the target and the steering towards it.
void steer(simstate& sim, const fm::matrix3& m, bool retry, bool intro) {
  carstate& car = sim.opponent;
  int16_t s = simulation::tickrate() == 10 ? 16 : 8;
  const int16_t* w = car.waypoint;
  int16_t dx = wrap16(w[middlex] - (car.x >> 6)), dz = wrap16(w[middlez] - (car.z >> 6));
  uint16_t distance = w[middley] == -1 ? fm::length2d(dx, dz)
                                        : fm::length3d({dx, wrap16(w[middley] - (car.y >> 6)), dz});
  if (distance < reached) fetchwaypoint(car);
  int16_t a = 0;
  // Runs at most twice: the second pass has retry cleared and leaves through one of the breaks.
  for (;;) {
    int16_t target[3];
    aim(sim, m, intro, target);
    vector3 v = inframe(car, m, target);
    a = fm::polarangle(v.x, v.z);
    // Angles run 1024 to the circle, so beyond 256 either way the gate lies behind the car and is
    // given up. The value of a still belongs to the old gate until the next pass.
    if (car.slideangle == 0 && absolute(a) > behind) fetchwaypoint(car);
    if (absolute(a) <= widestturn) break;
    if (!retry) {
      a = std::clamp<int16_t>(a, -widestturn, widestturn);
      break;
    }
    // One more gate, once a tick, before the turn is cut to the widest.
    retry = false;
    fetchwaypoint(car);
  }
  if (car.frontcontact == 0) a = 0;
  // Moves towards the wanted angle by no more than s: from 0 to a goal of 50 with s at 8, the
  // ticks give 8, 16, 24.
  car.steering = wrap16(car.steering + std::clamp<int16_t>(wrap16(a - car.steering), wrap16(-s), s));
}

// Throttle, brake or neither.
uint8_t controls(simstate& sim, bool intro) {
  carstate& car = sim.opponent;
  int32_t f = simulation::tickrate() == 10 ? 2 : 1;
  if (car.rearcontact == 0) return 0;
  if (car.eventstate) return racetimer::brake;
  // A slide uses no pedal and sheds 512 of speed a tick, twice that at rate 10. The speed is
  // unsigned and would wrap below 0, so a smaller rest is set to 0, which also ends the slide.
  if (car.slideangle != 0) {
    if (car.roadspeed < 512 * f) {
      car.roadspeed = 0;
      car.slideangle = 0;
    } else {
      car.roadspeed = static_cast<uint16_t>(car.roadspeed - 512 * f);
    }
    return 0;
  }
  if (car.gripavailable < car.griprequired) return racetimer::brake;
  // Speeds are in 256ths of the target byte. A target of 100 is 25600: the car accelerates below
  // 25344, brakes above 26368 and coasts in between.
  int32_t v = intro ? 16384 : int32_t{sim.opponenttargetspeed} * 256;
  if (car.roadspeed < v - 256) return racetimer::accelerate;
  if (car.roadspeed > v + 768) return racetimer::brake;
  return 0;
}

}  // namespace

const uint8_t* speedtable() { return self.sped.data(); }

void setspeedtable(const uint8_t* bytes) { std::copy_n(bytes, speedtablebytes, self.sped.begin()); }

// The pointer is kept, so the memory must outlive its use here. While it is null, route writes are
// dropped and each place reads as 0.
void setroutetable(pc::farptr route) { self.route = route; }

int16_t nextlink(int16_t e) { return link(paths().next, e); }
int16_t alternativelink(int16_t e) { return link(paths().alternative, e); }

int16_t routeentry(int16_t place) {
  if (place < 0 || place >= routewords || self.route.isnull()) return 0;
  return static_cast<int16_t>(pc::peek16(self.route + 2 * place));
}

const char* opponentname() { return self.name; }

// Follows the next links from entry 0 and puts each fork's alternative aside. When a branch closes
// a lap, ends or meets itself, the latest fork is resumed with the length and cost it had. If
// entry 1 offers 2 and 5, the walk finishes the branch through 2, cuts the route back to 0, 1 and
// goes on at 5. With no lap found the route is entry 0 alone and the result is 1. The work area is
// static, so calls must not overlap.
int16_t computeroute(const uint8_t cost[costbytes]) {
  static searchstate s;
  s = searchstate{};
  int16_t b = 0;
  for (int32_t walked = 0; walked < searchbudget && isentry(b); ++walked) {
    int16_t c = nextlink(b);
    bool ended = true, lap = false;
    if (!s.onroute[b]) {
      s.route[s.length++] = b;
      s.onroute[b] = 1;
      // The extra 1 per entry makes the shorter of two routes win when their tile costs add up to
      // the same.
      s.cost += cost[pc::peek8(paths().entrytile + b)] + 1;
      lap = c == 0;
      ended = c == 0 || c == -1;
      // The saved length already includes b, so the fork itself stays on the route when its
      // alternative is tried. With the stack full, the alternative is passed over.
      if (!ended && alternativelink(b) != -1 && s.depth < static_cast<int>(s.stack.size()))
        s.stack[s.depth++] = {alternativelink(b), s.length, s.cost};
    }
    if (!ended) {
      b = c;
      continue;
    }
    if (lap && s.cost < s.bestcost) {
      s.bestcost = s.cost;
      s.bestlength = s.length;
      std::copy_n(s.route.begin(), s.length, s.best.begin());
    }
    if (s.depth == 0) break;
    const searchstate::pending& p = s.stack[--s.depth];
    cutroute(s, p.length);
    s.cost = p.cost;
    b = p.entry;
  }
  if (s.bestlength == 0) {
    // No lap at all: the opponent stays on the start piece's lane.
    s.best[0] = 0;
    s.bestlength = 1;
  }
  writeroute(s.best.data(), s.bestlength);
  return s.bestlength;
}

void loadopponentroute() {
  char file[] = "opp0";
  file[3] = static_cast<char>('0' + std::min<uint8_t>(frontend::gamesetup::currentsetup().opponent, 9));
  pc::farptr resource = engine::texts::openresource(file);
  engine::texts::copytext(self.name, namebytes, engine::texts::locatetext(resource, "nam"));
  engine::texts::locateitem(resource, "path");
  pc::farptr sped = engine::texts::locateitem(resource, "sped");
  // Codes past a short item cost 0, so the route never depends on whatever
  // memory follows it.
  self.sped.fill(0);
  pc::read(sped, self.sped.data(), std::min<uint32_t>(itembytes(resource, sped), costbytes));
  computeroute(self.sped.data());
  engine::texts::closeresource(resource);
}

// Returns 1 with the waypoint untouched when the entry, its lane or its gates are missing, so the
// caller moves on along the route.
uint8_t pathwaypoint(int16_t entry, int16_t waypoint[waypointwords], int16_t index, uint8_t* speed) {
  if (!isentry(entry)) return 1;
  const trackpath::pathtables& t = paths();
  uint8_t tile = pc::peek8(t.entrytile + entry);
  lanechoice c = laneof(tile, pc::peek8(t.entrylane + entry));
  if (c.lane == nullptr) return 1;
  if (speed) {
    uint8_t surface = pt::piece(tile).surface;
    // A piece without a surface counts as paved: class 4 gives byte 4 there and byte 6 on an icy
    // piece.
    unsigned i = c.lane->speedclass + (surface == pt::nosurface ? 0u : surface);
    *speed = self.sped[std::min<unsigned>(i, costbytes - 1)];
  }
  if (c.count == 0) return 1;
  // An index past the lane's end is taken as its last gate.
  int i = std::clamp<int>(index, 0, c.count - 1);
  pt::waypoint a, b;
  // Driven from B to A, the gates are taken from the last back: with 3 gates, index 0 is gate 2.
  // The ordinary list also swaps the two points to match the turned direction; the alternative
  // list keeps them as stored.
  if (!c.reversed) {
    a = c.gates[i].a, b = c.gates[i].b;
  } else if (c.alternative) {
    a = c.gates[c.count - 1 - i].a, b = c.gates[c.count - 1 - i].b;
  } else {
    a = c.gates[c.count - 1 - i].b, b = c.gates[c.count - 1 - i].a;
  }
  int column = pc::peek8(t.entrycolumn + entry), row = pc::peek8(t.entryrow + entry);
  placepoint(a, c, column, row, tile, &waypoint[ax]);
  placepoint(b, c, column, row, tile, &waypoint[bx]);
  waypoint[middlex] = mean(waypoint[ax], waypoint[bx]);
  waypoint[middley] = waypoint[ay] == -1 ? int16_t{-1} : mean(waypoint[ay], waypoint[by]);
  waypoint[middlez] = mean(waypoint[az], waypoint[bz]);
  waypoint[alternativelane] = c.alternative ? 1 : 0;
  return i == c.count - 1 ? 1 : 0;
}

int16_t lanewaypoints(int16_t entry) {
  if (!isentry(entry)) return 0;
  const trackpath::pathtables& t = paths();
  return static_cast<int16_t>(laneof(pc::peek8(t.entrytile + entry), pc::peek8(t.entrylane + entry)).count);
}

vector3 inframe(const carstate& car, const fm::matrix3& m, const int16_t point[3]) {
  // Positions in the car state are 64ths of a world unit: a car x of 6400 is 100, so a point at
  // 150 lies 50 away.
  vector3 relative{wrap16(point[0] - (car.x >> 6)), point[1] == -1 ? int16_t{0} : wrap16(point[1] - (car.y >> 6)),
                   wrap16(point[2] - (car.z >> 6))};
  vector3 out;
  fm::rotatevector(relative, m, out);
  return out;
}

void firstwaypoint() { fetchwaypoint(simulation::state().opponent); }

void initintrodrive() {
  simulation::resetrace(simulation::ratesonly);
  simstate& sim = simulation::state();
  sim.clock = introclock;
  // Five entries round four bends of the little circuit, entry 4 the start
  // piece's bend again, and three laps of them.
  const trackpath::pathtables& t = paths();
  constexpr uint8_t tiles[] = {7, 6, 8, 9, 7};
  constexpr uint8_t columns[] = {1, 0, 0, 1, 1}, rows[] = {28, 28, 29, 29, 28};
  for (int e = 0; e < 5; ++e) {
    // These writes go into the shared path tables, and the summary, route and byte 0 of the speed
    // table are replaced too, so a race afterwards needs its own set up again.
    pc::poke8(t.entrytile + e, tiles[e]);
    pc::poke8(t.entrylane + e, 0);
    pc::poke8(t.entrycolumn + e, columns[e]);
    pc::poke8(t.entryrow + e, rows[e]);
  }
  trackpath::pathsummary s = trackpath::summary();
  s.length = 5;
  s.startcolumn = 1;
  s.startrow = 28;
  trackpath::setsummary(s);
  // The 0 at place 13 ends the lap and sends the walk back to place 0.
  constexpr int16_t route[] = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 2, 3, 0};
  for (int i = 0; i < static_cast<int>(std::size(route)); ++i) putroute(i, route[i]);
  self.sped[0] = 200;
  initcar(sim.opponent, race::car(opponentcar), 1, 1500 * 64, 0, (1024 + 302) * 64, 0);
  firstwaypoint();
}

int16_t introdrivetick() { return opponentdrive(); }

int16_t finishdistance(const carstate& car) {
  const trackpath::pathsummary& s = trackpath::summary();
  // Tiles are 1024 wide and rows count against z: start row 28 has its centre at z 1536. With a
  // start angle of 0, a car at z 1326 is 210 short of it.
  int16_t centrex = wrap16(1024 * s.startcolumn + 512), centrez = wrap16(1024 * (29 - s.startrow) + 512);
  return wrap16(fm::fixmul(fm::cosine(s.startangle), wrap16(centrez - (car.z >> 6))) +
             fm::fixmul(fm::sine(s.startangle), wrap16(centrex - (car.x >> 6))));
}

int16_t opponentdrive() {
  simstate& sim = simulation::state();
  carstate& car = sim.opponent;
  bool intro = sim.clock == introclock;
  bool retry = car.slideangle == 0 && !intro;
  sim.overtakingside = 0;
  car.flags = 1;
  fm::matrix3 m;
  wheels::inverserotation(car.roll, car.pitch, car.yaw, m);
  if (car.eventstate) {
    if (car.roadspeed == 0) car.flags = 0;
  } else {
    // Steering precedes the pedals because fetching a gate also sets the target speed they compare
    // with.
    steer(sim, m, retry, intro);
  }
  cardata& data = race::car(opponentcar);
  drivetrain::updatedrivetrain(controls(sim, intro), 1, &car, &data);
  drivetrain::updategrip(&car, &data, 0);
  int16_t yaw = wheels::updatecarmotion(&car, &data, &sim.player, &race::car(playercar), 1);
  if (!car.eventstate) {
    // The motion has turned and moved the car, so the matrix is built again before the heading to
    // the gate is taken.
    wheels::inverserotation(car.roll, car.pitch, car.yaw, m);
    vector3 t = inframe(car, m, car.waypoint);
    car.waypointheading = static_cast<int16_t>(fm::polarangle(wrap16(-t.x), t.z) & 1023);
  }
  // A lap is counted when its final gate is fetched, so the finish also waits until the car has
  // passed the centre line of the start tile.
  if (car.laps != 0 && finishdistance(car) < 0) collisions::carevent(collisions::finish, 1);
  return yaw;
}

}  // namespace race::opponent
