// Random replay files through the replay loader: every file is either
// refused with a message and nothing changed, or loaded with every field in
// the range the race can use; a loaded replay whose track has a path is
// simulated for a few ticks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "frontend/gamesetup.h"
#include "fuzz/support/scratchfolder.h"
#include "race/replayfile.h"
#include "tests/support/racesetup.h"

namespace {

struct world {
  fuzzsupport::scratchfolder folder{"vortag-fuzz-replay"};
  std::unique_ptr<racesim::racesetup> race;  // ends before its folder goes

  world() {
    pc::machineoptions options;
    options.gamedir = folder.path();
    options.mirrortext = false;
    race = std::make_unique<racesim::racesetup>(options);
  }
};

void simulate(uint16_t ticks) {
  if (race::trackpath::buildtrackpath() != race::trackpath::drivable) return;
  uint8_t cost[race::opponent::costbytes];
  std::memset(cost, 1, sizeof cost);
  race::opponent::computeroute(cost);
  race::simulation::resetrace(race::simulation::newrace);
  race::racetimer::flags().racestate = race::racetimer::replaying;
  for (uint16_t t = 0; t < ticks && t < 40; ++t) race::simulation::simulatetick();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace race::replayfile;
  static world w;
  w.folder.put("fuzz.rpl", data, size);
  const auto before = frontend::gamesetup::currentsetup();
  if (loadreplay(nullptr, "fuzz") != 0) {
    if (replayrefusal() == nullptr) std::abort();
    if (std::memcmp(&before, &frontend::gamesetup::currentsetup(), sizeof before) != 0) std::abort();
    return 0;
  }
  const auto& setup = frontend::gamesetup::currentsetup();
  if (size != logoffset + setup.tickcount || setup.tickcount > maxticks) std::abort();
  if ((setup.tickrate != 10 && setup.tickrate != 20) || setup.opponent > 6) std::abort();
  simulate(setup.tickcount);
  return 0;
}
