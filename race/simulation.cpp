/*
 * Keeps the race in one record and advances it tick by tick, taking the player's input from the
 * log at the current tick. At interval boundaries the whole record, random state included, is
 * copied to a slot. seekreplay restores such a slot and leaves the remaining ticks to its caller.
 * A full resetrace builds the state at tick 0 from the track path's summary and the cars' data, so
 * both must be ready; the snapshot block must be set before a slot is touched.
 */
#include "race/simulation.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "engine/fixmath.h"
#include "engine/random.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/camera.h"
#include "race/cardata.h"
#include "race/collisions.h"
#include "race/enginesounds.h"
#include "race/opponent.h"
#include "race/player.h"
#include "race/racetimer.h"
#include "race/trackpath.h"

namespace race::simulation {

namespace {

struct simulationstate {
  simstate sim{};
  uint16_t rate = 20;
  uint16_t interval = 600;
  uint16_t divider = 5;
  pc::farptr snapshots;
};
pc::modulestate<simulationstate> self;

// These two offsets let a slot's valid byte and tick be changed in place, without copying the
// whole record out and back.
constexpr uint32_t validoffset = offsetof(simstate, valid);
constexpr uint32_t tickoffset = offsetof(simstate, stats) + offsetof(racestats, tick);

pc::farptr slotat(int slot) { return self.snapshots + static_cast<int32_t>(slot * snapshotbytes); }

}  // namespace

simstate& state() { return self.sim; }

void setratevalues(uint16_t rate) {
  // Any rate but 10 becomes 20. A rate of 20 gives interval 600 and divider 5; 10 gives 300 and
  // 10.
  self.rate = rate == 10 ? 10 : 20;
  self.interval = static_cast<uint16_t>(30 * self.rate);
  self.divider = static_cast<uint16_t>(100 / self.rate);
}

uint16_t tickrate() { return self.rate; }
uint16_t snapshotinterval() { return self.interval; }
uint16_t timerdivider() { return self.divider; }

}  // namespace race::simulation

namespace race::simulation {

void setsnapshotblock(pc::farptr block) { self.snapshots = block; }

int slotsinuse() { return 12000 / self.interval; }

void clearsnapshots() {
  // Goes through all 40 slots, not just those in use, so the result does not depend on the rate
  // set at the time. The rest of each record stays.
  for (int k = 0; k < snapshotslots; ++k) pc::poke8(slotat(k) + validoffset, 0);
}

void savesnapshot(int slot) {
  // The generator's state must be in the record before the copy. The slot becomes valid through
  // the copy too, since clearrace sets valid to 1 in the live state.
  engine::random::getrandomstate(self.sim.randomstate);
  pc::write(slotat(slot), &self.sim, snapshotbytes);
}

bool snapshotvalid(int slot) { return pc::peek8(slotat(slot) + validoffset) == 1; }

void restoresnapshot(int slot) {
  pc::read(slotat(slot), &self.sim, snapshotbytes);
  engine::random::setrandomstate(self.sim.randomstate);
}

void shiftsnapshots(uint16_t f) {
  int n = slotsinuse();
  // Runs upwards so that each slot is moved down before the next one overwrites it; valid bytes
  // move along. With f = 600, slot 1 at tick 600 becomes slot 0 at tick 0. The live state's own
  // tick is not changed here.
  for (int k = 1; k < n; ++k) {
    pc::farptr slot = slotat(k);
    pc::poke16(slot + tickoffset, static_cast<uint16_t>(pc::peek16(slot + tickoffset) - f));
    pc::copy(slotat(k - 1), slot, snapshotbytes);
  }
  pc::poke8(slotat(n - 1) + validoffset, 0);
}

void cutsnapshots(uint16_t t) {
  // A slot that begins exactly at t is kept: with interval 600 and t = 1200, slot 2 stays and slot
  // 3 onwards are emptied.
  for (int k = 0; k < snapshotslots; ++k)
    if (uint32_t{self.interval} * k > t) pc::poke8(slotat(k) + validoffset, 0);
}

}  // namespace race::simulation

namespace race::simulation {

namespace {

using engine::fixmath::cosine;
using engine::fixmath::fixmul;
using engine::fixmath::sine;

// Every race starts from the same random state, so a replay file (which
// holds only the inputs) brings back the same debris.
constexpr uint8_t raceseed[engine::random::statebytes] = {0x56, 0x6F, 0x72, 0x74, 0x61, 0x67};
constexpr int16_t plateauheight = 450;

using engine::fixmath::wrap16;

struct startplace {
  int16_t angle, column, row, height;
};

startplace startvalues() {
  const trackpath::pathsummary& s = trackpath::summary();
  return {s.startangle, s.startcolumn, s.startrow, static_cast<int16_t>(s.startonplateau ? plateauheight : 0)};
}

void clearrace(simstate& sim) {
  sim.valid = 1;
  sim.endcountdownlimit = 1;
  sim.clock = 0;
  sim.endreason = 0;
  sim.endcountdown = 0;
  sim.previouspathentry = 0;
  sim.tvcheckpoint[0] = sim.tvcheckpoint[1] = 0;
  std::fill(std::begin(sim.objecthit), std::end(sim.objecthit), 0);
  std::fill(std::begin(sim.debrisspeed), std::end(sim.debrisspeed), 0);
}

// All four view points one point above and behind the start.
void placeviewpoints(simstate& sim, const startplace& s) {
  engine::fixmath::vector3 v{
      wrap16(fixmul(sine(wrap16(s.angle + 768)), 512) + fixmul(sine(wrap16(s.angle + 512)), 4096) + 1024 * s.column),
      wrap16(960 + s.height),
      wrap16(fixmul(cosine(wrap16(s.angle + 768)), 512) + fixmul(cosine(wrap16(s.angle + 512)), 4096) +
             1024 * (29 - s.row))};
  for (auto& p : sim.viewpoints) p = v;
}

// A car on the start line, 210 behind the line and 36 to the side given by
// the angle side (A + 256 the player's, A + 768 the opponent's).
void placecar(carstate& car, const cardata& data, uint8_t automatic, const startplace& s, int16_t side) {
  // A tile is 1024 wide, so the added 512 gives its centre: column 3 has its centre at 3584. Rows
  // are counted against z, hence 29 - row below.
  int16_t x = wrap16(fixmul(sine(wrap16(s.angle + 512)), 210) + fixmul(sine(side), 36) + (1024 * s.column + 512));
  int16_t z = wrap16(fixmul(cosine(wrap16(s.angle + 512)), 210) + fixmul(cosine(side), 36) +
                     (1024 * (29 - s.row) + 512));
  // World units times 64 give the car's position units with their 6 fraction bits.
  initcar(car, data, automatic, 64 * int32_t{x}, 64 * int32_t{s.height}, 64 * int32_t{z}, wrap16(-s.angle));
}

// The end countdown after the player's first event; a crash keeps it open
// until the car stands.
void countdown(simstate& sim) {
  if (sim.endreason == 0 || sim.endcountdown >= sim.endcountdownlimit) return;
  ++sim.endcountdown;
  racetimer::raceflags& f = racetimer::flags();
  if (sim.endcountdown != sim.endcountdownlimit || f.raceover != racetimer::running) return;
  // Raising the limit makes the next tick count and test again: at 1 of 1 with the car still
  // moving the limit becomes 2, and the following tick reaches 2 of 2. Once the limit is reached
  // and not raised, the first line returns early.
  if (sim.player.eventstate == collisions::crash && sim.player.roadspeed != 0) ++sim.endcountdownlimit;
  else if (f.racestate == racetimer::driving) f.raceover = racetimer::ended;
}

// While waiting: the start truck opens and the car rolls to the line.
void rollin(simstate& sim) {
  racetimer::raceflags& f = racetimer::flags();
  if (f.rollinphase == 0) return;
  // Phase 1 only counts. From 0 the counter passes 384 on the 49th call, at 392, and phase 2 moves
  // the car from that same call on.
  if (f.rollincounter < 450) f.rollincounter = static_cast<uint16_t>(f.rollincounter + 8);
  if (f.rollinphase == 1 && f.rollincounter > 384) f.rollinphase = 2;
  if (f.rollinphase != 2) return;
  startplace s = startvalues();
  const carstate& car = sim.player;
  // The distance left to the start tile's centre, measured along the start angle. placecar's spot
  // gives 210, so braking at 228 begins 18 units before it.
  int16_t togo = wrap16(fixmul(cosine(s.angle), wrap16(1024 * (29 - s.row) + 512 - (car.z >> 6))) +
                        fixmul(sine(s.angle), wrap16(1024 * s.column + 512 - (car.x >> 6))));
  if (togo <= 228) {
    if (car.drivespeed != 0) player::updateplayercar(racetimer::brake);
    else f.rollinphase = 0;
  } else {
    player::updateplayercar(car.drivespeed < 1280 ? racetimer::accelerate : 0);
  }
}

void restore(int slot) {
  restoresnapshot(slot);
  // Keeps the input position in step with the tick just restored.
  racetimer::flags().inputposition = self.sim.stats.tick;
}

}  // namespace

void simulatetick() {
  simstate& sim = self.sim;
  uint16_t t = sim.stats.tick;
  // The race loop simulates only recorded ticks; nothing beyond the log is read.
  uint8_t b = t < racetimer::logcapacity ? pc::peek8(racetimer::inputlog() + t) : 0;
  // The first input that is not 0 starts the clock; after that a 0 byte still drives the car, with
  // no keys.
  if (b != 0) sim.clock = 1;
  // Must come before the tick is raised, since slot k holds the start of its tick. At interval
  // 600, tick 600 goes to slot 1, while tick 12000 would need slot 20, beyond the last one in use,
  // and is not saved.
  if (t % self.interval == 0 && t / self.interval < slotsinuse()) savesnapshot(t / self.interval);
  sim.stats.tick = static_cast<uint16_t>(t + 1);
  countdown(sim);
  if (sim.clock != 0) {
    player::updateplayercar(b);
    if (frontend::gamesetup::currentsetup().opponent != 0) opponent::opponentdrive();
    camera::updatecamera();
    if (sim.debrisactive) collisions::updatedebris();
    enginesounds::updatecarsounds();
  } else if (racetimer::flags().racestate == racetimer::waiting) {
    enginesounds::updatecarsounds();
    rollin(sim);
  }
}

void resetrace(int16_t mode) {
  const frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  if (mode == newrace) {
    racetimer::flags().droppedticks = 0;
    clearsnapshots();
  }
  setratevalues(setup.tickrate);
  // Leaves before the race state, flags and random generator are touched.
  if (mode == ratesonly) return;
  racetimer::resetraceflags();
  engine::random::setrandomstate(raceseed);
  simstate& sim = self.sim;
  clearrace(sim);
  startplace start = startvalues();
  placeviewpoints(sim, start);
  sim.stats = {};
  placecar(sim.player, car(playercar), setup.playergearbox, start, wrap16(start.angle + 256));
  sim.pathentry = 0;
  sim.coursestate = sim.skipcount = sim.directionhint = sim.overtakingside = 0;
  sim.elementcolumn1 = sim.elementcolumn2 = start.column;
  sim.elementrow1 = sim.elementrow2 = start.row;
  if (mode != placecars) player::firstwaypoint();
  // The opponent's car is placed even in a race without one, so its record never keeps values from
  // an earlier race; only its waypoint depends on the setup.
  placecar(sim.opponent, car(opponentcar), 1, start, wrap16(start.angle + 768));
  if (setup.opponent != 0 && mode != placecars) opponent::firstwaypoint();
  sim.debrisactive = 0;
}

void seekreplay(uint16_t t) {
  // With ticks dropped, tick 0 is no longer the race's start, so slot 0 has to supply it. After
  // this reset the current tick is 0 and the forward branch below returns without restoring.
  if (t == 0 && racetimer::flags().droppedticks == 0) resetrace(restart);
  int last = slotsinuse() - 1;
  // Going back from 2000 to 1500 at interval 600 picks slot 2, at tick 1200, and leaves 300 ticks
  // to the caller.
  int k = std::min<int>(t / self.interval, last);
  uint16_t now = self.sim.stats.tick;
  if (t >= now) {
    // Going forward, a slot helps only if it lies beyond the current tick. From 700 to 1900 at
    // interval 600, slots 3 and 2 are tried; slot 1, at 600, would lose ground, so the current
    // state stays and the caller simulates on.
    for (; k >= 0 && uint32_t{self.interval} * k > now; --k)
      if (snapshotvalid(k)) return restore(k);
    return;
  }
  // Every slot that begins before the current tick is valid; a slot that is
  // not (a snapshot block cut short) falls back on an earlier one.
  for (; k >= 0; --k)
    if (snapshotvalid(k)) return restore(k);
  resetrace(restart);
}

}  // namespace race::simulation
