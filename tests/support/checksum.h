// The checksum tests hold pictures, files and states by: 32-bit FNV-1a.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

inline uint32_t fnv(const uint8_t* data, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

inline uint32_t fnv(const std::vector<uint8_t>& data) { return fnv(data.data(), data.size()); }

}  // namespace testsupport
