// The pixel format of the current build as the drawing of several pixels a
// byte sees it, and byte access to its rasters through the row tables of its
// data block. Offsets wrap inside their segment as the processor's do.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"
#include "platform/memory.h"

namespace multipixel {

struct format {
  uint16_t shift;   // pixels a byte = 1 << shift
  uint16_t pixels;  // pixels a byte
  uint16_t bits;    // bits a pixel
  uint8_t value;    // the mask of one pixel's value

  int32_t column(int32_t x) const { return x >> shift; }  // rounds toward minus infinity
  int32_t within(int32_t x) const { return x & (pixels - 1); }
  // The bits of pixel x in its byte, and a pixel value put there.
  uint8_t pixelmask(int32_t x) const { return static_cast<uint8_t>(value << (8 - bits * (within(x) + 1))); }
  uint8_t placed(int32_t x, uint16_t v) const { return static_cast<uint8_t>((v & value) << (8 - bits * (within(x) + 1))); }
  // The pixels from x to the end of its byte, and the first k pixels of a byte.
  uint8_t headmask(int32_t x) const { return static_cast<uint8_t>(0xFF >> (bits * within(x))); }
  uint8_t tailmask(int32_t k) const { return static_cast<uint8_t>(0xFF << (8 - bits * k)); }
};

inline format currentformat() {
  uint16_t pixels = driver::current->startup.pixelsperbyte;
  uint16_t shift = 0;
  while ((1u << shift) < pixels) ++shift;
  uint16_t bits = static_cast<uint16_t>(8 / pixels);
  return {shift, pixels, bits, static_cast<uint8_t>((1u << bits) - 1)};
}

inline uint16_t dataseg() { return driver::current->rowtablespace().seg; }

inline uint16_t rowoffset(uint16_t seg, const driver::window& w, int32_t y) {
  return pc::peek16(pc::farptr(seg, static_cast<uint16_t>(w.rowtable + 2 * y)));
}

// The bytes of one segment of the current machine's memory, offsets
// wrapping inside it; looked up once for a whole drawing.
struct segmentbytes {
  uint8_t* memory;
  uint32_t base;
  explicit segmentbytes(uint16_t seg) : memory(pc::ram().data()), base(static_cast<uint32_t>(seg) << 4) {}
  uint8_t& operator[](uint16_t off) const { return memory[(base + off) & (pc::memorysize - 1)]; }
};

inline void merge(uint8_t& d, uint8_t v, uint8_t mask) { d = static_cast<uint8_t>((d & ~mask) | (v & mask)); }

// Calls f(byte&, mask, offset) for the bytes of row offset `row` that hold
// pixels x0 to x1 (inclusive), the first and last under the masks of the
// pixels they hold.
template <class F>
void spanbytes(const format& f, const segmentbytes& raster, uint16_t row, int32_t x0, int32_t x1, F each) {
  int32_t first = f.column(x0), last = f.column(x1);
  for (int32_t b = first; b <= last; ++b) {
    uint8_t mask = 0xFF;
    if (b == first) mask &= f.headmask(x0);
    if (b == last) mask &= f.tailmask(f.within(x1) + 1);
    auto offset = static_cast<uint16_t>(row + b);
    each(raster[offset], mask, offset);
  }
}

}  // namespace multipixel
