// Shape blits of the builds of several pixels a byte. Raw shapes go to any
// pixel, their bytes shifted across one more byte when the left edge falls
// inside a byte; packed shapes, dissolves and grabs work in whole bytes from
// the byte column of the left edge; keyed and scaled 256-colour pictures are
// drawn pixel by pixel through the build's mapping of a value to a pixel.
#include <algorithm>
#include <cstdint>

#include "drivers/cga/format.h"
#include "drivers/cga/multipixel.h"
#include "drivers/mcga/shared.h"

namespace multipixel {
namespace {

struct placed {
  int32_t X, Y;
  uint32_t w, h;
  uint32_t data;  // linear address of the first data byte
  int16_t posy;
};

placed placeshape(farptr s, place how, int16_t x, int16_t y) {
  driver::shape h;
  pc::read(s, &h, sizeof h);
  placed p{x, y, h.width, h.height, pc::linear(s) + driver::shapeheader, h.posy};
  if (how == place::hot) {
    p.X = x - h.hotx;
    p.Y = y - h.hoty;
  } else if (how == place::pos) {
    p.X = h.posx;
    p.Y = h.posy;
  }
  return p;
}

// Shape bytes by linear address, wrapping at 1 MiB; the memory of the
// current machine is looked up once a blit.
struct linearbytes {
  uint8_t* memory = pc::ram().data();
  uint8_t& operator[](uint32_t linear) const { return memory[linear & (pc::memorysize - 1)]; }
};

const driver::window& now() { return driver::current->currentwindow(); }

// Rows [r0, r1) and columns [c0, c1) of a shape that are drawn.
struct visible {
  int32_t r0, r1, c0, c1;
  bool empty() const { return r1 <= r0 || c1 <= c0; }
};

visible rowsin(const placed& p, bool clip, int32_t left, int32_t right, int32_t columns) {
  const driver::window& c = now();
  visible v{0, static_cast<int32_t>(p.h), 0, columns};
  if (!clip) return v;
  v.r0 = std::max<int32_t>(0, c.cliptop - p.Y);
  v.r1 = std::min<int32_t>(v.r1, c.clipbottom - p.Y);
  v.c0 = std::max<int32_t>(0, left);
  v.c1 = std::min<int32_t>(columns, right);
  return v;
}

void combine(uint8_t& d, uint8_t v, uint8_t mask, mode m) {
  if (m == mode::andmode) d &= static_cast<uint8_t>(v | ~mask);
  else if (m == mode::ormode) d |= static_cast<uint8_t>(v & mask);
  else merge(d, v, mask);
}

// Pixel x of the row starting at `row` takes the value.
void putpixel(const format& f, const segmentbytes& raster, uint16_t row, int32_t x, uint8_t value) {
  merge(raster[static_cast<uint16_t>(row + f.column(x))], f.placed(x, value), f.pixelmask(x));
}

constexpr uint8_t phaseorder[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};

}  // namespace

// Destination byte k of a row (k = 0 at the left edge's byte column) holds
// the low bits of shape byte k - 1 and the high bits of byte k; bits that no
// shape byte fills keep their pixels.
void raw(const blitrules& rules, farptr s, place how, int16_t x, int16_t y, mode m, bool clip) {
  const format f = currentformat();
  placed p = placeshape(s, how, x, y);
  if (how == place::pos && !clip && rules.roundpos) p.X &= ~(f.pixels - 1);
  if (p.w == 0) return;
  const int32_t column = f.column(p.X), w = static_cast<int32_t>(p.w);
  const int32_t shift = f.bits * f.within(p.X);
  const int32_t touched = w + (shift != 0);
  const driver::window& c = now();
  visible v = rowsin(p, clip, c.clipleftbyte - column, c.cliprightbyte - column, touched);
  if (clip && !rules.lonecarry && std::min(w, c.cliprightbyte - column) <= v.c0) return;
  if (v.empty()) return;
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  const linearbytes source;
  for (int32_t row = v.r0; row < v.r1; ++row) {
    uint32_t src = p.data + static_cast<uint32_t>(row) * p.w;
    uint16_t start = static_cast<uint16_t>(rowoffset(seg, c, p.Y + row) + column);
    for (int32_t k = v.c0; k < v.c1; ++k) {
      uint8_t value, mask = 0xFF;
      if (shift == 0) {
        value = source[src + k];
      } else {
        uint8_t before = k > 0 ? source[src + k - 1] : 0, here = k < w ? source[src + k] : 0;
        value = static_cast<uint8_t>(before << (8 - shift) | here >> shift);
        if (k == 0) mask = static_cast<uint8_t>(0xFF >> shift);
        if (k == w) mask = static_cast<uint8_t>(0xFF << (8 - shift));
      }
      combine(raster[static_cast<uint16_t>(start + k)], value, mask, m);
    }
  }
}

// The stream runs over the rows in reading order from the left edge's byte
// column; the clipped form decodes it all and writes what falls inside.
void packed(farptr s, place how, int16_t x, int16_t y, mode m, bool clip) {
  const format f = currentformat();
  placed p = placeshape(s, how, x, y);
  const int32_t column = f.column(p.X);
  const driver::window& c = now();
  visible v = rowsin(p, clip, c.clipleftbyte - column, c.cliprightbyte - column, static_cast<int32_t>(p.w));
  if (v.empty()) return;
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  const linearbytes source;
  uint32_t at = p.data, total = p.w * p.h, n = 0;
  int32_t row = 0, col = 0;
  uint16_t start = static_cast<uint16_t>(rowoffset(seg, c, p.Y) + column);
  auto put = [&](uint8_t b) {
    if (row >= v.r0 && col >= v.c0 && col < v.c1)
      combine(raster[static_cast<uint16_t>(start + col)], b, 0xFF, m);
    ++n;
    if (++col == static_cast<int32_t>(p.w)) {
      col = 0;
      if (++row < v.r1) start = static_cast<uint16_t>(rowoffset(seg, c, p.Y + row) + column);
    }
    return row < v.r1;
  };
  while (n < total) {
    auto code = static_cast<int8_t>(source[at++]);
    if (code == driver::packedend) return;
    if (code > 0) {
      uint8_t b = source[at++];
      for (int i = 0; i < code && n < total; ++i)
        if (!put(b)) return;
    } else {
      for (int i = 0; i < -code && n < total; ++i)
        if (!put(source[at++])) return;
    }
  }
}

void keyed(const blitrules& rules, farptr s, place how, int16_t x, int16_t y, bool clip) {
  const format f = currentformat();
  placed p = placeshape(s, how, x, y);
  const driver::window& c = now();
  visible v = rowsin(p, clip, c.clipleft - p.X, c.clipright - p.X, static_cast<int32_t>(p.w));
  if (v.empty()) return;
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  const linearbytes source;
  uint32_t phase = rules.keyedphase(p.posy, p.X, clip) & 1;
  for (int32_t row = v.r0; row < v.r1; ++row, phase ^= 1) {
    uint32_t src = p.data + static_cast<uint32_t>(row) * p.w;
    uint16_t start = rowoffset(seg, c, p.Y + row);
    for (int32_t col = v.c0; col < v.c1; ++col) {
      uint8_t value = source[src + col];
      if (value != 255) putpixel(f, raster, start, p.X + col, rules.mapped(value, p.X + col, phase));
    }
  }
}

// The arithmetic of every build's scaled blits; the pixels mapped like keyed
// ones, the row phase from the placed left edge before the clip.
void zoom(const blitrules& rules, uint16_t scale, farptr s, place how, int16_t x, int16_t y, bool clip) {
  const format f = currentformat();
  placed p = placeshape(s, how, x, y);
  driver::shape h;
  pc::read(s, &h, sizeof h);
  driver::shared::zoomed z;
  bool hot = how == place::hot;
  if (!driver::shared::placezoom(scale, h, hot ? x : p.X, hot ? y : p.Y, hot, clip, z)) return;
  const driver::window& c = now();
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  const linearbytes source;
  uint32_t phase = rules.zoomphase(p.posy, z.placedx) & 1;
  uint32_t srcrow = z.row, rowfrac = z.rowfraction;
  for (int32_t r = 0; r < z.height; ++r, phase ^= 1) {
    uint32_t acc = z.columnfraction, srccol = z.column;
    uint16_t start = rowoffset(seg, c, z.y + r);
    for (int32_t i = 0; i < z.width; ++i) {
      uint8_t value = source[p.data + srcrow * p.w + srccol];
      if (value != 255) putpixel(f, raster, start, z.x + i, rules.mapped(value, z.x + i, phase));
      acc += z.step;
      srccol += acc >> 8;
      acc &= 0xFF;
    }
    rowfrac += z.step;
    srcrow += rowfrac >> 8;
    rowfrac &= 0xFF;
  }
}

// The rows in twelve phases; the n-th row visited in the call is of class
// (step + n) mod 4, which chooses the bits each of its bytes takes.
void dissolve(const blitrules& rules, farptr s, uint16_t step, place how, int16_t x, int16_t y) {
  const format f = currentformat();
  placed p = placeshape(s, how, x, y);
  const int32_t column = f.column(p.X);
  const driver::window& c = now();
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  const linearbytes source;
  uint32_t n = 0;
  for (uint8_t phase : phaseorder)
    for (uint32_t row = phase; row < p.h; row += 12, ++n) {
      uint32_t cls = (step + n) & 3;
      uint16_t start = static_cast<uint16_t>(rowoffset(seg, c, p.Y + static_cast<int32_t>(row)) + column);
      for (uint32_t k = 0; k < p.w; ++k)
        merge(raster[static_cast<uint16_t>(start + k)], source[p.data + row * p.w + k], rules.dissolvemask(cls, k));
    }
}

void grab(farptr s, place how, int16_t x, int16_t y) {
  if (how == place::xy) {
    pc::poke16(s + 8, static_cast<uint16_t>(x));
    pc::poke16(s + 10, static_cast<uint16_t>(y));
  }
  const format f = currentformat();
  placed p = placeshape(s, how, x, y);
  const int32_t column = f.column(p.X);
  const driver::window& c = now();
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  const linearbytes shapebytes;
  for (uint32_t row = 0; row < p.h; ++row) {
    uint16_t start = static_cast<uint16_t>(rowoffset(seg, c, p.Y + static_cast<int32_t>(row)) + column);
    for (uint32_t k = 0; k < p.w; ++k) shapebytes[p.data + row * p.w + k] = raster[static_cast<uint16_t>(start + k)];
  }
}

}  // namespace multipixel
