// What the race's frame benchmarks share: the game folder, its sample track
// with the most pieces, the race view of that track from the chase camera,
// and the physical limit of a frame, one memset of its 64000 bytes, measured
// on this machine now.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/racedrawing.h"

namespace framebench {

inline std::filesystem::path gamefolder() {
  const char* env = std::getenv("VORTAG_GAMEDIR");
  return env ? env : VORTAG_GAMEDIR;
}

// A headless machine on the game folder, its text kept off the terminal.
inline pc::machineoptions gamemachine() {
  pc::machineoptions options;
  options.gamedir = gamefolder();
  options.mirrortext = false;
  return options;
}

// The sample track with the most cells in use.
inline std::string largesttrack(const std::filesystem::path& folder) {
  std::string best;
  long most = -1;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path p = entry.path();
    if (p.extension() != ".trk" || p.stem().string().size() > 8) continue;
    std::ifstream in(p, std::ios::binary);
    std::vector<char> tiles(900);
    in.read(tiles.data(), 900);
    const long used = 900 - std::count(tiles.begin(), tiles.end(), 0);
    if (used > most || (used == most && p.stem().string() < best)) most = used, best = p.stem().string();
  }
  return best;
}

// Nanoseconds of one memset of a 64000-byte frame.
inline double memsetframe() {
  std::vector<uint8_t> frame(64000);
  const int n = 4000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    std::memset(frame.data(), i, frame.size());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

// The track with both cars at the start, drawn as the race view draws it
// from the chase camera where it trails the car in the race (450 behind,
// 270 up), into a full-screen off-screen page: "" or what went wrong.
inline std::string prepareviewframe(const std::string& track, pc::farptr& page) {
  if (std::string problem = racedrawing::preparetrack(track.c_str(), 1); !problem.empty()) return problem;
  racedrawing::preparescreen();
  racedrawing::loaddrawing();
  racedrawing::fullscreenview();
  race::viewsettings::current().cameraview = race::viewsettings::chase;
  race::simstate& sim = race::simulation::state();
  const int16_t heading = static_cast<int16_t>(-sim.player.yaw & 1023);
  namespace fm = engine::fixmath;
  sim.viewpoints[0] = {static_cast<int16_t>((sim.player.x >> 6) - fm::fixmul(fm::sine(heading), 450)),
                       static_cast<int16_t>((sim.player.y >> 6) + 270),
                       static_cast<int16_t>((sim.player.z >> 6) - fm::fixmul(fm::cosine(heading), 450))};
  page = driver::current->windowdef(320, 200, 15);
  return "";
}

inline void drawviewframe(pc::farptr page) {
  driver::current->setwindow(page);
  race::raceview::drawraceview(0, {0, 320, 0, 200});
}

}  // namespace framebench
