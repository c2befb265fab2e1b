#include "race/replayrace.h"

#include <cctype>

#include "engine/memory.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "race/trackpath.h"

namespace race::replayrace {
namespace {

// A car's resource: "car" and its id in lower case.
std::string carresource(const char* id) {
  std::string name = "car";
  for (int i = 0; i < frontend::gamesetup::carid; ++i) name += static_cast<char>(std::tolower(id[i]));
  return name;
}

}  // namespace

void reserveblocks() {
  engine::memory::initmemory();
  tables::reservetrakdata();
  pc::farptr snapshots = engine::memory::reservebytes("cvx", simulation::snapshotblockbytes);
  pc::fill(snapshots, 0, simulation::snapshotblockbytes);
  simulation::setsnapshotblock(snapshots);
}

std::string prepare(const char* folder, const char* name) {
  if (replayfile::loadreplay(folder, name) != 0) return replayfile::replayrefusal();
  if (uint16_t error = trackpath::buildtrackpath()) return "TRACK PATH ERROR " + std::to_string(error);
  ground::loadsurfaces(engine::texts::openresource("game"));
  const frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  loadcarsim(engine::texts::openresource(carresource(setup.playercar).c_str()), playercar);
  if (setup.opponent != 0) {
    loadcarsim(engine::texts::openresource(carresource(setup.opponentcar).c_str()), opponentcar);
    opponent::loadopponentroute();
  }
  simulation::resetrace(simulation::newrace);
  racetimer::flags().racestate = racetimer::replaying;
  return "";
}

bool playtick() {
  if (simulation::state().stats.tick >= racetimer::recordedlength()) return false;
  simulation::simulatetick();
  return true;
}

}  // namespace race::replayrace
