// What the MCGA shape blits share: where a shape lands, the part of it that
// is visible, and how its bytes are combined into the destination, a row (or
// a run of a row) at a time in host memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/raster.h"
#include "platform/memory.h"

namespace mcga::shapeblit {

enum class mode { andmode, copymode, ormode };
enum class place { hot, xy, pos };

struct placed {
  int32_t X, Y;
  uint32_t w, h;
  uint32_t data;  // linear address of the first data byte
};

inline placed placeshape(farptr s, place how, int16_t x, int16_t y) {
  driver::shape h;
  pc::read(s, &h, sizeof h);
  placed p{x, y, h.width, h.height, pc::linear(s) + driver::shapeheader};
  if (how == place::hot) {
    p.X = x - h.hotx;
    p.Y = y - h.hoty;
  } else if (how == place::pos) {
    p.X = h.posx;
    p.Y = h.posy;
  }
  return p;
}

// The visible part of a placed shape: rows [r0, r1) and columns [c0, c1) of
// the shape; clipped forms cut it to the clip words given.
struct visible {
  int32_t r0, r1, c0, c1;
  bool empty() const { return r1 <= r0 || c1 <= c0; }
};

inline visible wholeshape(const placed& p) { return {0, static_cast<int32_t>(p.h), 0, static_cast<int32_t>(p.w)}; }

inline visible clipshape(const placed& p, int16_t left, int16_t right, int16_t top, int16_t bottom) {
  visible v = wholeshape(p);
  v.r0 = std::max<int32_t>(0, top - p.Y);
  v.r1 = std::min<int32_t>(p.h, bottom - p.Y);
  v.c0 = std::max<int32_t>(0, left - p.X);
  v.c1 = std::min<int32_t>(p.w, right - p.X);
  return v;
}

// The raw and packed blits clip to the clip's bytes.
inline visible bytesvisible(const placed& p, bool clip) {
  const driver::window& c = currentwindow();
  return clip ? clipshape(p, c.clipleftbyte, c.cliprightbyte, c.cliptop, c.clipbottom) : wholeshape(p);
}

// Source bytes by linear address, wrapping at 1 MiB; the memory of the
// current machine is looked up once per blit.
struct sourcebytes {
  const uint8_t* m = pc::ram().data();
  uint8_t operator()(uint32_t linear) const { return m[linear & (pc::memorysize - 1)]; }
};

template <mode m>
inline void combine(uint8_t& d, uint8_t b) {
  if constexpr (m == mode::andmode) d &= b;
  else if constexpr (m == mode::ormode) d |= b;
  else d = b;
}

using raster::lanes;
using raster::lanewidth;
using raster::loadword;
using raster::storeword;

// A destination that overlaps its source from behind sees, byte by byte, what
// the loop has just written: only then must a row go one byte at a time.
inline bool overlapsbehind(const uint8_t* to, const uint8_t* from, uint32_t n) { return to > from && to < from + n; }
inline bool apart(const uint8_t* to, const uint8_t* from, uint32_t n) { return to + n <= from || from + n <= to; }

// Runs up to a cache line, the packed format's usual ones, are copied in
// overlapping words of the largest size that fits, without a library call.
constexpr uint32_t shortrun = 64;

template <class word>
inline void copyends(uint8_t* to, const uint8_t* from, uint32_t n) {
  const word first = loadword<word>(from), last = loadword<word>(from + n - sizeof(word));
  storeword(to, first);
  storeword(to + n - sizeof(word), last);
}

// A copy whose ends are read before anything is stored: only for a source
// and destination apart.
inline void storecopy(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n > shortrun || !apart(to, from, n)) return static_cast<void>(std::memmove(to, from, n));
  if (n >= lanewidth) {
    const auto last = loadword<lanes>(from + n - lanewidth);
    for (uint32_t i = 0; i + lanewidth < n; i += lanewidth) storeword(to + i, loadword<lanes>(from + i));
    storeword(to + n - lanewidth, last);
  } else if (n >= 8) {
    copyends<uint64_t>(to, from, n);
  } else if (n >= 4) {
    copyends<uint32_t>(to, from, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// n source bytes combined into n destination bytes, in host memory.
template <mode m>
MCGA_INLINE void combinerun(uint8_t* to, const uint8_t* from, uint32_t n) {
  uint32_t i = 0;
  if constexpr (m == mode::copymode) {
    if (!overlapsbehind(to, from, n)) return storecopy(to, from, n);
  } else if (!overlapsbehind(to, from, n)) {
    for (; i + lanewidth <= n; i += lanewidth) {
      const auto s = loadword<lanes>(from + i), d = loadword<lanes>(to + i);
      storeword(to + i, m == mode::andmode ? (d & s) : (d | s));
    }
  }
  for (; i < n; ++i) combine<m>(to[i], from[i]);
}

// n copies of b combined into n destination bytes.
template <mode m>
MCGA_INLINE void combinefill(uint8_t* to, uint8_t b, uint32_t n) {
  if constexpr (m == mode::copymode) {
    raster::storefill(to, b, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) combine<m>(to[i], b);
  }
}

}  // namespace mcga::shapeblit
