// The sound module's timer routine with sixteen voices busy (each stepping
// an envelope, a vibrato and a value cycle), against the 10 ms between two
// timer interrupts that it must leave to the game.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sequencer.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "platform/machine.h"
#include "platform/sound/drivers.h"
#include "platform/sound/recording.h"
#include "tests/support/soundfiles.h"

namespace {

namespace sound = engine::sound;
using namespace testsupport::soundfiles;

void soundtick16(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vortag-bench-sound";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "rec1.drv") << pc::sound::driverfile("rec1");
  pc::machineoptions options;
  options.gamedir = folder;
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  engine::memory::initmemory();
  pc::sound::recording::setinitresult(16);
  sound::loadsounddriver("rec1", 0, 0);
  instrumentshape busy;
  busy.vibrato = true;
  busy.cycle = true;
  named tracks;
  std::vector<std::string> names;
  for (int k = 0; k < 16; ++k) {
    const std::string name = "TRK" + std::string(1, static_cast<char>('A' + k));
    // Long notes, one after another, so every voice is always sounding.
    tracks.push_back({name, {0, 0xDC, 0, 0, 0xE2, 0, 0, static_cast<uint8_t>(48 + k), 0x81, 0x00,
                             0x81, 0x00, 0xE3, 0, 0xDB}});
    names.push_back(name);
  }
  pc::farptr bank = place("busy.vce", directory({{"BUSY", instrument(busy)}}));
  pc::farptr file = place("busy.sng", directory({{"SONG", soundentry(header({"BUSY"}, names), tracks)}}));
  sound::startsong(sound::preparesound(file, bank, "SONG"));
  for (int t = 0; t < 10; ++t) sound::soundtick();
  for (auto _ : state) {
    sound::soundtick();
    pc::sound::recording::calls().clear();
  }
  // How many of these fit into the 10 ms from one timer interrupt to the next.
  state.counters["soundticks in 10 ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 100.0, benchmark::Counter::kIsRate);
  sound::unloadsounddriver();
}
BENCHMARK(soundtick16);

}  // namespace
