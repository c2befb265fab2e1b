#include "race/simulation.h"

#include <cstddef>

#include "engine/random.h"

namespace race::simulation {

namespace {

struct simulationstate {
  simstate sim{};
  uint16_t rate = 20;
  uint16_t interval = 600;
  uint16_t divider = 5;
  pc::farptr snapshots;
};
simulationstate self;

constexpr uint32_t validoffset = offsetof(simstate, valid);
constexpr uint32_t tickoffset = offsetof(simstate, stats) + offsetof(racestats, tick);

pc::farptr slotat(int slot) { return self.snapshots + static_cast<int32_t>(slot * snapshotbytes); }

}  // namespace

simstate& state() { return self.sim; }

void setratevalues(uint16_t rate) {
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
  for (int k = 0; k < snapshotslots; ++k) pc::poke8(slotat(k) + validoffset, 0);
}

void savesnapshot(int slot) {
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
  for (int k = 1; k < n; ++k) {
    pc::farptr slot = slotat(k);
    pc::poke16(slot + tickoffset, static_cast<uint16_t>(pc::peek16(slot + tickoffset) - f));
    pc::copy(slotat(k - 1), slot, snapshotbytes);
  }
  pc::poke8(slotat(n - 1) + validoffset, 0);
}

void cutsnapshots(uint16_t t) {
  for (int k = 0; k < snapshotslots; ++k)
    if (uint32_t{self.interval} * k > t) pc::poke8(slotat(k) + validoffset, 0);
}

}  // namespace race::simulation
