// A whole race on a machine of its own, for the determinism tests, the
// benchmarks and the replay fuzzing: a ring track of our own with its path in
// the trakdata block, flat ground planes, two cars of our own and the snapshot
// block.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "frontend/trakdata.h"
#include "platform/machine.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "race/trackpath.h"
#include "tests/support/reserve.h"
#include "tests/support/tracklayout.h"

namespace racesim {

struct racesetup {
  pc::scopedmachine machine;
  pc::farptr track, log;

  // A ring of `length` rows: start at column 1, up column 1, down column 2.
  explicit racesetup(const pc::machineoptions& options = {}, int length = 8) : machine(options) {
    engine::memory::initmemory();
    track = testsupport::reservetrack();
    lay(1, 0, 6), lay(2, 0, 7), lay(2, length, 9), lay(1, length, 8), lay(1, length - 1, 1);
    for (int q = 1; q < length - 1; ++q) lay(1, q, 4);
    for (int q = 1; q < length; ++q) lay(2, q, 4);
    race::trackpath::buildtrackpath();
    surfaces();
    makecar(race::car(race::playercar), race::tables::table(offsetof(frontend::trakdata::layout, playerdrag)));
    makecar(race::car(race::opponentcar), race::tables::table(offsetof(frontend::trakdata::layout, opponentdrag)));
    uint8_t cost[race::opponent::costbytes];
    for (auto& c : cost) c = 1;
    race::opponent::computeroute(cost);
    uint8_t speeds[race::opponent::speedtablebytes];
    for (auto& s : speeds) s = 160;
    race::opponent::setspeedtable(speeds);
    race::simulation::setsnapshotblock(testsupport::reservecleared("cvx", race::simulation::snapshotblockbytes));
    log = race::racetimer::inputlog();
  }

  // n ticks of throttle with some steering and braking, at a rate, with or
  // without the opponent; the race reset as new and played as a replay.
  void record(uint16_t n, uint8_t rate, uint8_t opponent) {
    for (uint16_t t = 0; t < n; ++t) {
      uint8_t b = 1;
      if (t % 97 < 9) b |= 4;
      if (t % 131 < 5) b |= 8;
      if (t % 400 > 380) b = 2;
      pc::poke8(log + t, b);
    }
    frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
    setup.tickcount = n, setup.tickrate = rate, setup.opponent = opponent, setup.playergearbox = 1;
    race::simulation::resetrace(race::simulation::newrace);
    race::racetimer::flags().racestate = race::racetimer::replaying;
  }

  // Simulates up to tick n, keeping every state when asked.
  void runto(uint16_t n, std::vector<race::simstate>* states = nullptr) {
    while (race::simulation::state().stats.tick < n) {
      race::simulation::simulatetick();
      if (states) states->push_back(race::simulation::state());
    }
  }

 private:
  void lay(int column, int row, uint8_t code) { testsupport::laytile(track, column, row, code); }
  // Planes 0 to 3 flat, the rest and every wall empty.
  static void surfaces() {
    using race::ground::planrecord, race::ground::wallrecord;
    pc::farptr plans = testsupport::reservecleared("plan", race::ground::planrecords * sizeof(planrecord));
    planrecord flat{};
    flat.orientation = {{engine::fixmath::one, 0, 0, 0, engine::fixmath::one, 0, 0, 0, engine::fixmath::one}};
    for (int i = 0; i < 4; ++i) pc::write(plans + i * static_cast<int32_t>(sizeof flat), &flat, sizeof flat);
    pc::farptr walls = testsupport::reservecleared("wall", race::ground::wallrecords * sizeof(wallrecord));
    race::ground::setsurfaces(plans, walls);
  }
  static void makecar(race::cardata& d, pc::farptr drag) {
    d = {};
    d.gears = 4, d.massdivisor = 100, d.brakeforce = 300, d.idlespeed = 800;
    d.downshiftspeed = 2500, d.upshiftspeed = 6000, d.maxspeed = 7000;
    const uint16_t ratios[5] = {0, 40000, 28000, 20000, 15000};
    for (int g = 0; g < 5; ++g) d.ratio[g] = ratios[g];
    d.launchtorque = 60;
    for (auto& t : d.torque) t = 90;
    d.gripfactor = 400;
    for (auto& g : d.grip) g = 100;
    d.halfwidth = 30, d.height = 30, d.halflength = 90, d.radius = 100;  // the start places the cars 72 apart
    const int16_t offsets[4][3] = {{-1280, 0, 1920}, {1280, 0, 1920}, {1280, 0, -1920}, {-1280, 0, -1920}};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) d.wheeloffset[i][k] = offsets[i][k];
    d.dragtable = drag;
    for (int i = 0; i < race::dragtableentries; ++i) pc::poke16(drag + 2 * i, static_cast<uint16_t>((40 * i * i) >> 9));
  }
};

}  // namespace racesim
