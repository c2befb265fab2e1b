#include "race/camera.h"

#include <algorithm>
#include <cstdlib>

#include "engine/fixmath.h"
#include "frontend/gamesetup.h"
#include "race/opponent.h"
#include "race/simulation.h"
#include "race/trackpath.h"

namespace race::camera {

namespace {

namespace fm = engine::fixmath;

constexpr int16_t heightstep = 30;
constexpr int16_t none = -1;

constexpr int16_t s16(int32_t v) { return static_cast<int16_t>(v); }

carstate& carof(simstate& sim, int which) { return which ? sim.opponent : sim.player; }

vector3 worldposition(const carstate& car) { return {s16(car.x >> 6), s16(car.y >> 6), s16(car.z >> 6)}; }

// The point the chase camera swings towards: the car's waypoint while it
// lies ahead on a plain lane, else the car itself.
vector3 aimpoint(const simstate& sim, const carstate& car, int which, const vector3& p) {
  bool direct = (which == 0 && (sim.coursestate != 0 || sim.skipcount != 0)) ||
                car.waypoint[opponent::alternativelane] != 0 || car.eventstate != 0 || car.routeplace == none ||
                (car.waypointheading >= 129 && car.waypointheading <= 895);
  if (direct) return p;
  return {car.waypoint[opponent::middlex], car.waypoint[opponent::middley], car.waypoint[opponent::middlez]};
}

}  // namespace

void updatechase(int which) {
  simstate& sim = simulation::state();
  const carstate& car = carof(sim, which);
  vector3& chase = sim.viewpoints[which];
  sim.viewpoints[2 + which] = chase;
  vector3 p = worldposition(car);
  vector3 a = aimpoint(sim, car, which, p);
  int16_t d = s16(chase.y - (p.y + chaseheight));
  if (d != 0) chase.y = s16(chase.y - std::clamp<int16_t>(d, -heightstep, heightstep));
  fm::angle h = fm::polarangle(s16(a.x - chase.x), s16(a.z - chase.z));
  uint16_t r = fm::length2d(s16(p.x - chase.x), s16(p.z - chase.z));
  if (r > chasedistance) {
    int16_t most = simulation::tickrate() == 10 ? 240 : 120;
    int16_t step = std::min<int16_t>(s16(r - chasedistance), most);
    chase.x = s16(chase.x + fm::fixmul(step, fm::sine(h)));
    chase.z = s16(chase.z + fm::fixmul(step, fm::cosine(h)));
  }
}

void updatetvcamera(int which) {
  simstate& sim = simulation::state();
  vector3 p = worldposition(carof(sim, which));
  const pc::farptr points = trackpath::tables().checkpoints;
  int count = std::min<int>(trackpath::summary().checkpointcount, trackpath::maxcheckpoints);
  int32_t best = farthestcamera;
  for (int j = 0; j < count; ++j) {
    int32_t dx = static_cast<int16_t>(pc::peek16(points + 6 * j)) - int32_t{p.x};
    int32_t dz = static_cast<int16_t>(pc::peek16(points + 6 * j + 4)) - int32_t{p.z};
    if (std::abs(dx) >= best || std::abs(dz) >= best) continue;
    uint16_t l = fm::length2d(s16(dx), s16(dz));
    if (l < best) {
      sim.tvcheckpoint[which] = static_cast<uint8_t>(j);
      best = l;
    }
  }
}

void updatecamera() {
  simstate& sim = simulation::state();
  bool opponent = frontend::gamesetup::currentsetup().opponent != 0;
  uint16_t every = static_cast<uint16_t>(simulation::tickrate() / 2);
  bool tv = sim.stats.tick % every == 0;
  for (int which = 0; which < (opponent ? 2 : 1); ++which) {
    updatechase(which);
    if (tv) updatetvcamera(which);
  }
}

}  // namespace race::camera
