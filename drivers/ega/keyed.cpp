// Keyed and scaled blits of 256-colour pictures on the EGA screen: each
// pixel's colour index goes through the even or the odd dither table by the
// parity of its place, so that a colour-map byte of two colours draws as a
// checkerboard; index 255 is transparent. Also the dissolve, which copies an
// EGA shape a quarter of its pixels at a time, and the grab back into one.
#include <algorithm>

#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"
#include "drivers/mcga/shared.h"

namespace ega {
namespace {

using namespace planar;

// Puts a dithered pixel on a video page: write mode 2 and the bit mask are
// set up by the caller.
void screenpixel(pc::egaadapter& vga, const driver::window& c, int32_t x, int32_t y, uint8_t colour) {
  auto at = static_cast<uint16_t>(rowoffset(c, y) + bytecolumn(x));
  graphics(bitmask, pixelbit(x));
  vga.read(at);
  vga.write(at, colour);
}

void beginpixels() {
  setmapmask(0x0F);
  graphics(mode, 2);
}

void endpixels() {
  graphics(bitmask, 0xFF);
  graphics(mode, 0);
}

// The parity of the first pixel drawn in a row: the placed x (before any
// clipping), the stored position's y and the rows drawn before it.
bool oddstart(int32_t x, const driver::shape& s, int32_t rowsdrawn) { return (x + s.posy + rowsdrawn) & 1; }

void keyed(farptr shape, place how, int16_t x, int16_t y, bool clip) {
  placed p = placeshape(shape, how, x, y);
  const driver::window& c = currentwindow();
  int32_t w = p.header.width, h = p.header.height;
  int32_t c0 = 0, c1 = w, r0 = 0, r1 = h;
  if (clip) {
    c0 = std::max<int32_t>(0, c.clipleft - p.x);
    c1 = std::min<int32_t>(w, c.clipright - p.x);
    r0 = std::max<int32_t>(0, c.cliptop - p.y);
    r1 = std::min<int32_t>(h, c.clipbottom - p.y);
  }
  if (c1 <= c0 || r1 <= r0) return;
  const source src;
  bool screen = onscreen(c);
  if (screen) beginpixels();
  for (int32_t row = r0; row < r1; ++row) {
    bool odd = oddstart(p.x, p.header, row - r0);
    for (int32_t col = c0; col < c1; ++col, odd = !odd) {
      uint8_t v = src(p.data + static_cast<uint32_t>(row * w + col));
      if (v == 255) continue;
      uint8_t colour = dithered(v, odd);
      if (screen) screenpixel(pc::ega(), c, p.x + col, p.y + row, colour);
      else plotpixelnc(static_cast<int16_t>(p.x + col), static_cast<int16_t>(p.y + row), colour);
    }
  }
  if (screen) endpixels();
}

void zoom(uint16_t scale, farptr shape, place how, int16_t x, int16_t y, bool clip) {
  placed p = placeshape(shape, how, x, y);
  bool hot = how == place::hot;
  driver::shared::zoomed z;
  if (!driver::shared::placezoom(scale, p.header, hot ? x : p.x, hot ? y : p.y, hot, clip, z)) return;
  const driver::window& c = currentwindow();
  const source src;
  pc::egaadapter& vga = pc::ega();
  uint32_t w = p.header.width, row = z.row, rowfraction = z.rowfraction;
  beginpixels();
  for (int32_t r = 0; r < z.height; ++r) {
    uint32_t fraction = z.columnfraction, column = z.column;
    bool odd = oddstart(z.placedx, p.header, r);
    for (int32_t i = 0; i < z.width; ++i, odd = !odd) {
      uint8_t v = src(p.data + row * w + column);
      if (v != 255) screenpixel(vga, c, z.x + i, z.y + r, dithered(v, odd));
      fraction += z.step;
      column += fraction >> 8;
      fraction &= 0xFF;
    }
    rowfraction += z.step;
    row += rowfraction >> 8;
    rowfraction &= 0xFF;
  }
  endpixels();
}

constexpr uint8_t phaseorder[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};
constexpr uint8_t dissolvemasks[4] = {0x11, 0x88, 0x44, 0x22};

// Every plane the shape names with its source: a data block, or all 0 or
// all 1 for the constant planes.
struct planesource {
  int plane;
  int block;  // -1: constant
  uint8_t constant;
};

void dissolve(farptr shape, uint16_t step, int32_t u, int32_t y) {
  driver::shape h;
  pc::read(shape, &h, sizeof h);
  planesource list[24];
  int n = 0;
  for (int k = 0; k < listedblocks(h); ++k)
    for (int p = 0; p < 4; ++p)
      if (h.planes[k] >> p & 1) list[n++] = {p, k, 0};
  for (int p = 0; p < 4; ++p)
    if (h.planes[0] >> (4 + p) & 1) list[n++] = {p, -1, 0x00};
  for (int p = 0; p < 4; ++p)
    if (h.planes[1] >> (4 + p) & 1) list[n++] = {p, -1, 0xFF};
  const driver::window& c = currentwindow();
  const source src;
  pc::egaadapter& vga = pc::ega();
  uint32_t data = pc::linear(shape) + driver::shapeheader, size = blockbytes(h);
  uint32_t drawn = 0;
  for (uint8_t phase : phaseorder)
    for (uint32_t row = phase; row < h.height; row += 12, ++drawn) {
      uint8_t rowmask = dissolvemasks[(step + drawn) & 3];
      auto at = static_cast<uint16_t>(rowoffset(c, y) + row * c.bytesperrow + u);
      for (int e = 0; e < n; ++e) {
        setmapmask(static_cast<uint8_t>(1 << list[e].plane));
        graphics(readmap, static_cast<uint8_t>(list[e].plane));
        uint8_t m = rowmask;
        for (uint32_t j = 0; j < h.width; ++j, m = static_cast<uint8_t>(m >> 1 | m << 7)) {
          auto d = static_cast<uint16_t>(at + j);
          uint8_t v = list[e].block < 0 ? list[e].constant : src(data + list[e].block * size + row * h.width + j);
          vga.write(d, static_cast<uint8_t>((vga.read(d) & ~m) | (v & m)));
        }
      }
    }
}

void grab(farptr shape, place how, int16_t x, int16_t y) {
  if (how == place::xy) {
    pc::poke16(shape + 8, static_cast<uint16_t>(x));
    pc::poke16(shape + 10, static_cast<uint16_t>(y));
  }
  placed p = placeshape(shape, how, x, y);
  if (how == place::pos) p.x &= ~7;
  const driver::window& c = currentwindow();
  // A row above the window is reached from row 0, one row length a row.
  auto first = static_cast<uint16_t>((p.y < 0 ? rowoffset(c, 0) + p.y * c.bytesperrow : rowoffset(c, p.y)) +
                                     bytecolumn(p.x));
  uint8_t* memory = pc::ram().data();
  pc::egaadapter& vga = pc::ega();
  uint32_t block = 0;
  for (int k = 0; k < 4; ++k) {
    uint8_t planes = p.header.planes[k] & 0x0F;
    if (planes == 0) continue;
    int plane = __builtin_ctz(planes);
    uint32_t to = p.data + block++ * blockbytes(p.header);
    uint16_t segment = onscreen(c) ? 0 : planesegment(c, plane);
    if (!onscreen(c) && segment == 0) continue;
    if (onscreen(c)) graphics(readmap, static_cast<uint8_t>(plane));
    for (uint32_t r = 0; r < p.header.height; ++r)
      for (uint32_t j = 0; j < p.header.width; ++j) {
        auto at = static_cast<uint16_t>(first + r * c.bytesperrow + j);
        memory[(to + r * p.header.width + j) & (pc::memorysize - 1)] =
            onscreen(c) ? vga.read(at) : planebyte(segment, at);
      }
  }
}

}  // namespace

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

void dissolvexy(farptr s, uint16_t step, int16_t x, int16_t y) { dissolve(s, step, planar::bytecolumn(x), y); }
void dissolvepos(farptr s, uint16_t step) {
  return dissolve(s, step, pc::peek16(s + 8) >> 3, static_cast<int16_t>(pc::peek16(s + 10)));
}

void getshapehot(farptr s, int16_t x, int16_t y) { grab(s, place::hot, x, y); }
void getshapexy(farptr s, int16_t x, int16_t y) { grab(s, place::xy, x, y); }
void getshapepos(farptr s) { grab(s, place::pos, 0, 0); }

}  // namespace ega
