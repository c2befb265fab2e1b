// A packed file for tests: one run-length pass that stores the bytes as they
// are (one escape, no sequence stage; bytes equal to the escape escaped).
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> storedpack(const std::vector<uint8_t>& plain) {
  const uint8_t escape = 0xF1;
  std::vector<uint8_t> data;
  for (uint8_t b : plain) {
    if (b == escape) data.insert(data.end(), {escape, 1, escape});
    else data.push_back(b);
  }
  auto n = static_cast<uint32_t>(plain.size()), m = static_cast<uint32_t>(data.size());
  std::vector<uint8_t> out = {1, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                              static_cast<uint8_t>(m), static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m >> 16),
                              static_cast<uint8_t>(m >> 24), 0x81, escape};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace testsupport
