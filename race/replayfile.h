// Replay files (".rpl"): the game setup, the raced track and the recorded
// inputs, back to back. The simulation is driven by the inputs alone, so these
// three rebuild the whole race.
#pragma once

#include <cstdint>
#include <span>

#include "platform/memory.h"

namespace race::replayfile {

constexpr uint32_t headerbytes = 26;     // the gamesetup
constexpr uint32_t trackbytes = 1802;    // the trackblock
constexpr uint32_t logoffset = headerbytes + trackbytes;  // 1828
constexpr uint16_t maxticks = 12000;     // the inputlog's capacity
constexpr uint32_t maxfilebytes = logoffset + maxticks;   // 13828

// Why a replay image (a whole file's bytes) cannot be played, or nullptr when
// it can: the length must be its tick count + 1828, the tick count at most
// 12000, the rate 10 or 20, the opponent 0 to 6, and the track must hold only
// codes the race can look up, with every filler next to its owner.
const char* checkreplay(std::span<const uint8_t> image);

// Reads folder\name.rpl (no folder: the current directory) into the replay
// area (header, track and inputlog back to back in the trakdata block) and
// the current game setup: 0. A file checkreplay refuses changes nothing and
// gives 1, with the reason in replayrefusal(). A file that cannot be read
// ends the program: "%s FILE ERROR\r".
int16_t loadreplay(const char* folder, const char* name);
const char* replayrefusal();
// Writes the current game setup, the track and the recorded ticks: 0, DOS's
// error code, or 1 for a short write (no file is left behind then).
uint16_t savereplay(const char* path);
// The replay area lies just before the inputlog.
pc::farptr replayheader();

}  // namespace race::replayfile
