// Shape file images for tests, benchmarks and fuzz seeds: a directory of
// named entries, each a 16-byte shape header and its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"

namespace testsupport {

// Builds a whole file image in memory from a list of entries: total size, entry count, names and
// offsets, then the headers with their data, in list order.
struct shapeentry {
  std::string name;
  driver::shape header;
  std::vector<uint8_t> data;
};

inline std::vector<uint8_t> bundlebytes(const std::vector<shapeentry>& entries) {
  auto n = static_cast<uint16_t>(entries.size());
  std::vector<uint8_t> b(driver::bundledirsize(n), 0);
  b[4] = static_cast<uint8_t>(n);
  b[5] = static_cast<uint8_t>(n >> 8);
  std::vector<uint8_t> data;
  for (uint16_t i = 0; i < n; ++i) {
    // Names take exactly four bytes: a longer one is cut, a shorter one padded with spaces.
    for (int k = 0; k < 4; ++k)
      b[6 + 4 * i + k] = static_cast<uint8_t>(k < static_cast<int>(entries[i].name.size()) ? entries[i].name[k] : ' ');
    auto offset = static_cast<uint32_t>(data.size());
    // Offsets count from the end of the directory: after a first entry with 10 data bytes, the
    // second starts at 16 + 10 = 26.
    for (int k = 0; k < 4; ++k) b[6 + 4 * n + 4 * i + k] = static_cast<uint8_t>(offset >> (8 * k));
    const auto* head = reinterpret_cast<const uint8_t*>(&entries[i].header);
    data.insert(data.end(), head, head + sizeof(driver::shape));
    data.insert(data.end(), entries[i].data.begin(), entries[i].data.end());
  }
  b.insert(b.end(), data.begin(), data.end());
  auto total = static_cast<uint32_t>(b.size());
  // Written last, since the total covers directory and data.
  for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(total >> (8 * k));
  return b;
}

}  // namespace testsupport
