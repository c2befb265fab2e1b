// The full simulation tick with an opponent on our ring track at both tick
// rates (items_per_second: ticks simulated a second), and a seek to the far
// end of a full 12000-tick log.
#include <benchmark/benchmark.h>

#include "tests/support/racesetup.h"

namespace {

void SimulationTicks(benchmark::State& state) {
  racesim::racesetup race;
  race.record(12000, static_cast<uint8_t>(state.range(0)), 1);
  for (auto _ : state) {
    if (race::simulation::state().stats.tick >= 12000) race::simulation::seekreplay(0);
    race::simulation::simulatetick();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SimulationTicks)->Arg(20)->Arg(10);

// From the start to the last tick: the last snapshot, then the ticks after it.
void SeekToTheEnd(benchmark::State& state) {
  racesim::racesetup race;
  race.record(12000, static_cast<uint8_t>(state.range(0)), 1);
  race.runto(12000);
  for (auto _ : state) {
    race::simulation::seekreplay(0);
    race::simulation::seekreplay(11999);
    race.runto(11999);
  }
}
BENCHMARK(SeekToTheEnd)->Arg(20)->Arg(10);

}  // namespace
