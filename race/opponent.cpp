#include "race/opponent.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/memory.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "race/ground.h"
#include "race/piecetable.h"
#include "race/simulation.h"
#include "race/trackpath.h"

namespace race::opponent {

namespace {

namespace fm = engine::fixmath;
namespace pt = race::piecetable;

constexpr int32_t nobest = 999999;
// A track made of forks in a row has exponentially many routes; the search
// stops after this many entries walked and keeps the best lap found by then.
constexpr int32_t searchbudget = 4000000;

struct opponentstate {
  std::array<uint8_t, costbytes> sped{200};
  pc::farptr route;
  char name[namebytes] = "";
};
opponentstate self;

constexpr int16_t s16(int32_t v) { return static_cast<int16_t>(v); }

const trackpath::pathtables& paths() { return trackpath::tables(); }
int16_t pathlength() { return trackpath::summary().length; }
bool isentry(int16_t e) { return e >= 0 && e < pathlength(); }
int16_t link(pc::farptr table, int16_t e) {
  return isentry(e) ? static_cast<int16_t>(pc::peek16(table + 2 * e)) : int16_t{-1};
}

void putroute(int i, int16_t v) {
  if (i < routewords) pc::poke16(self.route + 2 * i, static_cast<uint16_t>(v));
}

// The lane of a path entry and the gates it is driven through.
struct lanechoice {
  const pt::lanerecord* lane = nullptr;
  std::span<const pt::gate> gates;
  bool reversed = false;
  bool alternative = false;  // the lane has its own list for B to A
  int count = 0;
};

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
  out[0] = s16(p.x + rx);
  out[1] = p.y != -1 && ground::terrainat(column, row) == 6 ? s16(p.y + 450) : p.y;
  out[2] = s16(p.z + rz);
}

int16_t mean(int16_t a, int16_t b) { return s16((int32_t{a} + b) >> 1); }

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
  if (routeentry(car.routeplace) == 0) {
    ++car.laps;
    car.routeplace = 0;
  }
}

}  // namespace

const uint8_t* speedtable() { return self.sped.data(); }

void setspeedtable(const uint8_t* bytes) { std::copy_n(bytes, speedtablebytes, self.sped.begin()); }

void setroutetable(pc::farptr route) { self.route = route; }

int16_t routeentry(int16_t place) {
  if (place < 0 || place >= routewords) return 0;
  return static_cast<int16_t>(pc::peek16(self.route + 2 * place));
}

const char* opponentname() { return self.name; }

int16_t computeroute(const uint8_t cost[costbytes]) {
  static searchstate s;
  s = searchstate{};
  const trackpath::pathtables& t = paths();
  int16_t b = 0;
  for (int32_t walked = 0; walked < searchbudget && isentry(b); ++walked) {
    int16_t c = link(t.next, b);
    bool ended = true, lap = false;
    if (!s.onroute[b]) {
      s.route[s.length++] = b;
      s.onroute[b] = 1;
      s.cost += cost[pc::peek8(t.entrytile + b)] + 1;
      lap = c == 0;
      ended = c == 0 || c == -1;
      if (!ended && link(t.alternative, b) != -1 && s.depth < static_cast<int>(s.stack.size()))
        s.stack[s.depth++] = {link(t.alternative, b), s.length, s.cost};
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
  // Bytes the block does not hold count as 0, so a short item cannot reach
  // into other memory.
  uint32_t start = pc::linear(sped) - pc::linear(resource);
  uint32_t room = engine::memory::blockbytes(resource);
  uint32_t n = room > start ? std::min<uint32_t>(room - start, costbytes) : 0;
  self.sped.fill(0);
  pc::read(sped, self.sped.data(), n);
  computeroute(self.sped.data());
  engine::texts::closeresource(resource);
}

uint8_t pathwaypoint(int16_t entry, int16_t waypoint[waypointwords], int16_t index, uint8_t* speed) {
  if (!isentry(entry)) return 1;
  const trackpath::pathtables& t = paths();
  uint8_t tile = pc::peek8(t.entrytile + entry);
  lanechoice c = laneof(tile, pc::peek8(t.entrylane + entry));
  if (c.lane == nullptr) return 1;
  if (speed) {
    uint8_t surface = pt::piece(tile).surface;
    unsigned i = c.lane->speedclass + (surface == pt::nosurface ? 0u : surface);
    *speed = self.sped[std::min<unsigned>(i, costbytes - 1)];
  }
  if (c.count == 0) return 1;
  // An index past the lane's end is taken as its last gate.
  int i = std::clamp<int>(index, 0, c.count - 1);
  pt::waypoint a, b;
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

void inverserotation(const carstate& car, fm::matrix3& m) {
  // Y.X.Z with the factors of whole turns left out.
  fm::matrix3 y, x, z, yx;
  bool hasy = (car.yaw & 1023) != 0, hasx = (car.pitch & 1023) != 0, hasz = (car.roll & 1023) != 0;
  m = {{fm::one, 0, 0, 0, fm::one, 0, 0, 0, fm::one}};
  if (hasy) fm::rotationy(y, car.yaw);
  if (hasx) fm::rotationx(x, car.pitch);
  if (hasz) fm::rotationz(z, car.roll);
  if (hasy && hasx) {
    fm::multiplymatrix(y, x, yx);
  } else {
    yx = hasy ? y : hasx ? x : m;
  }
  if (hasz && (hasy || hasx)) {
    fm::multiplymatrix(yx, z, m);
  } else {
    m = hasz ? z : yx;
  }
}

vector3 inframe(const carstate& car, const fm::matrix3& m, const int16_t point[3]) {
  vector3 relative{s16(point[0] - (car.x >> 6)), point[1] == -1 ? int16_t{0} : s16(point[1] - (car.y >> 6)),
                   s16(point[2] - (car.z >> 6))};
  vector3 out;
  fm::rotatevector(relative, m, out);
  return out;
}

void firstwaypoint() { fetchwaypoint(simulation::state().opponent); }

}  // namespace race::opponent
