// Conventional memory of the current machine: the bound of a view that runs
// past 1 MiB, and the block operations on top of the inline accessors.
#include "platform/memory.h"

#include <algorithm>
#include <cstdio>

#include "platform/machinestate.h"

namespace pc {

namespace detail {

uint8_t* currentmemory = nullptr;

uint8_t* bootfirstmachine() { return current().memory->data(); }

void runspast(farptr p, uint32_t n) {
  char message[96];
  std::snprintf(message, sizeof message, "memory fault: %u bytes at %04X:%04X run past 1 MiB", n, p.seg, p.off);
  throw memoryfault(message);
}

}  // namespace detail

void copy(farptr destination, farptr source, uint32_t n) {
  auto from = bytes(source, n);
  auto to = bytes(destination, n);
  std::memmove(to.data(), from.data(), n);
}

void fill(farptr destination, uint8_t value, uint32_t n) {
  auto to = bytes(destination, n);
  std::fill(to.begin(), to.end(), value);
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
