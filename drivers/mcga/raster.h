// Byte access to the MCGA rasters (the screen and window blocks) in emulated
// memory. Offsets wrap inside their segment as the processor's do: a run of
// bytes is checked once, and only a run that wraps goes byte by byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "drivers/mcga/driver.h"
#include "platform/memory.h"

// The routines that store whole screens of spans and rows are compiled again
// for the wider stores of AVX2 and AVX-512, and the host's kind is chosen as
// the program loads.
#if defined(__x86_64__) && defined(__GNUC__)
#define MCGA_WIDESTORES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define MCGA_WIDESTORES
#endif
// What those routines call is compiled into each of their forms.
#define MCGA_INLINE [[gnu::always_inline]] inline

namespace mcga::raster {

// The driver's data segment: screen descriptor, row tables, DAC buffer.
uint16_t dataseg();

// The offset of row y of a window, from its row table in the data segment.
inline uint16_t rowoffset(uint16_t data, const driver::window& w, int32_t y) {
  return pc::peek16(pc::farptr(data, static_cast<uint16_t>(w.rowtable + 2 * y)));
}
inline uint16_t rowoffset(const driver::window& w, int32_t y) { return rowoffset(dataseg(), w, y); }

// The n bytes from seg:off on as one run of host memory, or nullptr when they
// wrap at the end of the segment or of the 1 MiB.
MCGA_INLINE uint8_t* run(uint16_t seg, uint16_t off, uint32_t n) {
  const uint32_t base = pc::linear(pc::farptr(seg, off));
  if (off + n <= 0x10000 && base + n <= pc::memorysize) return pc::memorybase() + base;
  return nullptr;
}

// The n bytes from a linear address on (a shape's data), or nullptr when they
// wrap at 1 MiB.
MCGA_INLINE const uint8_t* linearrun(uint32_t linear, uint32_t n) {
  return linear < pc::memorysize && n <= pc::memorysize - linear ? pc::memorybase() + linear : nullptr;
}

MCGA_INLINE uint8_t& byteat(uint16_t seg, uint16_t off) { return pc::memorybase()[pc::linear(pc::farptr(seg, off))]; }

// Calls f(byte&, i) for the n bytes from seg:off on.
template <class F>
MCGA_INLINE void eachbyte(uint16_t seg, uint16_t off, uint32_t n, F f) {
  if (uint8_t* p = run(seg, off, n)) {
    for (uint32_t i = 0; i < n; ++i) f(p[i], i);
  } else {
    for (uint32_t i = 0; i < n; ++i) f(byteat(seg, static_cast<uint16_t>(off + i)), i);
  }
}

// 16 and 64 bytes at a time, in as many of the host's vector registers as
// that takes.
using lanes = uint8_t __attribute__((vector_size(16)));
using widelanes = uint8_t __attribute__((vector_size(64)));
using halflanes = uint8_t __attribute__((vector_size(32)));
constexpr uint32_t lanewidth = sizeof(lanes);

template <class word>
MCGA_INLINE word loadword(const uint8_t* p) {
  word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
template <class word>
MCGA_INLINE void storeword(uint8_t* p, const word& w) {
  std::memcpy(p, &w, sizeof w);
}
// A word at each end of n bytes, overlapping in the middle.
template <class word>
MCGA_INLINE void storeends(uint8_t* p, const word& w, uint32_t n) {
  storeword(p, w);
  storeword(p + n - sizeof w, w);
}

// Stores b in n bytes of host memory. The spans of a polygon change length
// from row to row, which costs the library's memset a mispredicted choice of
// method on every row; up to a few hundred bytes are stored here in
// overlapping words instead.
MCGA_INLINE void storefill(uint8_t* to, uint8_t b, uint32_t n) {
  if (n > 512) {
    std::memset(to, b, n);
  } else if (n >= sizeof(widelanes)) {
    // The first and last words where they fall, the ones between on whole
    // cache lines.
    const widelanes v = widelanes{} + b;
    uint8_t* const last = to + n - sizeof v;
    storeword(to, v);
    for (uint8_t* p = to + sizeof v - (reinterpret_cast<uintptr_t>(to) & (sizeof v - 1)); p < last; p += sizeof v)
      storeword(p, v);
    storeword(last, v);
  } else if (n >= sizeof(halflanes)) {
    storeends(to, halflanes{} + b, n);
  } else if (n >= sizeof(lanes)) {
    storeends(to, lanes{} + b, n);
  } else if (n >= 8) {
    storeends(to, uint64_t{0x0101010101010101u} * b, n);
  } else if (n >= 4) {
    storeends(to, uint32_t{0x01010101u} * b, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) to[i] = b;
  }
}

// Stores v in the n bytes from seg:off on.
MCGA_INLINE void fill(uint16_t seg, uint16_t off, uint32_t n, uint8_t v) {
  if (uint8_t* p = run(seg, off, n)) storefill(p, v, n);
  else eachbyte(seg, off, n, [v](uint8_t& b, uint32_t) { b = v; });
}

}  // namespace mcga::raster
