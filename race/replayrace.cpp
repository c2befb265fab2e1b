/*
 * Loads a recorded race and runs it through the shared simulation state, one tick a call. The
 * order is reserveblocks, then prepare until it returns an empty string, then playtick until it
 * returns false.
 */
#include "race/replayrace.h"

#include "engine/memory.h"
#include "race/raceresources.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/simulation.h"
#include "race/tables.h"
#include "race/trackpath.h"

namespace race::replayrace {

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
  raceresources::loadcardata();
  raceresources::opengameresource();
  simulation::resetrace(simulation::newrace);
  // Set after resetrace, because that resets the race flags as well.
  racetimer::flags().racestate = racetimer::replaying;
  return "";
}

bool playtick() {
  // The tick counts the ticks already simulated: a length of 3 gives true at 0, 1 and 2, then
  // false.
  if (simulation::state().stats.tick >= racetimer::recordedlength()) return false;
  simulation::simulatetick();
  return true;
}

}  // namespace race::replayrace
