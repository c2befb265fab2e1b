// The game from its start to the first title picture on the screen,
// headless, against the time it takes merely to read the files it loads on
// the way, measured in the same run: what start-up adds of its own (the
// machine, the speed test, the tables, unpacking, converting and drawing)
// must stay small beside the reading.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "frontend/main.h"
#include "platform/cpu.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

fs::path gamefolder() {
  const char* env = std::getenv("VORTAG_GAMEDIR");
  return env ? env : VORTAG_GAMEDIR;
}

// What the game reads from its start to the title picture with the PC
// speaker's driver.
constexpr const char* startupfiles[] = {"pc15.drv",   "zrmain.PVS", "main.pre",     "fontdef.fnt", "fontn.fnt",
                                        "zrtitl.XVS", "DEFAULT.trk", "pcplovms.vce", "pcplovti.sng"};

size_t readfiles(const fs::path& folder) {
  size_t bytes = 0;
  for (const char* name : startupfiles) {
    std::ifstream in(folder / name, std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(data.data());
    bytes += data.size();
  }
  return bytes;
}

// Nanoseconds of reading the files once, on this machine now.
double readtime(const fs::path& folder) {
  const int n = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) readfiles(folder);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

// The player presses Esc at the first picture and answers yes: the game
// ends as soon as the picture is up.
fs::path quitscript() {
  const fs::path script = fs::temp_directory_path() / ("vortag-startup-bench-" + std::to_string(::getpid()));
  std::ofstream(script) << "wait 20\nkey Esc\nwait 200\nkey y\n";
  return script;
}

int playtotitle(const fs::path& folder, const fs::path& script) {
  pc::machineoptions options;
  options.gamedir = folder;
  options.script = script.string();
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  mcga::select();
  char name[] = "vortag";
  char* argv[] = {name, nullptr};
  try {
    return frontend::startup::main(1, argv);
  } catch (const pc::programexit& end) {
    return end.code;
  }
}

void StartToTitle(benchmark::State& state) {
  const fs::path folder = gamefolder(), script = quitscript();
  const double reading = readtime(folder);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (playtotitle(folder, script) != 0) {
      state.SkipWithError("the game did not end at its title");
      break;
    }
  const double run =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(state.iterations());
  fs::remove(script);
  state.counters["read ns"] = reading;
  state.counters["start/read"] = run / reading;  // how many readings of the files one start-up costs
}
BENCHMARK(StartToTitle)->Unit(benchmark::kMillisecond);

void ReadStartupFiles(benchmark::State& state) {
  const fs::path folder = gamefolder();
  size_t bytes = 0;
  for (auto _ : state) bytes = readfiles(folder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(ReadStartupFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
