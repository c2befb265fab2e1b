// Shape blits of the MCGA build: raw and packed shapes by AND, COPY and OR,
// keyed and scaled 256-colour shapes, the dissolve and the grab.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/raster.h"
#include "drivers/mcga/shared.h"
#include "platform/modulestate.h"

namespace mcga {
namespace {

struct blitstate {
  uint8_t translation[256];
};
pc::modulestate<blitstate> self;

enum class mode { andmode, copymode, ormode };
enum class place { hot, xy, pos };

struct placed {
  int32_t X, Y;
  uint32_t w, h;
  uint32_t data;  // linear address of the first data byte
};

placed placeshape(farptr s, place how, int16_t x, int16_t y) {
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

// Source bytes by linear address, wrapping at 1 MiB; the memory of the
// current machine is looked up once per blit.
struct sourcebytes {
  const uint8_t* m = pc::ram().data();
  uint8_t operator()(uint32_t linear) const { return m[linear & (pc::memorysize - 1)]; }
};

inline void combine(uint8_t& d, uint8_t b, mode m) {
  if (m == mode::andmode) d &= b;
  else if (m == mode::ormode) d |= b;
  else d = b;
}

// The visible part of a placed shape: rows [r0, r1) and columns [c0, c1) of
// the shape; clipped forms cut it to the clip words given.
struct visible {
  int32_t r0, r1, c0, c1;
  bool empty() const { return r1 <= r0 || c1 <= c0; }
};

visible wholeshape(const placed& p) {
  return {0, static_cast<int32_t>(p.h), 0, static_cast<int32_t>(p.w)};
}

visible clipshape(const placed& p, int16_t left, int16_t right, int16_t top, int16_t bottom) {
  visible v = wholeshape(p);
  v.r0 = std::max<int32_t>(0, top - p.Y);
  v.r1 = std::min<int32_t>(p.h, bottom - p.Y);
  v.c0 = std::max<int32_t>(0, left - p.X);
  v.c1 = std::min<int32_t>(p.w, right - p.X);
  return v;
}

// Destination offset of shape pixel (row, col): raw blits step rows by the
// bytes per row from the first visible row.
uint16_t destination(const placed& p, int32_t r0, int32_t row, int32_t col) {
  const driver::window& c = currentwindow();
  return static_cast<uint16_t>(raster::rowoffset(c, p.Y + r0) + (row - r0) * c.bytesperrow + p.X + col);
}

void rawblit(const placed& p, const visible& v, mode m) {
  const sourcebytes source;
  if (v.empty()) return;
  const driver::window& c = currentwindow();
  uint8_t* memory = pc::ram().data();
  for (int32_t row = v.r0; row < v.r1; ++row) {
    const uint32_t src = p.data + static_cast<uint32_t>(row) * p.w + v.c0, n = static_cast<uint32_t>(v.c1 - v.c0);
    const uint16_t off = destination(p, v.r0, row, v.c0);
    const uint32_t to = pc::linear(farptr(c.segment, off));
    // A copied row that wraps nowhere is one move.
    if (m == mode::copymode && src + n <= pc::memorysize && off + n <= 0x10000 && to + n <= pc::memorysize) {
      std::memmove(memory + to, memory + src, n);
      continue;
    }
    raster::eachbyte(c.segment, off, n, [&](uint8_t& d, uint32_t i) { combine(d, source(src + i), m); });
  }
}

void raw(farptr s, place how, int16_t x, int16_t y, mode m, bool clip) {
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  rawblit(p, clip ? clipshape(p, c.clipleftbyte, c.cliprightbyte, c.cliptop, c.clipbottom) : wholeshape(p), m);
}

// Decodes a packed stream, calling put(index, byte) for each decoded byte in
// order; the decoding stops at the end code, after w * h bytes, or when put
// returns false.
template <class F>
void decode(const placed& p, F put) {
  const sourcebytes source;
  uint32_t at = p.data, total = p.w * p.h, n = 0;
  while (n < total) {
    int8_t code = static_cast<int8_t>(source(at++));
    if (code == driver::packedend) return;
    if (code > 0) {
      uint8_t b = source(at++);
      for (int i = 0; i < code && n < total; ++i)
        if (!put(n++, b)) return;
    } else {
      for (int i = 0; i < -code && n < total; ++i)
        if (!put(n++, source(at++))) return;
    }
  }
}

void packed(farptr s, place how, int16_t x, int16_t y, mode m, bool clip) {
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  visible v = clip ? clipshape(p, c.clipleftbyte, c.cliprightbyte, c.cliptop, c.clipbottom) : wholeshape(p);
  if (v.empty()) return;
  // Decoded bytes arrive in reading order: keep the row and column as they go.
  int32_t r = 0, col = 0;
  uint16_t rowstart = static_cast<uint16_t>(raster::rowoffset(c, p.Y) + p.X);
  uint8_t* memory = pc::ram().data();
  decode(p, [&](uint32_t, uint8_t b) {
    if (r >= v.r1) return false;
    if (r >= v.r0 && col >= v.c0 && col < v.c1)
      combine(memory[pc::linear(farptr(c.segment, static_cast<uint16_t>(rowstart + col)))], b, m);
    if (++col == static_cast<int32_t>(p.w)) {
      col = 0;
      ++r;
      rowstart = static_cast<uint16_t>(raster::rowoffset(c, p.Y + r) + p.X);
    }
    return true;
  });
}

void keyed(farptr s, place how, int16_t x, int16_t y, bool clip) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  visible v = clip ? clipshape(p, c.clipleft, c.clipright, c.cliptop, c.clipbottom) : wholeshape(p);
  if (v.empty()) return;
  for (int32_t row = v.r0; row < v.r1; ++row) {
    uint32_t src = p.data + static_cast<uint32_t>(row) * p.w + v.c0;
    raster::eachbyte(c.segment, destination(p, v.r0, row, v.c0), static_cast<uint32_t>(v.c1 - v.c0),
                     [&](uint8_t& d, uint32_t i) {
                       uint8_t t = self.translation[source(src + i)];
                       if (t != 255) d = t;
                     });
  }
}

void zoom(uint16_t scale, farptr s, place how, int16_t x, int16_t y, bool clip) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  driver::shape h;
  pc::read(s, &h, sizeof h);
  driver::shared::zoomed z;
  bool hot = how == place::hot;
  if (!driver::shared::placezoom(scale, h, hot ? x : p.X, hot ? y : p.Y, hot, clip, z)) return;
  const driver::window& c = currentwindow();
  uint32_t srcrow = z.row, rowfrac = z.rowfraction;
  for (int32_t r = 0; r < z.height; ++r) {
    uint32_t acc = z.columnfraction, srccol = z.column;
    uint16_t off = static_cast<uint16_t>(raster::rowoffset(c, z.y + r) + z.x);
    raster::eachbyte(c.segment, off, static_cast<uint32_t>(z.width), [&](uint8_t& d, uint32_t) {
      uint8_t v = source(p.data + srcrow * p.w + srccol);
      if (v != 255) d = v;
      acc += z.step;
      srccol += acc >> 8;
      acc &= 0xFF;
    });
    rowfrac += z.step;
    srcrow += rowfrac >> 8;
    rowfrac &= 0xFF;
  }
}

constexpr uint8_t phaseorder[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};
constexpr uint8_t columntable[4][2] = {{1, 3}, {3, 1}, {0, 4}, {2, 2}};

void dissolve(farptr s, uint16_t step, place how, int16_t x, int16_t y) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  for (uint32_t q = 0; q < 12; ++q) {
    uint32_t j = 0;
    for (uint32_t row = phaseorder[q]; row < p.h; row += 12, ++j) {
      uint32_t entry = (step + q + j) & 3;
      uint16_t rowstart = static_cast<uint16_t>(raster::rowoffset(c, p.Y) + row * c.bytesperrow + p.X);
      for (uint32_t col = columntable[entry][0]; col < p.w;) {
        raster::byteat(c.segment, static_cast<uint16_t>(rowstart + col)) = source(p.data + row * p.w + col);
        col += columntable[entry][1];
        entry = (entry + 1) & 3;
        col += columntable[entry][0];
      }
    }
  }
}

void grab(farptr s, place how, int16_t x, int16_t y) {
  if (how == place::xy) {
    pc::poke16(s + 8, static_cast<uint16_t>(x));
    pc::poke16(s + 10, static_cast<uint16_t>(y));
  }
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  uint8_t* m = pc::ram().data();
  for (uint32_t row = 0; row < p.h; ++row) {
    uint32_t to = p.data + row * p.w;
    raster::eachbyte(c.segment, destination(p, 0, row, 0), p.w,
                     [&](uint8_t& d, uint32_t i) { m[(to + i) & (pc::memorysize - 1)] = d; });
  }
}

}  // namespace

#define MCGA_RAW(prefix, m)                                                                     \
  void prefix##shapecliphot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, true); } \
  void prefix##shapeclipxy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, true); }   \
  void prefix##shapeclippos(farptr s) { raw(s, place::pos, 0, 0, m, true); }                     \
  void prefix##shapehot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, false); }    \
  void prefix##shapexy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, false); }      \
  void prefix##shapepos(farptr s) { raw(s, place::pos, 0, 0, m, false); }

MCGA_RAW(and, mode::andmode)
MCGA_RAW(put, mode::copymode)
MCGA_RAW(or, mode::ormode)

void andpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::andmode, false); }
void andpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::andmode, false); }
void andpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::andmode, false); }
void putpackedcliphot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::copymode, true); }
void putpackedclipxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::copymode, true); }
void putpackedclippos(farptr s) { packed(s, place::pos, 0, 0, mode::copymode, true); }
void putpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::copymode, false); }
void putpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::copymode, false); }
void putpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::copymode, false); }
void orpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::ormode, false); }
void orpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::ormode, false); }
void orpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::ormode, false); }

void putkeyedcliphot(farptr s, int16_t x, int16_t y) { keyed(s, place::hot, x, y, true); }
void putkeyedclipxy(farptr s, int16_t x, int16_t y) { keyed(s, place::xy, x, y, true); }
void putkeyedclippos(farptr s) { keyed(s, place::pos, 0, 0, true); }
void putkeyedhot(farptr s, int16_t x, int16_t y) { keyed(s, place::hot, x, y, false); }
void putkeyedxy(farptr s, int16_t x, int16_t y) { keyed(s, place::xy, x, y, false); }
void putkeyedpos(farptr s) { keyed(s, place::pos, 0, 0, false); }

void zoomshapecliphot(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::hot, x, y, true); }
void zoomshapeclipxy(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::xy, x, y, true); }
void zoomshapeclippos(uint16_t k, farptr s) { zoom(k, s, place::pos, 0, 0, true); }
void zoomshapehot(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::hot, x, y, false); }
void zoomshapexy(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::xy, x, y, false); }
void zoomshapepos(uint16_t k, farptr s) { zoom(k, s, place::pos, 0, 0, false); }

void dissolvexy(farptr s, uint16_t step, int16_t x, int16_t y) { dissolve(s, step, place::xy, x, y); }
void dissolvepos(farptr s, uint16_t step) { dissolve(s, step, place::pos, 0, 0); }

void getshapehot(farptr s, int16_t x, int16_t y) { grab(s, place::hot, x, y); }
void getshapexy(farptr s, int16_t x, int16_t y) { grab(s, place::xy, x, y); }
void getshapepos(farptr s) { grab(s, place::pos, 0, 0); }

void settranslation(farptr table) { pc::read(table, self.translation, 256); }

void settranslationpart(uint16_t first, uint16_t count, farptr bytes) {
  for (uint16_t i = 0; i < count; ++i)
    self.translation[(first + i) & 0xFF] = pc::peek8(bytes + i);
}

uint8_t translation(uint8_t value) { return self.translation[value]; }

void resettranslation() {
  for (int v = 0; v < 256; ++v) self.translation[v] = static_cast<uint8_t>(v);
}

}  // namespace mcga
