// The cost of the machine's interrupt delivery: 100 timer ticks, each taken
// at an idle point, handled by a game-like handler that chains to the BIOS.
#include <benchmark/benchmark.h>

#include "platform/cpu.h"
#include "platform/machine.h"

namespace {

pc::farptr biostimer;
void chainingtimer(pc::regs& r) { pc::callhandler(biostimer, r); }
void endingtimer(pc::regs&) { pc::outb(0x20, 0x20); }

void deliver(benchmark::State& state, pc::isr handler) {
  pc::machineoptions options;
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  biostimer = pc::getvector(0x08);
  pc::setvector(0x08, handler);
  pc::outb(0x43, 0x36);  // 100 Hz
  pc::outb(0x40, 11932 & 0xFF);
  pc::outb(0x40, 11932 >> 8);
  for (auto _ : state)
    for (int tick = 0; tick < 100; ++tick) pc::idle();
  benchmark::DoNotOptimize(pc::biosticks());
}

void HundredTicksChainedToTheBios(benchmark::State& state) { deliver(state, chainingtimer); }
void HundredTicksEndedByTheHandler(benchmark::State& state) { deliver(state, endingtimer); }

}  // namespace

// Each iteration is a second of the machine's time, and a headless machine
// that sees no input for an hour of it ends the program: ten minutes each.
constexpr benchmark::IterationCount seconds = 600;
BENCHMARK(HundredTicksChainedToTheBios)->Iterations(seconds);
BENCHMARK(HundredTicksEndedByTheHandler)->Iterations(seconds);
