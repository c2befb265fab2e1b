// Path tables for tests, benchmarks and fuzz targets: one block of their own,
// the tables one after another, cleared, and handed to the path analysis.
#pragma once

#include <cstdint>

#include "engine/memory.h"
#include "platform/memory.h"
#include "race/trackpath.h"
#include "tests/support/reserve.h"

namespace testsupport {

constexpr uint16_t pathtablebytes = 16 * 1024;

inline race::trackpath::pathtables reservepathtables() {
  pc::farptr block = reservecleared("paths", pathtablebytes);
  uint16_t at = 0;
  auto take = [&](uint16_t bytes) {
    pc::farptr p = block + at;
    at = static_cast<uint16_t>(at + bytes);
    return p;
  };
  race::trackpath::pathtables t;
  t.next = take(1802), t.alternative = take(1802);
  t.checkpointheight = take(128), t.checkpointspare = take(128), t.signyaw = take(96);
  t.checkpoints = take(384), t.signs = take(288);
  t.entrytile = take(901), t.entrylane = take(901), t.signmap = take(901);
  t.entrycolumn = take(901), t.entryrow = take(901), t.signkind = take(48);
  race::trackpath::settables(t);
  return t;
}

}  // namespace testsupport
