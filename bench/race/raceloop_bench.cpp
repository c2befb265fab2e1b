// The live race loop headless: a race on the sample track with the most
// pieces, both cars, the chase camera without the dashboard, driven by a
// script; each frame is the loop's whole step (the recorded input, the
// tick, the frame drawn and shown, the keys read). Against the race-view
// frame alone, drawn at the same ticks of the same race played back, and a
// memset of the frame's bytes, both measured in the same run, so that the
// loop's own cost shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/race/framebench.h"
#include "drivers/mcga/mcga.h"
#include "platform/machine.h"
#include "race/raceloop.h"
#include "race/raceresources.h"
#include "race/racetimer.h"
#include "race/replayrace.h"
#include "race/simulation.h"
#include "tools/racestage.h"

namespace {

namespace fs = std::filesystem;
using clockused = std::chrono::steady_clock;

// The game folder's copy the race runs in, removed afterwards.
struct racefolder {
  fs::path path;
  racefolder() {
    std::string pattern = (fs::temp_directory_path() / "vortag-loopbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    path = pattern;
    for (const auto& entry : fs::directory_iterator(framebench::gamefolder()))
      if (entry.path().extension() != ".tga") fs::copy_file(entry.path(), path / entry.path().filename());
  }
  ~racefolder() {
    if (!path.empty()) fs::remove_all(path);
  }
};

// The chase camera and no dashboard while the car waits; full throttle for
// `seconds`; then Esc stops the race, Esc again opens the race menu and its
// last entry leaves.
std::string script(int seconds) {
  const int stop = 100 + seconds * 100;
  return "wait 20\nkey F2\nwait 20\nkey d\nwait 20\npress Up\nwait " + std::to_string(stop - 60) +
         "\nrelease Up\nkey Esc\nwait 100\nkey Esc\nwait 100\nkey Up\nwait 50\nkey Enter\n";
}

// The frames drawn while the car races, and the time they took.
struct loopframes {
  long count = 0;
  clockused::time_point first, last;
};
loopframes frames;
driver::entries hooked;

void countframe() {
  const race::racetimer::raceflags& f = race::racetimer::flags();
  if (f.racestate != race::racetimer::driving || f.raceover || !race::simulation::state().clock) return;
  const auto now = clockused::now();
  if (frames.count++ == 0) frames.first = now;
  frames.last = now;
}

// The race just driven played back from its recording, only the race view
// drawn for each tick: nanoseconds of the view's frame alone, at the same
// places as the loop's frames.
double viewframens() {
  if (race::raceresources::loadrace() != 0) return 0;
  racedrawing::fullscreenview();
  const pc::farptr page = race::dirtyrects::offscreenpage();
  race::simulation::resetrace(race::simulation::newrace);
  race::racetimer::flags().racestate = race::racetimer::replaying;
  clockused::duration spent{};
  long n = 0;
  while (race::replayrace::playtick()) {
    if (!race::simulation::state().clock) continue;
    const auto start = clockused::now();
    framebench::drawviewframe(page);
    spent += clockused::now() - start;
    ++n;
  }
  race::raceresources::freerace();
  return n ? std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(n) : 0;
}

void RaceLoopFrame(benchmark::State& state) {
  const std::string track = framebench::largesttrack(framebench::gamefolder());
  const racefolder copy;
  const fs::path& folder = copy.path;
  if (folder.empty()) return state.SkipWithError("no folder for the race");
  std::ofstream(folder / "script.txt") << script(30);
  racestage::options race;
  race.track = track;
  race.opponent = 1;
  double seconds = 0, viewns = 0;
  long count = 0;
  for (auto _ : state) {
    pc::machineoptions options;
    options.gamedir = folder;
    options.script = (folder / "script.txt").string();
    options.mirrortext = false;
    pc::scopedmachine machine(options);
    hooked = mcga::table;
    // The view's copy to the screen: once a frame.
    hooked.putshapeclippos = [](pc::farptr page) {
      countframe();
      mcga::table.putshapeclippos(page);
    };
    driver::current = &hooked;
    frames = {};
    if (!racestage::start(0, nullptr, race).empty()) return state.SkipWithError("the race did not start");
    race::raceloop::runrace();
    if (frames.count < 2) return state.SkipWithError("no race was driven");
    seconds += std::chrono::duration<double>(frames.last - frames.first).count();
    count += frames.count - 1;
    const race::carstate raced = race::simulation::state().player;
    viewns += viewframens();
    if (race::simulation::state().player.x != raced.x) return state.SkipWithError("the race played back differently");
  }
  const double loop = seconds * 1e9 / static_cast<double>(count), view = viewns / static_cast<double>(state.iterations());
  const double memset = framebench::memsetframe();
  state.counters["frames/s"] = 1e9 / loop;
  state.counters["view frames/s"] = view > 0 ? 1e9 / view : 0;
  state.counters["loop/view"] = view > 0 ? loop / view : 0;  // what the loop adds to the view's frame
  state.counters["frame/memset"] = loop / memset;
  state.SetLabel(track + ", " + std::to_string(count / state.iterations()) + " frames a race");
}
BENCHMARK(RaceLoopFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
