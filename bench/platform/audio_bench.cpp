// One second of the title theme mixed through each sound driver on the
// machine's virtual clock (timer interrupts, the sequencer, the driver's
// port writes, the chip and the mixer), against real time: how many seconds
// of sound one second of the host makes, of which the game needs one.
#include <benchmark/benchmark.h>

#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "engine/timer.h"
#include "platform/audio.h"
#include "platform/cpu.h"
#include "platform/machine.h"

namespace {

namespace sound = engine::sound;

void mixsecond(benchmark::State& state, const char* driver) {
  if (std::string(driver) == "mt15" && !pc::midisynthavailable()) {
    state.SkipWithError("no MIDI synthesizer on this host");
    return;
  }
  pc::machineoptions options;
  options.gamedir = VORTAG_GAMEDIR;
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  engine::memory::initmemory();
  engine::timer::inittimer();
  if (sound::loadsounddriver(driver, 0, 0) != 0) {
    state.SkipWithError("the driver does not start");
    return;
  }
  pc::farptr bank = sound::loadvoices("plovms");
  sound::startsong(sound::preparesound(sound::loadsong("plovtitl"), bank, "TITL"));
  pc::captureaudio(true);
  for (auto _ : state) {
    const uint64_t end = pc::clockticks() + pc::timerinputhz;
    while (pc::clockticks() < end) pc::idle();
    pc::flushaudio();
    benchmark::DoNotOptimize(pc::takeaudio());
  }
  state.counters["seconds of sound a second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  sound::unloadsounddriver();
  engine::timer::restoretimer();
}
// A minute of sound each, whatever the run's minimum time: a headless
// machine that sees no input for an hour of its time ends the program.
constexpr benchmark::IterationCount seconds = 60;
BENCHMARK_CAPTURE(mixsecond, speaker, "pc15")->Unit(benchmark::kMillisecond)->Iterations(seconds);
BENCHMARK_CAPTURE(mixsecond, fm, "ad15")->Unit(benchmark::kMillisecond)->Iterations(seconds);
BENCHMARK_CAPTURE(mixsecond, midi, "mt15")->Unit(benchmark::kMillisecond)->Iterations(seconds);

}  // namespace
