// The full simulation tick with an opponent on our ring track at both tick
// rates (items_per_second: ticks simulated a second), the same for the demo
// replay of the sample game, and a seek to the far end of a full 12000-tick
// log. On the ring both cars end up standing on the start line for much of
// the log; the demo is a lap raced as a player races it.
#include <benchmark/benchmark.h>

#include "bench/race/framebench.h"
#include "platform/machine.h"
#include "race/racetimer.h"
#include "race/replayrace.h"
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

void DemoReplayTicks(benchmark::State& state) {
  pc::scopedmachine machine(framebench::gamemachine());
  race::replayrace::reserveblocks();
  if (!race::replayrace::prepare(nullptr, "default").empty()) {
    state.SkipWithError("no demo replay");
    return;
  }
  for (auto _ : state)
    if (!race::replayrace::playtick()) race::simulation::seekreplay(0);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(race::racetimer::recordedlength()) + " ticks, target 1.5M ticks/s");
}
BENCHMARK(DemoReplayTicks);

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
