#include "race/wheels.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "race/collisions.h"
#include "race/enginesounds.h"
#include "race/racetimer.h"
#include "race/simulation.h"

namespace race::wheels {

namespace {

constexpr int16_t springrelax = 128;
constexpr int16_t springextend = 192;

namespace fm = engine::fixmath;

using engine::fixmath::wrap16;

constexpr int32_t lowestposition = 3840;                   // world unit 60
constexpr int32_t highestposition = 29 * 65536 + 0xF0FF;   // 29 x 1024 + 963 and 63/64

using fm::aboutvertical, fm::turned;

constexpr int16_t restheight = 384;
constexpr int16_t gravity[4] = {21, 21, 15, 15};
constexpr int16_t liftheight = 192;
constexpr int maxpasses = 4;
constexpr uint8_t flagwallscrape = 0x10;
constexpr uint8_t flaghardlanding = 0x20;
constexpr uint8_t inair = 0, water = 5;
constexpr uint8_t introclock = 2;
constexpr int16_t nowall = -1;

// One wheel through the step: where it was, where it goes, how it turns.
struct wheelstate {
  int32_t before[3];
  int32_t point[3];
  int16_t extra = 0;
  int16_t h = 0;
};

// The flat ground every wheel stands on while the intro runs.
ground::groundresult introground() {
  ground::groundresult g{};
  g.surface = 1;
  g.wall = nowall;
  g.plane.orientation = {{fm::one, 0, 0, 0, fm::one, 0, 0, 0, fm::one}};
  return g;
}
const ground::groundresult flatground = introground();

// What the step of one car keeps between its stages.
struct motionstep {
  motionstep(carstate& car, const cardata& data, uint8_t computer, bool intro, int falls)
      : car(car), data(data), computer(computer), intro(intro), falls(falls) {}

  carstate& car;
  const cardata& data;
  uint8_t computer;
  bool intro;
  int falls;  // gravity steps a tick
  fm::matrix3 r{};
  int32_t d = 0;
  int16_t lift = 0;
  fm::vector3 roofpush{};
  wheelstate w[4];  // each wheel's points are set as the step begins
  // The ground under the current wheel: the last query's result as the
  // ground module keeps it, or `changed`, a copy taken off an upper deck.
  const ground::groundresult* g = &flatground;
  ground::groundresult changed;
};

fm::vector3 world(const int32_t p[3]) {
  return {static_cast<int16_t>(p[0] >> 6), static_cast<int16_t>(p[1] >> 6), static_cast<int16_t>(p[2] >> 6)};
}

void add(int32_t p[3], const fm::vector3& v) {
  p[0] += v.x;
  p[1] += v.y;
  p[2] += v.z;
}

int16_t measure(const motionstep& m, const wheelstate& w) {
  fm::vector3 p = world(w.point);
  if (m.intro) return p.y;
  return ground::heightabovesurface(m.g->planeindex, p.x, p.y, p.z);
}

// Stage 1: distance, lift and the wheels placed from the car's attitude.
void placewheels(motionstep& m) {
  carstate& car = m.car;
  carrotation(car, m.r);
  car.slope = car.pitch || car.roll ? wrap16(-turned({0, 0, 130}, m.r).y) : 0;
  bool spinning = (car.spin & 1023) != 0;
  fm::matrix3 spin;
  if (spinning) rotation(0, 0, wrap16(-car.spin), spin);
  m.d = static_cast<int32_t>(uint32_t{car.roadspeed} * 1408 / (simulation::tickrate() == 10 ? 7680 : 15360));
  if (car.contact && turned({0, 30000, 0}, m.r).y < 0) {
    m.lift = car.roadspeed < 7681 ? wrap16(-liftheight) : liftheight;
    if (m.lift > 0) m.roofpush = turned({0, wrap16(-liftheight), 0}, m.r);
  }
  fm::vector3 motion{};
  for (int i = 0; i < 4; ++i) {
    wheelstate& w = m.w[i];
    fm::vector3 offset{m.data.wheeloffset[i][0], wrap16(-car.wheelspring[i] - restheight + (m.lift < 0 ? liftheight : 0)),
                       m.data.wheeloffset[i][2]};
    if (spinning) offset = turned(offset, spin);
    offset = turned(offset, m.r);
    w.before[0] = car.x + offset.x, w.before[1] = car.y + offset.y, w.before[2] = car.z + offset.z;
    w.point[0] = w.before[0], w.point[1] = w.before[1], w.point[2] = w.before[2];
    w.extra = car.slideangle;
    if (i < 2 && car.contact) w.extra = wrap16(w.extra - (car.steeroffset >> 2));
    if (m.d == 0) continue;
    // Wheels of one turn move alike: the front pair, the rear pair.
    if (i == 0 || w.extra != m.w[i - 1].extra)
      motion = transformtosurface({0, 0, static_cast<int16_t>(m.d)}, nullptr, w.extra, car, m.r);
    add(w.point, motion);
  }
}

void query(motionstep& m, int i) {
  wheelstate& w = m.w[i];
  m.g = m.intro ? &flatground : &ground::groundquery(world(w.point), m.car.wheelpoints[i]);
  m.car.wheelsurface[i] = m.g->surface;
  w.h = measure(m, w);
}

// Every wheel goes back along a part of its own motion and is pushed off.
void pushback(motionstep& m, int32_t keep, const fm::vector3& push) {
  for (wheelstate& w : m.w) {
    for (int k = 0; k < 3; ++k) {
      int32_t motion = w.point[k] - w.before[k];
      w.point[k] = w.before[k] + (keep != 0 && m.d != 0 ? motion * keep / m.d : 0);
    }
    add(w.point, push);
  }
}

// A wheel between the wall's bottom and top whose path meets the wall's
// plane: true when the contact pass must start again.
bool hitwall(motionstep& m, int i) {
  carstate& car = m.car;
  const ground::groundresult& g = *m.g;
  wheelstate& w = m.w[i];
  if (g.wall == nowall || !(g.wallbottom < w.h && w.h < g.walltop)) return false;
  auto local = [&](const int32_t p[3]) {
    fm::vector3 v = world(p);
    return aboutvertical({wrap16(v.x - g.wallx), 0, wrap16(v.z - g.wallz)}, wrap16(-g.wallangle - 256));
  };
  fm::vector3 b = local(w.before), n = local(w.point);
  if ((b.z > 0 && n.z > 0) || (b.z < 0 && n.z < 0)) return false;
  const fm::vector3& near = b.z >= n.z ? n : b;
  const fm::vector3& far = b.z >= n.z ? b : n;
  int32_t e = 0;
  if (near.z != 0) {
    if (far.z == 0) {
      e = m.d;
    } else {
      fm::vector3 cut, gap;
      fm::pointatz(far, near, cut, 0);
      gap = {wrap16(near.x - cut.x), wrap16(near.y - cut.y), wrap16(near.z - cut.z)};
      e = 64 * int32_t{fm::length3d(gap)};
    }
  }
  int16_t a = static_cast<int16_t>((-car.yaw - g.wallangle) & 1023);
  bool straight = a < 256 || a > 768;
  int16_t wallw = straight ? g.wallangle : wrap16(g.wallangle + 512);
  int16_t x0 = straight ? 768 : -768;
  if (b.z < n.z) x0 = wrap16(-x0);
  fm::matrix3 pushm;
  rotation(wrap16(-car.roll), wrap16(-car.pitch), wallw, pushm);
  fm::vector3 push = turned({x0, 0, static_cast<int16_t>(e)}, pushm);
  int l = (-car.yaw - wallw) & 1023;
  bool folded = l > 256;
  if (folded) l = 1024 - l;
  if (static_cast<uint32_t>((100 - ((35 * l) >> 7)) * 256) < car.roadspeed) {
    car.slideangle = static_cast<int16_t>(folded ? -2 * l : 2 * l);
    collisions::carevent(collisions::crash, m.computer);
  }
  car.flags |= flagwallscrape;
  pushback(m, m.d - e, push);
  return true;
}

void landed(motionstep& m, int i) {
  int16_t& fall = m.car.wheelfallspeed[i];
  if (fall > 250) m.car.flags |= flaghardlanding;
  if (fall > 23275) collisions::carevent(collisions::crash, m.computer);
  fall = 0;
}

// A point in the frame of the plane the last query found.
fm::vector3 planelocal(const motionstep& m, const int32_t p[3]) {
  const ground::planrecord& plane = m.g->plane;
  fm::vector3 v = world(p), local;
  fm::rotatetransposed({wrap16(v.x - plane.originx - m.g->referencex), wrap16(v.y - plane.originy - m.g->baseheight),
                        wrap16(v.z - plane.originz - m.g->referencez)},
                       plane.orientation, local);
  return local;
}

// Far enough under an upper deck (24 or more) the wheel belongs to the ground
// below it: the flat plane 0 carries it from now on.
bool belowdeck(motionstep& m, wheelstate& w) {
  if (m.g->upperlevel != 0) return false;
  if (!(planelocal(m, w.before).y < -12 && planelocal(m, w.point).y <= -24)) return false;
  m.changed = *m.g;
  m.changed.upperlevel = 1;
  m.changed.planeindex = 0;
  ground::readplane(0, m.changed.plane);
  m.g = &m.changed;
  w.h = measure(m, w);
  return true;
}

// Below the surface: the wheel is brought back onto the plane that carries
// it, or under an upper deck pushed down from it.
void ontoplane(motionstep& m, int i) {
  carstate& car = m.car;
  wheelstate& w = m.w[i];
  const ground::planrecord& plane = m.g->plane;
  fm::vector3 b = planelocal(m, w.before);
  fm::vector3 n = std::equal(w.point, w.point + 3, w.before) ? b : planelocal(m, w.point);
  bool underdeck = m.g->upperlevel == 0 && b.y < -12 && n.y < -12 && n.y > -24;
  if (underdeck) collisions::carevent(collisions::crashstop, m.computer);
  if (n.y == 0) {
    fm::vector3 back = transformtosurface({0, 0, 64}, &plane, w.extra, car, m.r);
    add(w.point, {wrap16(-back.x), wrap16(-back.y), wrap16(-back.z)});
    return;
  }
  if (b.y > 0 && n.y < 0) {
    int32_t i0 = car.wheelfallspeed[i] + m.d;
    int32_t past = -64 * int32_t{n.y};
    for (int k = 0; k < 3; ++k) {
      int32_t motion = w.point[k] - w.before[k];
      w.point[k] = w.before[k] + (i0 != 0 ? motion * (i0 - past) / i0 : 0);
    }
    add(w.point, transformtosurface({0, 0, static_cast<int16_t>(past)}, &plane, w.extra, car, m.r));
  } else {
    w.point[0] = w.before[0], w.point[1] = w.before[1], w.point[2] = w.before[2];
    // A car that stands keeps its wheels: every turn of a zero motion is zero.
    if (m.d != 0) add(w.point, transformtosurface({0, 0, static_cast<int16_t>(m.d)}, &plane, w.extra, car, m.r));
  }
  w.h = measure(m, w);
  if (w.h < 0) {
    int16_t depth = underdeck ? wrap16(6 - w.h) : w.h;
    add(w.point, turned({0, wrap16(-64 * depth), 0}, plane.orientation));
  }
}

// A wheel above the surface falls, or a lifted one is pushed off its roof:
// true while it is still above.
bool airborne(motionstep& m, int i) {
  wheelstate& w = m.w[i];
  if (m.lift == liftheight && w.h < 24) {
    add(w.point, m.roofpush);
  } else {
    for (int k = 0; k < m.falls; ++k) {
      m.car.wheelfallspeed[i] = wrap16(m.car.wheelfallspeed[i] + gravity[i]);
      w.point[1] -= m.car.wheelfallspeed[i];
    }
    w.h = measure(m, w);
    if (w.h > 12) m.car.wheelsurface[i] = inair;
  }
  return w.h > 0;
}

// One wheel of a contact pass; true when a wall starts the pass again.
bool contactwheel(motionstep& m, int i) {
  wheelstate& w = m.w[i];
  query(m, i);
  if (!m.intro && hitwall(m, i)) return true;
  for (;;) {
    if (w.h > 0 && airborne(m, i)) return false;
    if (w.h < 0 && !m.intro && belowdeck(m, w)) continue;
    break;
  }
  if (w.h < 0) ontoplane(m, i);
  landed(m, i);
  return false;
}

void contactpasses(motionstep& m) {
  for (int pass = 0;; ++pass) {
    if (pass == maxpasses) {
      m.car.slideangle = 512;
      collisions::carevent(collisions::crash, m.computer);
      return;
    }
    bool again = false;
    for (int i = 0; i < 4 && !again; ++i) again = contactwheel(m, i);
    if (!again) return;
  }
}

// Springs, the new position and the attitude from the wheel points.
void settle(motionstep& m, int32_t position[3], attitude& a) {
  carstate& car = m.car;
  for (int i = 0; i < 4; ++i) {
    wheelstate& w = m.w[i];
    car.wheelpoints[i] = world(w.point);
    int16_t c = wrap16(updatewheelspring(&car, w.h, i) + restheight);
    if (car.pitch || car.roll) add(w.point, turned({0, c, 0}, m.r));
    else w.point[1] += c;
  }
  for (int k = 0; k < 3; ++k) {
    int32_t sum = 0;
    for (const wheelstate& w : m.w) sum += w.point[k];
    position[k] = sum >> 2;
  }
  if (position[1] < 0) position[1] = 0;
  position[0] = holdinsidegrid(position[0]);
  position[2] = holdinsidegrid(position[2]);
  fm::vector3 p[4];
  for (int i = 0; i < 4; ++i)
    p[i] = {wrap16(m.w[i].point[0] - position[0]), wrap16(m.w[i].point[1] - position[1]),
            wrap16(m.w[i].point[2] - position[2])};
  a = attitudefromwheels(p);
}

}  // namespace

int16_t updatecarmotion(carstate* carp, const cardata* data, carstate* other, const cardata* otherdata,
                        uint8_t computer) {
  carstate& car = *carp;
  const simstate& sim = simulation::state();
  motionstep m(car, *data, computer, sim.clock == introclock, simulation::tickrate() == 10 ? 2 : 1);
  car.previousx = car.x, car.previousy = car.y, car.previousz = car.z;
  placewheels(m);
  contactpasses(m);
  if (std::all_of(car.wheelsurface, car.wheelsurface + 4, [](uint8_t s) { return s == water; }))
    collisions::carevent(collisions::sink, computer);
  int32_t position[3];
  attitude a{};
  settle(m, position, a);
  car.frontcontact = static_cast<uint8_t>(car.wheelsurface[0] + car.wheelsurface[1]);
  car.rearcontact = static_cast<uint8_t>(car.wheelsurface[2] + car.wheelsurface[3]);
  if (!m.intro) {
    if (!racetimer::flags().replaypaused) enginesounds::playimpactsound(car.flags, enginesounds::carhandle(computer));
    uint8_t touching = static_cast<uint8_t>(car.frontcontact + car.rearcontact);
    if (computer == 0 && car.contact != 0 && touching == 0) ++simulation::state().stats.jumps;
    car.contact = touching;
    if (collisions::bodychecks(car, *data, *other, *otherdata, computer, position, a.yaw, a.pitch, a.roll))
      return car.yaw;
  } else {
    car.contact = static_cast<uint8_t>(car.frontcontact + car.rearcontact);
  }
  car.x = position[0], car.y = position[1], car.z = position[2];
  car.yaw = a.yaw, car.pitch = a.pitch, car.roll = a.roll;
  car.collided = 0;
  return car.yaw;
}

int16_t updatewheelspring(carstate* car, int16_t h, int wheel) {
  int16_t& s = car->wheelspring[wheel];
  int16_t old = s;
  if (h < 0 && std::abs(h) < s) h = 0;
  if (h < 0) {
    if (h + s < -287) s = std::max<int16_t>(wrap16(s + ((3 * h) >> 2)), -springlimit);
    else s = wrap16(s + h);
    return wrap16(h + 2 * old - s);
  }
  if (h > 0) {
    s = std::min<int16_t>(wrap16(s + std::min<int16_t>(h, springextend)), springlimit);
    return old;
  }
  if (s > 0) {
    s = std::max<int16_t>(wrap16(s - springrelax), 0);
    return wrap16(2 * old - s);
  }
  if (s < 0) s = std::min<int16_t>(wrap16(s + springrelax), 0);
  return old;
}

fm::vector3 transformtosurface(const fm::vector3& v, const ground::planrecord* plane, int16_t extraturn,
                               const carstate& car, const fm::matrix3& r) {
  if (!plane) return turned(aboutvertical(v, wrap16(-extraturn)), r);
  int16_t heading = car.yaw;
  if (plane->roll != car.roll || plane->pitch != car.pitch) {
    fm::vector3 local;
    fm::rotatetransposed(turned(v, r), plane->orientation, local);
    heading = fm::polarangle(wrap16(-local.x), local.z);
  }
  heading = wrap16(heading + extraturn);
  return turned(aboutvertical(v, wrap16(-heading)), plane->orientation);
}

int32_t holdinsidegrid(int32_t v) {
  int16_t high = static_cast<int16_t>(v >> 16);
  uint16_t low = static_cast<uint16_t>(v);
  if (high > 29 || (high == 29 && low > 0xF100)) return highestposition;
  if (high < 0 || (high == 0 && low < lowestposition)) return lowestposition;
  return v;
}

}  // namespace race::wheels
