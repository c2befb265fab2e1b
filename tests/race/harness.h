// The race harness: a replay of a game folder played back headless, one state
// hash a tick. The command-line program and the tests share it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "race/replayrace.h"
#include "race/simulation.h"

namespace raceharness {

// Loads the replay `name` of the machine's DOS folder into a fresh memory
// manager with everything its race needs: "" or what went wrong.
inline std::string prepare(const char* name) {
  race::replayrace::reserveblocks();
  return race::replayrace::prepare(nullptr, name);
}

// FNV-1a over the whole state.
inline uint32_t statehash(const race::simstate& s) {
  uint8_t bytes[sizeof s];
  std::memcpy(bytes, &s, sizeof s);
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// Simulates on to the recorded length; the hash after each tick.
inline std::vector<uint32_t> run() {
  std::vector<uint32_t> hashes;
  while (race::replayrace::playtick()) hashes.push_back(statehash(race::simulation::state()));
  return hashes;
}

}  // namespace raceharness
