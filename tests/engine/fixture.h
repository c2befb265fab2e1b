// A fresh headless machine per test, and virtual time passing on it.
#pragma once

#include <cstdint>

#include "platform/cpu.h"
#include "platform/machine.h"

namespace enginetest {

// Lets the machine run (interrupts delivered) for the given virtual time.
inline void runfor(uint64_t clocks) {
  uint64_t end = pc::clockticks() + clocks;
  while (pc::clockticks() < end) pc::idle();
}

inline void runseconds(double seconds) {
  runfor(static_cast<uint64_t>(seconds * pc::timerinputhz));
}

}  // namespace enginetest
