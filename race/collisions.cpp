/*
 * Decides what a car hits at the end of its motion step and records what follows from it.
 * bodychecks takes the proposed place and angles through the roof, the other car, solid points,
 * signs and the start gate in turn; hits are reported through carevent, except a sign, which only
 * bursts into debris. carevent accepts events until one has set the car's eventstate, writes the
 * statistics and starts the explosion. Debris lives in fixed slots of the simulation state, filled
 * by startexplosion and moved by updatedebris, where a speed of zero marks a free slot.
 */
#include "race/collisions.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/fixmath.h"
#include "engine/random.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/enginesounds.h"
#include "race/ground.h"
#include "race/racetimer.h"
#include "race/trackpath.h"
#include "race/simulation.h"
#include "race/wheels.h"

namespace race::collisions {

namespace {

using engine::fixmath::cosine;
using engine::fixmath::fixmul;
using engine::fixmath::sine;

constexpr uint8_t replayviewmode = 4;  // racemode bit: the replay view after a race
constexpr int16_t debrisgravity = 19;
constexpr int16_t spinstep = 16;

// A copy of the statistics apart from the simulation state, so that the results stay as the last
// accepted event outside the replay view left them.
struct collisionstate {
  racestats results{};
};
pc::modulestate<collisionstate> self;

carstate& carof(uint8_t car) {
  simstate& sim = simulation::state();
  return car ? sim.opponent : sim.player;
}

// A finish time never wraps past the largest tick count a word holds.
uint16_t finishtick(uint32_t ticks) {
  return static_cast<uint16_t>(std::min<uint32_t>(ticks, std::numeric_limits<uint16_t>::max()));
}

// base and spread give the arc of headings, most caps the pieces, kindbase is the first of four
// piece kinds, and lift is the upward speed in quarters of the forward speed.
struct explosionshape {
  int16_t base, spread;
  int most;
  uint8_t kindbase;
  int lift;
};

explosionshape shapefor(uint8_t owner, int16_t heading) {
  // A car bursts in a full circle of 1024 angle units into at most 18 pieces, of kinds 4 to 7 for
  // the player and 8 to 11 for the opponent. Lift 6 throws them up at one and a half times their
  // forward speed.
  if (owner < 2) return {heading, 1024, 18, static_cast<uint8_t>(4 + 4 * owner), 6};
  // A sign's pieces fan out over 192 units centred on the heading, hence the start 96 before it,
  // and rise at only a quarter of their speed.
  return {static_cast<int16_t>(heading - 96), 192, 8, 0, 1};
}

// One tick of a piece's flight; false once it has landed.
bool flydebris(simstate& sim, int i) {
  // The move is the vector (0, 0, speed) turned by the heading: the matrix
  // products truncate, unlike fixmul.
  engine::fixmath::vector3 move;
  engine::fixmath::rotatey({0, 0, sim.debrisspeed[i]}, sim.debrisheading[i], move);
  sim.debrisx[i] += move.x;
  sim.debrisz[i] += move.z;
  int falls = simulation::tickrate() == 10 ? 2 : 1;
  for (int k = 0; k < falls; ++k) {
    sim.debrisvspeed[i] = static_cast<int16_t>(sim.debrisvspeed[i] - debrisgravity);
    sim.debrisy[i] += sim.debrisvspeed[i];
  }
  if (sim.debrisy[i] + sim.player.y < 0) {
    // Zero speed frees the slot for startexplosion and makes updatedebris pass over it.
    sim.debrisspeed[i] = 0;
    return false;
  }
  sim.debrisspina[i] = static_cast<int16_t>(sim.debrisspina[i] + spinstep);
  sim.debrisspinb[i] = static_cast<int16_t>(sim.debrisspinb[i] + spinstep);
  return true;
}

// Both cars' velocities from road speed and heading.
engine::fixmath::vector3 velocity(const carstate& car) {
  auto speed = static_cast<int16_t>(car.roadspeed >> 8);
  return {fixmul(speed, sine(car.yaw)), 0, fixmul(speed, cosine(car.yaw))};
}

// Brings the difference of two angles within 0..1023 into -511..512: 800 becomes -224 and -800
// becomes 224. An exact half turn comes out as 512 from either sign, since -512 is taken up again
// by the second test.
int16_t halfturn(int v) {
  if (v >= 512) v -= 1024;
  if (v <= -512) v += 1024;
  return static_cast<int16_t>(v);
}

using engine::fixmath::wrap16;

// Whether a bottom corner of box a lies inside box b.
bool cornerinside(const collisionbox& a, const placedbox& pa, const collisionbox& b, const placedbox& pb) {
  engine::fixmath::matrix3 ra, inverse;
  // The corner goes from a's own axes to the world with ra, then the offset between it and b's
  // point is turned into b's axes, where b is upright and plain limits suffice. Width and length
  // are compared by size, so the offset's direction doesn't matter for them.
  wheels::rotation(wrap16(-pa.roll), wrap16(-pa.pitch), wrap16(-pa.yaw), ra);
  wheels::inverserotation(pb.roll, pb.pitch, pb.yaw, inverse);
  const int16_t sx[4] = {-1, 1, 1, -1}, sz[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    engine::fixmath::vector3 corner{wrap16(sx[i] * a.halfwidth), 0, wrap16(sz[i] * a.halflength)}, placed, local;
    engine::fixmath::rotatevector(corner, ra, placed);
    engine::fixmath::vector3 offset{wrap16(pb.x - (placed.x + pa.x)), wrap16(pb.y - (placed.y + pa.y)),
                                    wrap16(pb.z - (placed.z + pa.z))};
    engine::fixmath::rotatevector(offset, inverse, local);
    if (local.y >= 0 && local.y <= b.height && std::abs(local.x) <= b.halfwidth && std::abs(local.z) <= b.halflength)
      return true;
  }
  return false;
}

collisionbox boxof(const cardata& data) { return {data.halfwidth, data.height, data.halflength, data.radius}; }

// Position units are 64 to a world unit, so the shift by 6 converts them. The angles come in as
// yaw, pitch, roll but placedbox holds roll, pitch, yaw.
placedbox placed(const int32_t position[3], int16_t yaw, int16_t pitch, int16_t roll) {
  return {wrap16(position[0] >> 6), wrap16(position[1] >> 6), wrap16(position[2] >> 6), roll, pitch, yaw};
}

placedbox placedcar(const carstate& car) {
  const int32_t position[3] = {car.x, car.y, car.z};
  return placed(position, car.yaw, car.pitch, car.roll);
}

// The roof's corners against the ground: a roof that touches it, or goes
// through a plane, is a crash in which the car stops.
void roofcheck(carstate& car, const cardata& data, uint8_t computer, const int32_t position[3], int16_t yaw,
               int16_t pitch, int16_t roll) {
  engine::fixmath::matrix3 r;
  wheels::rotation(wrap16(-roll), wrap16(-pitch), wrap16(-yaw), r);
  for (int i = 0; i < 4; ++i) {
    // The wheel offsets are in position units while the height is in world units, so the height is
    // multiplied by 64 before the turn; the shift by 6 below then brings the whole point to world
    // units.
    engine::fixmath::vector3 corner{data.wheeloffset[i][0], wrap16(64 * data.height), data.wheeloffset[i][2]}, turned;
    engine::fixmath::rotatevector(corner, r, turned);
    engine::fixmath::vector3 roof{wrap16((position[0] + turned.x) >> 6), wrap16((position[1] + turned.y) >> 6),
                                  wrap16((position[2] + turned.z) >> 6)};
    engine::fixmath::vector3 before = car.roofpoints[i];
    // Only the plane of each query is kept: the next query overwrites it.
    const int16_t planenow = ground::groundquery(roof, before).planeindex;
    int16_t hnow = ground::heightabovesurface(planenow, roof.x, roof.y, roof.z);
    if (planenow < 4) {
      if (hnow < 1) carevent(crashstop, computer);
    } else {
      const int16_t planethen = ground::groundquery(before, before).planeindex;
      int16_t hthen = ground::heightabovesurface(planethen, before.x, before.y, before.z);
      bool through = (hnow < 0 && hthen > 0) || (hnow > 0 && hthen < 0);
      // A change of sign tells of a passage only if both heights were measured from the same
      // plane; heights from different planes can't be compared. A height of exactly 0 belongs to
      // neither side.
      if (planethen == planenow && racetimer::flags().racestate != racetimer::waiting && through)
        carevent(crashstop, computer);
    }
    car.roofpoints[i] = roof;
  }
}

bool solidpointcheck(carstate& car, const collisionbox& box, const placedbox& at, uint8_t computer) {
  engine::fixmath::vector3 points[8];
  // Tiles are 1024 world units wide, and rows count against z: z = 3000 lies in world row 2, which
  // is track row 27.
  int n = ground::obstaclepoints(at.x >> 10, 29 - (at.z >> 10), points);
  for (int i = 0; i < n; ++i) {
    if (!carsoverlap(box, at, solidpointbox, {points[i].x, points[i].y, points[i].z, 0, 0, 0})) continue;
    // Half a turn is added to the slide angle, so the car slides back the way it came.
    car.slideangle = wrap16(car.slideangle - 512);
    carevent(crash, computer);
    return true;
  }
  return false;
}

// Unlike the other obstacles a sign never ends the motion step: the car drives on and the sign is
// marked as hit, so that it can't burst twice.
void signcheck(const carstate& car, const collisionbox& box, const placedbox& at) {
  const trackpath::pathtables& t = trackpath::tables();
  int column = at.x >> 10, worldrow = at.z >> 10;
  // The sign map is 30 by 30 bytes, so a car outside the grid must leave before the read. The map
  // is indexed by world row, not by the reversed track row: column 3, world row 2 is byte 63.
  if (column < 0 || column > 29 || worldrow < 0 || worldrow > 29) return;
  uint8_t sign = pc::peek8(t.signmap + (30 * worldrow + column));
  if (sign >= trackpath::maxsigns) return;
  simstate& sim = simulation::state();
  if (sim.objecthit[sign]) return;
  // Each sign has six bytes: x, y and z as words.
  pc::farptr p = t.signs + 6 * sign;
  placedbox signat{static_cast<int16_t>(pc::peek16(p)), static_cast<int16_t>(pc::peek16(p + 2)),
                   static_cast<int16_t>(pc::peek16(p + 4)), 0, 0, 0};
  if (!carsoverlap(box, at, signbox, signat)) return;
  sim.objecthit[sign] = 1;
  // Owners 0 and 1 are the cars, so signs start at 2. The product needs 32 bits; a road speed of
  // 15360 gives the pieces an extra 1408.
  startexplosion(static_cast<uint8_t>(sign + 2), wrap16(-car.yaw),
                 static_cast<int16_t>(uint32_t{car.roadspeed} * 1408 / 15360));
}

bool gatecheck(const collisionbox& box, const placedbox& at, uint8_t computer) {
  const trackpath::pathsummary& s = trackpath::summary();
  if ((at.x >> 10) != s.startcolumn || 29 - (at.z >> 10) != s.startrow) return false;
  int16_t height = s.startonplateau ? 450 : 0;
  // The posts stand a quarter turn, 256 units, to either side of the start angle, 126 world units
  // from the tile's centre.
  for (int16_t side : {wrap16(s.startangle + 256), wrap16(s.startangle + 768)}) {
    placedbox post{wrap16(1024 * s.startcolumn + 512 + fixmul(sine(side), 126)), height,
                   wrap16(1024 * (29 - s.startrow) + 512 + fixmul(cosine(side), 126)), 0, 0, 0};
    if (carsoverlap(box, at, gatepostbox, post)) {
      carevent(crash, computer);
      return true;
    }
  }
  return false;
}

}  // namespace

bool bodychecks(carstate& car, const cardata& data, carstate& other, const cardata& otherdata, uint8_t computer,
                const int32_t position[3], int16_t yaw, int16_t pitch, int16_t roll) {
  // The roof check reports a crash but doesn't end the step; the later checks still run.
  roofcheck(car, data, computer, position, yaw, pitch, roll);
  collisionbox box = boxof(data);
  placedbox at = placed(position, yaw, pitch, roll);
  if (frontend::gamesetup::currentsetup().opponent != 0 &&
      carsoverlap(box, at, boxof(otherdata), placedcar(other))) {
    // collidecars sets this flag on both cars. While it stands, contact still blocks the step but
    // costs no more speed and raises no new event.
    if (car.collided) return true;
    if (collidecars(&car, &other)) {
      carevent(crash, computer);
      carevent(crash, static_cast<uint8_t>(computer ^ 1));
    }
    return true;
  }
  if (solidpointcheck(car, box, at, computer)) return true;
  signcheck(car, box, at);
  return gatecheck(box, at, computer);
}

uint8_t carsoverlap(const collisionbox& a, const placedbox& pa, const collisionbox& b, const placedbox& pb) {
  int s = a.radius + b.radius;
  engine::fixmath::vector3 d{wrap16(pa.x - pb.x), wrap16(pa.y - pb.y), wrap16(pa.z - pb.z)};
  // The limits on each axis and then the distance reject most pairs before the costly matrices.
  // The radii must therefore enclose their boxes' reach, or a real contact is dropped here.
  if (std::abs(d.x) > s || std::abs(d.y) > s || std::abs(d.z) > s) return 0;
  if (engine::fixmath::length3d(d) > static_cast<uint16_t>(s)) return 0;
  return cornerinside(a, pa, b, pb) || cornerinside(b, pb, a, pa) ? 1 : 0;
}

void carevent(uint8_t type, uint8_t car) {
  carstate& c = carof(car);
  // The first event that sets eventstate settles the car's fate: a car that has finished can no
  // longer crash. Abandon leaves eventstate alone.
  if (c.eventstate != 0) return;
  simstate& sim = simulation::state();
  racestats& stats = sim.stats;
  uint16_t rate = simulation::tickrate();
  uint16_t dropped = racetimer::flags().droppedticks;
  switch (type) {
    case crash:
    case crashstop:
      // A crash that stops the car is stored as a plain crash; the difference shows only in the
      // speeds cleared below.
      c.eventstate = crash;
      startexplosion(car, c.yaw, 0);
      enginesounds::carcrashsound(car);
      if (car == 0) {
        // The impact speed must be taken here, before a stopping event clears the road speed.
        stats.impactspeed = c.roadspeed;
        sim.endcountdownlimit = static_cast<uint16_t>(4 * rate);
      }
      break;
    case sink:
      enginesounds::carcrashsound(car);
      c.eventstate = sink;
      if (car == 0) {
        stats.impactspeed = c.roadspeed;
        sim.endcountdownlimit = static_cast<uint16_t>(4 * rate);
      }
      break;
    case finish:
      c.eventstate = finish;
      if (car == 0) {
        // Only the player's time carries the penalty. The sum is made in 32 bits so that 65000 +
        // 600 is held at 65535 rather than wrapping to 64.
        stats.playerfinish = finishtick(uint32_t{stats.tick} + stats.penalty + dropped);
        sim.endcountdownlimit = rate;
      } else {
        stats.opponentfinish = finishtick(uint32_t{stats.tick} + dropped);
      }
      break;
    case abandon:
      sim.endcountdown = 1;
      sim.endcountdownlimit = 1;
      break;
    default:
      break;
  }
  if (type == sink || type == crashstop) c.roadspeed = c.drivespeed = 0;
  (car == 0 ? stats.playerevent : stats.opponentevent) = stats.tick;
  // Only the player's events give the race its end reason, and the first one stays.
  if (sim.endreason == 0 && car == 0) sim.endreason = type == crashstop ? crash : type;
  // Events met again in the replay view must not overwrite the results of the race itself.
  if (!(racetimer::flags().racemode & replayviewmode)) self.results = stats;
}

void startexplosion(uint8_t owner, int16_t heading, int16_t speed) {
  simstate& sim = simulation::state();
  explosionshape shape = shapefor(owner, heading);
  sim.debrisactive = 1;
  // Pieces still in flight keep their slots, so a new explosion gets only the free ones. With none
  // free n is 0, and the loop below ends before it divides by n.
  int n = static_cast<int>(std::count(sim.debrisspeed, sim.debrisspeed + debrispieces, 0));
  n = std::min(n, shape.most);
  for (int slot = 0, j = 0; slot < debrispieces && j < n; ++slot) {
    if (sim.debrisspeed[slot] != 0) continue;
    sim.debrisowner[slot] = owner;
    sim.debriskind[slot] = static_cast<uint8_t>(shape.kindbase + (j & 3));
    sim.debrisx[slot] = sim.debrisy[slot] = sim.debrisz[slot] = 0;
    sim.debrisspina[slot] = static_cast<int16_t>(4 * engine::random::randombyte());
    sim.debrisspinb[slot] = static_cast<int16_t>(4 * engine::random::randombyte());
    // Dividing by n spreads even a reduced number of pieces over the whole arc: for a car with 18
    // pieces, piece 9 flies half a turn from the heading.
    sim.debrisheading[slot] = static_cast<int16_t>((shape.base + shape.spread * j / n) & 1023);
    // With speed 0 and a random byte of 200 the pace is 300 + 384 = 684, and a car's lift of 6
    // makes the upward speed 1026. The constant 384 keeps the pace from being zero, which would
    // mark the slot as free.
    int pace = speed + ((6 * engine::random::randombyte()) >> 2) + 384;
    sim.debrisspeed[slot] = static_cast<int16_t>(pace);
    sim.debrisvspeed[slot] = static_cast<int16_t>((shape.lift * sim.debrisspeed[slot]) >> 2);
    ++j;
  }
}

// Every occupied slot is moved even after one is known to fly, and debrisactive drops to 0 in the
// tick in which the last piece lands.
uint8_t updatedebris() {
  simstate& sim = simulation::state();
  uint8_t flying = 0;
  for (int i = 0; i < debrispieces; ++i)
    if (sim.debrisspeed[i] != 0 && flydebris(sim, i)) flying = 1;
  sim.debrisactive = flying;
  return flying;
}

uint8_t collidecars(carstate* car, carstate* other) {
  car->collided = other->collided = 1;
  engine::fixmath::vector3 a = velocity(*car), b = velocity(*other);
  // The closing speed counts as at least 10, so even cars at equal velocity lose something when
  // they touch.
  uint16_t k = std::max<uint16_t>(
      engine::fixmath::length2d(static_cast<int16_t>(b.x - a.x), static_cast<int16_t>(b.z - a.z)), 10);
  // The loss is three quarters of k, in the 1/256 steps of road speed, while 768 * k fits a signed
  // word (k up to 42): k = 20 costs 3840, or 15 whole units. Only the first car pays it.
  auto loss = static_cast<uint16_t>(static_cast<int16_t>(768 * k) >> 2);
  car->roadspeed = loss > car->roadspeed ? 0 : static_cast<uint16_t>(car->roadspeed - loss);
  // Each car slides by the angle of the other's heading relative to its own, so the two get
  // opposite signs, except at exactly half a turn.
  car->slideangle = halfturn(other->yaw - car->yaw);
  other->slideangle = halfturn(car->yaw - other->yaw);
  car->drivespeed = car->roadspeed;
  other->drivespeed = other->roadspeed;
  return k > 30;
}

const racestats& resultstats() { return self.results; }

}  // namespace race::collisions
