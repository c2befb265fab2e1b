// race_harness <game folder> <replay name> [seek tick ...]
// Simulates the replay headless and prints one line a tick: the tick, the
// state hash and the cars' key fields. Each seek tick then seeks there,
// simulates on, and reports whether every later state matches the first run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cpu.h"
#include "platform/machine.h"
#include "tests/race/harness.h"

namespace {

void printtick(uint32_t hash) {
  const race::simstate& s = race::simulation::state();
  std::printf("%5u %08x player %d %d %d yaw %d speed %u opponent %d %d speed %u\n", s.stats.tick, hash,
              static_cast<int>(s.player.x >> 6), static_cast<int>(s.player.y >> 6), static_cast<int>(s.player.z >> 6),
              s.player.yaw, s.player.roadspeed, static_cast<int>(s.opponent.x >> 6),
              static_cast<int>(s.opponent.z >> 6), s.opponent.roadspeed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: race_harness <game folder> <replay name> [seek tick ...]\n");
    return 2;
  }
  pc::machineoptions options;
  options.gamedir = argv[1];
  options.mirrortext = false;
  try {
    pc::scopedmachine machine(options);
    std::string problem = raceharness::prepare(argv[2]);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
    std::vector<uint32_t> first;
    while (race::replayrace::playtick()) {
      first.push_back(raceharness::statehash(race::simulation::state()));
      printtick(first.back());
    }
    int differences = 0;
    for (int i = 3; i < argc; ++i) {
      auto t = static_cast<uint16_t>(std::strtoul(argv[i], nullptr, 10));
      race::simulation::seekreplay(t);
      size_t from = race::simulation::state().stats.tick;
      std::vector<uint32_t> again = raceharness::run();
      size_t bad = 0;
      while (bad < again.size() && again[bad] == first[from + bad]) ++bad;
      if (bad == again.size()) {
        std::printf("seek %u: from tick %zu the same\n", t, from);
      } else {
        std::printf("seek %u: from tick %zu, differs at tick %zu\n", t, from, from + bad + 1);
        ++differences;
      }
    }
    return differences ? 1 : 0;
  } catch (const pc::programexit& end) {
    return end.code;
  }
}
