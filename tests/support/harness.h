// The race harness: a replay (game setup, track and inputlog) simulated with
// the cars, ground surfaces and opponents of a game folder, one state hash a
// tick. The command-line program and the tests share it.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "frontend/main.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/simulation.h"
#include "race/trackpath.h"
#include "tests/support/pathtables.h"
#include "tests/support/reserve.h"

namespace raceharness {

inline std::string carfile(const char* id) {
  std::string name = "car";
  for (int i = 0; i < frontend::gamesetup::carid; ++i) name += static_cast<char>(std::tolower(id[i]));
  return name;
}

// Loads the replay `name` of the machine's DOS folder and everything its race
// needs, and resets the race as a replay: "" or what went wrong.
inline std::string prepare(const char* name) {
  using testsupport::reservecleared;
  engine::memory::initmemory();
  using frontend::startup::trakdatablock;
  pc::farptr trakdata = reservecleared("trakdata", frontend::startup::trakdatabytes);
  race::racetimer::setinputlog(trakdata + static_cast<int32_t>(offsetof(trakdatablock, inputlog)));
  race::ground::settrack(trakdata + static_cast<int32_t>(offsetof(trakdatablock, tiles)));
  testsupport::reservepathtables();
  race::setdragtables(reservecleared("drag0", 128), reservecleared("drag1", 128));
  race::opponent::setroutetable(reservecleared("route", 2 * race::opponent::routewords));
  race::simulation::setsnapshotblock(reservecleared("cvx", race::simulation::snapshotblockbytes));
  if (race::replayfile::loadreplay(nullptr, name) != 0) return race::replayfile::replayrefusal();
  if (uint16_t error = race::trackpath::buildtrackpath()) return "TRACK PATH ERROR " + std::to_string(error);
  race::ground::loadsurfaces(engine::texts::openresource("game"));
  const frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  race::loadcarsim(engine::texts::openresource(carfile(setup.playercar).c_str()), race::playercar);
  if (setup.opponent != 0) {
    race::loadcarsim(engine::texts::openresource(carfile(setup.opponentcar).c_str()), race::opponentcar);
    race::opponent::loadopponentroute();
  }
  race::simulation::resetrace(race::simulation::newrace);
  race::racetimer::flags().racestate = race::racetimer::replaying;
  return "";
}

// FNV-1a over the whole state.
inline uint32_t statehash(const race::simstate& s) {
  uint8_t bytes[sizeof s];
  std::memcpy(bytes, &s, sizeof s);
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// Simulates on to the recorded length; the hash after each tick.
inline std::vector<uint32_t> run() {
  std::vector<uint32_t> hashes;
  while (race::simulation::state().stats.tick < race::racetimer::recordedlength()) {
    race::simulation::simulatetick();
    hashes.push_back(statehash(race::simulation::state()));
  }
  return hashes;
}

}  // namespace raceharness
