// Conventional memory of the current machine, with every multi-byte access
// checked against the 1 MiB bound.
#include "platform/memory.h"

#include <algorithm>
#include <cstdio>

#include "platform/machinestate.h"

namespace pc {

std::span<uint8_t, memorysize> ram() { return *current().memory; }

std::span<uint8_t> bytes(farptr p, uint32_t n) {
  uint32_t start = linear(p);
  if (n > memorysize - start) {
    char message[96];
    std::snprintf(message, sizeof message, "memory fault: %u bytes at %04X:%04X run past 1 MiB", n,
                  p.seg, p.off);
    throw memoryfault(message);
  }
  return ram().subspan(start, n);
}

void copy(farptr destination, farptr source, uint32_t n) {
  auto from = bytes(source, n);
  auto to = bytes(destination, n);
  std::memmove(to.data(), from.data(), n);
}

void fill(farptr destination, uint8_t value, uint32_t n) {
  auto to = bytes(destination, n);
  std::fill(to.begin(), to.end(), value);
}

// Nothing to copy: the host side may be an empty buffer without storage.
void read(farptr source, void* destination, uint32_t n) {
  auto from = bytes(source, n);
  if (n != 0) std::memcpy(destination, from.data(), n);
}

void write(farptr destination, const void* source, uint32_t n) {
  auto to = bytes(destination, n);
  if (n != 0) std::memcpy(to.data(), source, n);
}

std::string peekstring(farptr p, uint32_t limit) {
  std::string text;
  for (uint32_t i = 0; i < limit; ++i) {
    uint8_t c = peek8(p + static_cast<int32_t>(i));
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

}  // namespace pc
