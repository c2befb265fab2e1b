// Byte access to the MCGA rasters (the screen and window blocks) in emulated
// memory. Offsets wrap inside their segment as the processor's do.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"
#include "platform/memory.h"

namespace mcga::raster {

// The driver's data segment: screen descriptor, row tables, DAC buffer.
uint16_t dataseg();

inline uint16_t rowoffset(const driver::window& w, int32_t y) {
  return pc::peek16(pc::farptr(dataseg(), static_cast<uint16_t>(w.rowtable + 2 * y)));
}

// Calls f(byte&, i) for the n bytes from seg:off on.
template <class F>
inline void eachbyte(uint16_t seg, uint16_t off, uint32_t n, F f) {
  uint8_t* m = pc::ram().data();
  uint32_t base = pc::linear(pc::farptr(seg, off));
  if (off + n <= 0x10000 && base + n <= pc::memorysize) {
    uint8_t* p = m + base;
    for (uint32_t i = 0; i < n; ++i) f(p[i], i);
  } else {
    for (uint32_t i = 0; i < n; ++i) f(m[pc::linear(pc::farptr(seg, static_cast<uint16_t>(off + i)))], i);
  }
}

inline uint8_t& byteat(uint16_t seg, uint16_t off) { return pc::ram()[pc::linear(pc::farptr(seg, off))]; }

}  // namespace mcga::raster
