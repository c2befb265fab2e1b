/*
 * Opens the shape files of the track and the two cars, parses their shapes into records, and moves
 * the wheel vertices of a car before it is drawn. The records point into the loaded files, so they
 * hold only while the file is in memory, and a changed vertex changes the file itself. That is why
 * two cars of the same kind need separate blocks, and why the wheels go back to rest before a file
 * is released. Shapes are looked up either by index or by a piece-table reference.
 */
#include "race/raceshapes.h"

#include <cstring>
#include <string>

#include "engine/fixmath.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "platform/modulestate.h"

namespace race::raceshapes {

const char* const carshapenames[carshapecount] = {"car0", "car1", "car2", "exp0", "exp1", "exp2", "exp3"};

namespace {

namespace fm = engine::fixmath;
namespace s3 = engine::shapes3d;
using pc::farptr;

// Wheel w starts at vertex 8 + 6 * w, so wheel 3 covers 26..31.
constexpr int firstwheelvertex = 8, wheelvertices = 24, perwheel = 6, frontvertices = 12;

// What "car1" looked like when loaded, for turning and springing its wheels.
struct wheeldata {
  bool present = false;
  int16_t centrex[2] = {}, centrez[2] = {};
  int16_t offsetx[frontvertices] = {}, offsetz[frontvertices] = {};
  int16_t y[wheelvertices] = {};  // front: the saved y; rear: as loaded
  int16_t angle = 0;              // the cache: last steering angle and spring steps
  int16_t step[4] = {};
};

struct carfile {
  farptr file;
  bool copy = false;  // of the player's file: freed for good, not cached
  shape3drecord records[carshapecount];
  wheeldata wheels;
};

struct raceshapesstate {
  farptr game1, game2;
  shape3drecord track[piecetable::trackshapecount];
  carfile cars[2];
};
pc::modulestate<raceshapesstate> self;

using engine::fixmath::wrap16;

// A vertex is three 16-bit words, x, y and z, so axis runs 0..2 and vertex 8 starts 48 bytes in.
farptr vertexat(const shape3drecord& r, int i) { return r.vertices + 6 * i; }
int16_t coordinate(const shape3drecord& r, int i, int axis) {
  return static_cast<int16_t>(pc::peek16(vertexat(r, i) + 2 * axis));
}
void setcoordinate(const shape3drecord& r, int i, int axis, int16_t v) {
  pc::poke16(vertexat(r, i) + 2 * axis, static_cast<uint16_t>(v));
}

// Vertices 8..31 of "car1": two steered front wheels, then the rear pair.
void derivewheels(carfile& car) {
  const shape3drecord& r = car.records[carmiddle];
  wheeldata& w = car.wheels;
  w = {};
  // A shape without the wheel vertices keeps its vertices as they are.
  if (r.vertexcount < firstwheelvertex + wheelvertices) return;
  w.present = true;
  for (int wheel = 0; wheel < 2; ++wheel) {
    const int first = firstwheelvertex + perwheel * wheel;
    // The centre lies midway between the wheel's vertices 0 and 3: x values of 100 and 140 give
    // 120. Offsets from it let the wheel be turned from its loaded pose each time, so rounding
    // does not add up.
    w.centrex[wheel] = wrap16((coordinate(r, first, 0) + coordinate(r, first + 3, 0)) / 2);
    w.centrez[wheel] = coordinate(r, first, 2);
  }
  for (int i = 0; i < wheelvertices; ++i) {
    const int v = firstwheelvertex + i;
    w.y[i] = coordinate(r, v, 1);
    if (i >= frontvertices) continue;
    const int wheel = i / perwheel;
    w.offsetx[i] = wrap16(coordinate(r, v, 0) - w.centrex[wheel]);
    w.offsetz[i] = wrap16(coordinate(r, v, 2) - w.centrez[wheel]);
  }
}

void parsecar(carfile& car, const char* filename) {
  for (int item = 0; item < carshapecount; ++item) {
    s3::loadshape3d(car.file, carshapenames[item], filename, car.records[item]);
    if (item == carmiddle) derivewheels(car);
  }
}

std::string carfilename(const char* id) {
  std::string name = "qx";
  for (int i = 0; i < 4 && id[i] != '\0'; ++i) name += id[i];
  return name;
}

// The memory manager may hand a released file out again from its cache; if the wheels were still
// turned, derivewheels would take that pose for the rest pose.
void putwheelsback(int which) {
  const int16_t rest[4] = {};
  animatecarwheels(which, 0, rest);
}

}  // namespace

int16_t loadtrackshapes() {
  if (engine::memory::largestfreebytes() < trackshapebytes) return 1;
  self.game1 = s3::open3dshapes("game1");
  self.game2 = s3::open3dshapes("game2");
  for (int i = 0; i < piecetable::trackshapecount; ++i) {
    const char* name = piecetable::trackshapenames[i];
    // game1 is asked first, so a name found in both files comes from game1.
    const bool first = s3::hasshape3d(self.game1, name);
    s3::loadshape3d(first ? self.game1 : self.game2, name, first ? "game1" : "game2", self.track[i]);
  }
  return 0;
}

void freetrackshapes() {
  for (farptr* f : {&self.game2, &self.game1}) {
    if (!f->isnull()) engine::memory::releasememory(*f);
    *f = {};
  }
}

bool trackshapesloaded() { return !self.game1.isnull(); }

const shape3drecord& trackshape(int index) { return self.track[index]; }

void loadcarshapes(const char* playerid, const char* opponentid) {
  carfile& player = self.cars[0];
  const std::string name = carfilename(playerid);
  player.file = s3::open3dshapes(name.c_str());
  parsecar(player, name.c_str());
  carfile& opponent = self.cars[1];
  opponent.file = {};
  opponent.copy = false;
  // The cast is needed because char may be signed, and 0xFF would then compare as -1.
  if (static_cast<uint8_t>(opponentid[0]) == 0xFF) return;
  const std::string other = carfilename(opponentid);
  if (std::strncmp(playerid, opponentid, 4) == 0) {
    // The same car: a copy of its own, since drawing turns its wheels.
    const uint32_t size = engine::memory::blockbytes(player.file);
    opponent.file = engine::memory::reservebytes("car2", size - 16);
    opponent.copy = true;
    pc::copy(opponent.file, player.file, size);
  } else {
    opponent.file = s3::open3dshapes(other.c_str());
  }
  parsecar(opponent, other.c_str());
}

void freecarshapes() {
  carfile& opponent = self.cars[1];
  if (!opponent.file.isnull()) {
    // Must come before the block is given up, since it writes into it.
    putwheelsback(1);
    if (opponent.copy) engine::memory::freememory(opponent.file);
    else engine::memory::releasememory(opponent.file);
    opponent.file = {};
  }
  carfile& player = self.cars[0];
  if (!player.file.isnull()) {
    putwheelsback(0);
    engine::memory::releasememory(player.file);
    player.file = {};
  }
}

bool carloaded(int which) { return !self.cars[which & 1].file.isnull(); }

const shape3drecord& carshape(int which, int item) { return self.cars[which & 1].records[item]; }

// Bit 8 picks the car and the low byte its item; track references count from 1, so reference 5 is
// track[4] and 0 stays free for no shape.
const shape3drecord* shapeof(uint16_t reference) {
  if (piecetable::iscarshape(reference)) {
    const int which = (reference >> 8) & 1, item = reference & 0xFF;
    if (!carloaded(which) || item >= carshapecount) return nullptr;
    return &self.cars[which].records[item];
  }
  if (reference == 0 || reference > piecetable::trackshapecount || !trackshapesloaded()) return nullptr;
  return &self.track[reference - 1];
}

void animatecarwheels(int which, int16_t steering, const int16_t springs[4]) {
  carfile& car = self.cars[which & 1];
  wheeldata& w = car.wheels;
  if (car.file.isnull() || !w.present) return;
  const shape3drecord& r = car.records[carmiddle];
  // Only x and z are written here and only y by the springs below, so the two caches work
  // independently.
  if (steering != w.angle) {
    // Each front wheel turns about its own centre by half the steering angle.
    const int16_t s = fm::sine(wrap16(steering >> 1)), c = fm::cosine(wrap16(steering >> 1));
    for (int i = 0; i < frontvertices; ++i) {
      const int wheel = i / perwheel, v = firstwheelvertex + i;
      const int16_t x = w.offsetx[i], z = w.offsetz[i];
      setcoordinate(r, v, 0, wrap16(fm::fixmul(x, c) + fm::fixmul(z, s) + w.centrex[wheel]));
      setcoordinate(r, v, 2, wrap16(fm::fixmul(z, c) - fm::fixmul(x, s) + w.centrez[wheel]));
    }
    w.angle = steering;
  }
  for (int wheel = 0; wheel < 4; ++wheel) {
    // Shifting the magnitude rounds toward zero: a spring of -100 gives -(100 >> 6) = -1, where
    // -100 >> 6 would give -2. A change too small to alter k writes nothing.
    const int16_t k = wrap16(springs[wheel] < 0 ? -(-springs[wheel] >> 6) : springs[wheel] >> 6);
    if (k == w.step[wheel]) continue;
    for (int j = 0; j < perwheel; ++j) {
      const int i = perwheel * wheel + j;
      // Taken from the y at loading, so repeated changes do not add up.
      setcoordinate(r, firstwheelvertex + i, 1, wrap16(w.y[i] - k));
    }
    w.step[wheel] = k;
  }
}

}  // namespace race::raceshapes
