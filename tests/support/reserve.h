// A block for tests, benchmarks and fuzz targets, reserved and cleared.
#pragma once

#include <cstdint>

#include "engine/memory.h"
#include "platform/memory.h"

namespace testsupport {

inline pc::farptr reservecleared(const char* name, uint32_t bytes) {
  pc::farptr p = engine::memory::reservebytes(name, bytes);
  pc::fill(p, 0, bytes);
  return p;
}

}  // namespace testsupport
