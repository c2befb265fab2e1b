/*
 * Steps a trailing eye point and a choice of trackside camera for each car, and turns them into an
 * eye and angles when a picture is drawn. updatecamera does the stepping and writes only to the
 * simstate; viewof reads that state and the orbit settings and changes neither, so it can be
 * called any number of times per tick. Coordinates are wrapped to 16 bits after each sum, and
 * angles run 1024 to a full turn.
 */
#include "race/camera.h"

#include <algorithm>
#include <cstdlib>

#include "engine/fixmath.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/pipeline.h"
#include "race/simulation.h"
#include "race/trackpath.h"

namespace race::camera {

namespace {

namespace fm = engine::fixmath;

constexpr int16_t heightstep = 30;
constexpr int16_t none = -1;
constexpr int16_t clearance = 12;  // above a road under the eye
constexpr int16_t aimabove = 50;   // the camera looks this far above the car's origin
constexpr int16_t tvraise = 90;
constexpr int16_t eyebelow = 6;    // the cockpit's eye sits this far below the eye height

struct camerastate {
  orbitsettings orbit;
};
pc::modulestate<camerastate> self;

using engine::fixmath::wrap16;

carstate& carof(simstate& sim, int which) { return which ? sim.opponent : sim.player; }

// Car positions carry six fraction bits: 6400 becomes 100 world units.
vector3 worldposition(const carstate& car) { return {wrap16(car.x >> 6), wrap16(car.y >> 6), wrap16(car.z >> 6)}; }

// The point the chase camera swings towards: the car's waypoint while it
// lies ahead on a plain lane, else the car itself.
vector3 aimpoint(const simstate& sim, const carstate& car, int which, const vector3& p) {
  // The course and skip tests concern the player alone. The heading test rejects a waypoint more
  // than an eighth of a turn to either side: 0 to 128 and 896 to 1023 count as ahead.
  bool direct = (which == 0 && (sim.coursestate != 0 || sim.skipcount != 0)) ||
                car.waypoint[opponent::alternativelane] != 0 || car.eventstate != 0 || car.routeplace == none ||
                (car.waypointheading >= 129 && car.waypointheading <= 895);
  if (direct) return p;
  return {car.waypoint[opponent::middlex], car.waypoint[opponent::middley], car.waypoint[opponent::middlez]};
}

using fm::turned;

fm::vector3 offset(const fm::vector3& p, const fm::vector3& d) {
  return {wrap16(p.x + d.x), wrap16(p.y + d.y), wrap16(p.z + d.z)};
}

// The eye stays above the ground, and 12 units above a road under it.
void keepabovesurface(fm::vector3& eye) {
  // Planes from index 4 up push the eye along their own upright, so on a banked road it also moves
  // sideways: at height 5 it is moved by 7. For lower indexes the eye is only raised straight up
  // to the surface when below it.
  const ground::groundresult& g = ground::groundquery(eye, eye);
  const int16_t h = ground::heightabovesurface(g.planeindex, eye.x, eye.y, eye.z);
  if (g.planeindex >= 4 && h < clearance) eye = offset(eye, turned({0, wrap16(clearance - h), 0}, g.plane.orientation));
  else if (h < 0) eye.y = wrap16(eye.y - h);
}

// Without checkpoints the chase eye stands in, without the TV height. The stored index is limited
// to the last checkpoint, so it can't read past the table of six-byte x, y, z records.
fm::vector3 tvpoint(const simstate& sim, int which) {
  const int count = std::min<int>(trackpath::summary().checkpointcount, trackpath::maxcheckpoints);
  if (count <= 0) return sim.viewpoints[which];
  const pc::farptr p = trackpath::tables().checkpoints + 6 * std::min<int>(sim.tvcheckpoint[which], count - 1);
  return {wrap16(pc::peek16(p)), wrap16(pc::peek16(p + 2) + self.orbit.tvheight + tvraise), wrap16(pc::peek16(p + 4))};
}

}  // namespace

void updatechase(int which) {
  simstate& sim = simulation::state();
  const carstate& car = carof(sim, which);
  vector3& chase = sim.viewpoints[which];
  // Keeps the position from before this step in slot 2 + which, so it must come before any change
  // to chase.
  sim.viewpoints[2 + which] = chase;
  vector3 p = worldposition(car);
  vector3 a = aimpoint(sim, car, which, p);
  int16_t d = wrap16(chase.y - (p.y + chaseheight));
  // The height closes in by at most 30 a call: 100 too high takes steps of 30, 30, 30 and 10.
  if (d != 0) chase.y = wrap16(chase.y - std::clamp<int16_t>(d, -heightstep, heightstep));
  // The direction is that of the aim point but the distance is that of the car, so the camera
  // swings into a bend while still trailing the car.
  fm::angle h = fm::polarangle(wrap16(a.x - chase.x), wrap16(a.z - chase.z));
  uint16_t r = fm::length2d(wrap16(p.x - chase.x), wrap16(p.z - chase.z));
  if (r > chasedistance) {
    int16_t most = simulation::tickrate() == 10 ? 240 : 120;
    // Moves only the excess over 450, up to the limit: a distance of 500 gives a step of 50. A
    // camera that is closer stays where it is and is not pushed back.
    int16_t step = std::min<int16_t>(wrap16(r - chasedistance), most);
    chase.x = wrap16(chase.x + fm::fixmul(step, fm::sine(h)));
    chase.z = wrap16(chase.z + fm::fixmul(step, fm::cosine(h)));
  }
}

void updatetvcamera(int which) {
  simstate& sim = simulation::state();
  vector3 p = worldposition(carof(sim, which));
  const pc::farptr points = trackpath::tables().checkpoints;
  int count = std::min<int>(trackpath::summary().checkpointcount, trackpath::maxcheckpoints);
  // If no checkpoint is nearer than this, the previous choice stays.
  int32_t best = farthestcamera;
  for (int j = 0; j < count; ++j) {
    // The difference is taken in 32 bits, because 20000 and -20000 lie 40000 apart and would wrap
    // in 16.
    int32_t dx = static_cast<int16_t>(pc::peek16(points + 6 * j)) - int32_t{p.x};
    int32_t dz = static_cast<int16_t>(pc::peek16(points + 6 * j + 4)) - int32_t{p.z};
    // A point this far off on one axis can't be nearer. The test also keeps both differences below
    // 10000, so the wrap16 calls below lose nothing.
    if (std::abs(dx) >= best || std::abs(dz) >= best) continue;
    uint16_t l = fm::length2d(wrap16(dx), wrap16(dz));
    if (l < best) {
      sim.tvcheckpoint[which] = static_cast<uint8_t>(j);
      best = l;
    }
  }
}

void updatecamera() {
  simstate& sim = simulation::state();
  bool opponent = frontend::gamesetup::currentsetup().opponent != 0;
  // The TV camera is chosen anew twice per tickrate ticks, every 10th tick at a rate of 20. The
  // rate must be at least 2, or the remainder below would divide by zero.
  uint16_t every = static_cast<uint16_t>(simulation::tickrate() / 2);
  bool tv = sim.stats.tick % every == 0;
  for (int which = 0; which < (opponent ? 2 : 1); ++which) {
    updatechase(which);
    if (tv) updatetvcamera(which);
  }
}

orbitsettings& orbit() { return self.orbit; }

eyeview viewof(uint8_t view, int which) {
  const simstate& sim = simulation::state();
  const carstate& car = which ? sim.opponent : sim.player;
  const fm::vector3 p = worldposition(car);
  const fm::matrix3 carmatrix = pipeline::makematrix(wrap16(-car.roll), wrap16(-car.pitch), wrap16(-car.yaw), 0);
  eyeview v{};
  if (view == 0) {
    // Always the player's eye height, also in the opponent's car.
    v.eye = offset(p, turned({0, wrap16(race::car(playercar).eyeheight - eyebelow), 0}, carmatrix));
    v.roll = wrap16(car.roll & 1023), v.pitch = wrap16(car.pitch & 1023), v.yaw = wrap16(car.yaw & 1023);
  } else {
    if (view == 1) {
      v.eye = sim.viewpoints[which];
    } else if (view == 2) {
      // Turns a long forward vector with the car and takes its direction on the ground, so the
      // orbit follows the car's heading but does not tilt with its roll or pitch.
      const fm::vector3 f = turned({0, 0, 16384}, carmatrix);
      const fm::angle e = fm::polarangle(f.x, f.z);
      const orbitsettings& o = self.orbit;
      v.eye = offset(p, turned({0, 0, o.distance}, pipeline::makematrix(0, wrap16(-o.pitch), wrap16(e - o.yaw), 0)));
    } else {
      v.eye = tvpoint(sim, which);
    }
    // The cockpit eye is left alone; the outside views may end up under the ground and are lifted
    // before the angles are taken from the eye.
    keepabovesurface(v.eye);
    const int16_t dx = wrap16(p.x - v.eye.x), dz = wrap16(p.z - v.eye.z);
    v.yaw = wrap16(-fm::polarangle(dx, dz) & 1023);
    v.pitch = wrap16(fm::polarangle(wrap16(p.y - v.eye.y + aimabove), static_cast<int16_t>(fm::length2d(dx, dz))) & 1023);
    v.roll = 0;
  }
  // Drops a roll of one unit either way; 1023 is -1.
  if (v.roll == 1 || v.roll == 1023) v.roll = 0;
  return v;
}

}  // namespace race::camera
