// Shape blits of the MCGA build: raw shapes by AND, COPY and OR, keyed and
// scaled 256-colour shapes, the dissolve and the grab. The hot blits work a
// row at a time on host memory, checked once per row against the segment's
// end and the 1 MiB; only a row that wraps goes byte by byte.
#include <bit>
#include <cstdint>

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/raster.h"
#include "drivers/mcga/shapeblit.h"
#include "drivers/mcga/shared.h"
#include "platform/modulestate.h"

namespace mcga {
namespace {

using namespace shapeblit;

// identity is derived from the table, so whatever changes the table must renew it; a stale true
// would make keyedrow ignore the translation.
struct blitstate {
  uint8_t translation[256];
  bool identity = false;  // every value translates to itself
};
pc::modulestate<blitstate> self;

// Destination offset of shape pixel (row, col): raw blits step rows by the
// bytes per row from the first visible row.
uint16_t destination(const placed& p, int32_t r0, int32_t row, int32_t col) {
  // The row table is read only for the first visible row, so a shape starting above the window
  // needs no entry for a negative row. With Y = -5, r0 = 5, X = 10 and 320 bytes per row, row 7
  // starts 2 * 320 + 10 = 650 bytes after the start of window row 0.
  const driver::window& c = currentwindow();
  return static_cast<uint16_t>(raster::rowoffset(c, p.Y + r0) + (row - r0) * c.bytesperrow + p.X + col);
}

// One row of a raw blit: n source bytes from a linear address into the n
// destination bytes from seg:off on.
template <mode m>
void rawrow(uint32_t src, uint16_t seg, uint16_t off, uint32_t n) {
  // Both runs must be available as plain host memory for the fast path. If either is null, the row
  // is combined byte by byte, which gives the same result with each address wrapped on its own.
  const uint8_t* from = raster::linearrun(src, n);
  uint8_t* to = raster::run(seg, off, n);
  if (from && to) return combinerun<m>(to, from, n);
  const sourcebytes source;
  raster::eachbyte(seg, off, n, [&](uint8_t& d, uint32_t i) { combine<m>(d, source(src + i)); });
}

// The mode is a template argument, so it is settled once per blit and not tested for each row or
// byte.
template <mode m>
void rawblit(const placed& p, const visible& v) {
  if (v.empty()) return;
  const driver::window& c = currentwindow();
  for (int32_t row = v.r0; row < v.r1; ++row) {
    // Source rows are p.w bytes apart whatever is clipped, and c0 skips the columns cut off on the
    // left: with w = 16, row 2 and c0 = 3 the row starts at data + 35.
    uint32_t src = p.data + static_cast<uint32_t>(row) * p.w + v.c0;
    rawrow<m>(src, c.segment, destination(p, v.r0, row, v.c0), static_cast<uint32_t>(v.c1 - v.c0));
  }
}

// The common path of the raw entry points: place the shape, find its visible part, then pick the
// mode. Anything but AND and OR is copied.
void raw(farptr s, place how, int16_t x, int16_t y, mode m, bool clip) {
  placed p = placeshape(s, how, x, y);
  visible v = bytesvisible(p, clip);
  if (m == mode::andmode) rawblit<mode::andmode>(p, v);
  else if (m == mode::ormode) rawblit<mode::ormode>(p, v);
  else rawblit<mode::copymode>(p, v);
}

// Checks all 256 entries, since a single value that maps elsewhere rules out the lane path of
// keyedrow.
void noteidentity() {
  self.identity = true;
  for (int v = 0; v < 256; ++v) self.identity = self.identity && self.translation[v] == v;
}

// One row of a keyed blit: each source byte translated, and stored unless it
// translates to 255. Without a translation a lane of sixteen pixels keeps
// the destination where the source is 255.
void keyedrow(uint8_t* to, const uint8_t* from, uint32_t n) {
  uint32_t i = 0;
  // A lane loads sixteen source bytes before storing any, whereas the byte loop lets a later pixel
  // read what an earlier one stored. Runs that overlap in that way therefore stay with the byte
  // loop.
  if (self.identity && !overlapsbehind(to, from, n)) {
    const lanes key = lanes{} + 255;
    for (; i + lanewidth <= n; i += lanewidth) {
      const auto s = loadword<lanes>(from + i), d = loadword<lanes>(to + i);
      // The comparison gives all one bits in each byte equal to 255 and zeros elsewhere, which
      // serves as a mask. Source 7, 255 over destination 1, 2 becomes 7, 2.
      const auto keep = std::bit_cast<lanes>(s == key);
      storeword(to + i, (d & keep) | (s & ~keep));
    }
  }
  // Takes what the lanes left over, such as the last 5 of 37 pixels, or the whole row when the
  // lane path was not entered.
  for (; i < n; ++i) {
    // The key is tested after translation: a source value mapped to 255 becomes transparent, and a
    // source 255 mapped to another colour is drawn.
    const uint8_t t = self.translation[from[i]];
    to[i] = t != 255 ? t : to[i];
  }
}

// Clips in pixels against the current window. Without clipping the whole shape is drawn, so the
// caller must have placed it on rows that the window's table covers.
void keyed(farptr s, place how, int16_t x, int16_t y, bool clip) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  visible v = clip ? clipshape(p, c.clipleft, c.clipright, c.cliptop, c.clipbottom) : wholeshape(p);
  if (v.empty()) return;
  for (int32_t row = v.r0; row < v.r1; ++row) {
    uint32_t src = p.data + static_cast<uint32_t>(row) * p.w + v.c0;
    const uint16_t off = destination(p, v.r0, row, v.c0);
    const auto n = static_cast<uint32_t>(v.c1 - v.c0);
    const uint8_t* from = raster::linearrun(src, n);
    if (uint8_t* to = raster::run(c.segment, off, n); from && to) {
      keyedrow(to, from, n);
      continue;
    }
    // This path must keep the same rule as keyedrow, or a wrapped row would look different from
    // its neighbours.
    raster::eachbyte(c.segment, off, n, [&](uint8_t& d, uint32_t i) {
      uint8_t t = self.translation[source(src + i)];
      if (t != 255) d = t;
    });
  }
}

// Draws a scaled shape by stepping through the source in 1/256 pixel: a step of 256 keeps the
// size, 128 doubles it and 512 halves it. Value 255 is transparent here too, but the translation
// table is not applied.
void zoom(uint16_t scale, farptr s, place how, int16_t x, int16_t y, bool clip) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  driver::shape h;
  pc::read(s, &h, sizeof h);
  driver::shared::zoomed z;
  bool hot = how == place::hot;
  // For a hot spot the caller's point is passed on unplaced, because the distance from hot spot to
  // corner has to be scaled as well; the other placements pass the corner found by placeshape.
  if (!driver::shared::placezoom(scale, h, hot ? x : p.X, hot ? y : p.Y, hot, clip, z)) return;
  const driver::window& c = currentwindow();
  uint32_t srcrow = z.row, rowfrac = z.rowfraction;
  for (int32_t r = 0; r < z.height; ++r) {
    // Each row starts again at the same source column and fraction, so columns line up from row to
    // row.
    uint32_t acc = z.columnfraction, srccol = z.column;
    uint16_t off = static_cast<uint16_t>(raster::rowoffset(c, z.y + r) + z.x);
    raster::eachbyte(c.segment, off, static_cast<uint32_t>(z.width), [&](uint8_t& d, uint32_t) {
      uint8_t v = source(p.data + srcrow * p.w + srccol);
      if (v != 255) d = v;
      // The whole part of the sum moves the source column and the fraction is carried on. With a
      // step of 384 and no starting fraction, the columns read are 0, 1, 3, 4.
      acc += z.step;
      srccol += acc >> 8;
      acc &= 0xFF;
    });
    // Rows advance by the same rule; a step below 256 repeats some source rows, one above 256
    // skips some.
    rowfrac += z.step;
    srcrow += rowfrac >> 8;
    rowfrac &= 0xFF;
  }
}

// Each residue from 0 to 11 occurs once, so the twelve phases together visit every row exactly
// once, in scattered order.
constexpr uint8_t phaseorder[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};
// Each pair holds the columns to skip before a pixel and the advance after it. The two always add
// up to 4, so one pixel is copied from each group of four columns.
constexpr uint8_t columntable[4][2] = {{1, 3}, {3, 1}, {0, 4}, {2, 2}};

// Copies a quarter of the shape's pixels per call, opaque and unclipped. Four calls whose steps
// differ modulo 4 complete the picture, since the four table entries pick different columns within
// a group.
void dissolve(farptr s, uint16_t step, place how, int16_t x, int16_t y) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  for (uint32_t q = 0; q < 12; ++q) {
    uint32_t j = 0;
    for (uint32_t row = phaseorder[q]; row < p.h; row += 12, ++j) {
      // The starting entry shifts with the phase and with each row inside it, so the copied pixels
      // do not form columns.
      uint32_t entry = (step + q + j) & 3;
      uint16_t rowstart = static_cast<uint16_t>(raster::rowoffset(c, p.Y) + row * c.bytesperrow + p.X);
      // Starting from entry 0, the columns copied are 1, 7, 8, 14, then 17 and so on, with the
      // entry moving on after each pixel.
      for (uint32_t col = columntable[entry][0]; col < p.w;) {
        raster::byteat(c.segment, static_cast<uint16_t>(rowstart + col)) = source(p.data + row * p.w + col);
        col += columntable[entry][1];
        entry = (entry + 1) & 3;
        col += columntable[entry][0];
      }
    }
  }
}

// Copies from the current window into the shape, the reverse of a blit. The header must already
// hold the size, which sets how much is read; nothing is clipped and no value is treated as
// transparent.
void grab(farptr s, place how, int16_t x, int16_t y) {
  // The position is written into the header at bytes 8 and 10 before the shape is placed, so it
  // stays with the grabbed picture.
  if (how == place::xy) {
    pc::poke16(s + 8, static_cast<uint16_t>(x));
    pc::poke16(s + 10, static_cast<uint16_t>(y));
  }
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  uint8_t* m = pc::ram().data();
  for (uint32_t row = 0; row < p.h; ++row) {
    uint32_t to = p.data + row * p.w;
    // Window offsets wrap within the segment, while the shape's linear addresses wrap at the end
    // of memory through the mask.
    raster::eachbyte(c.segment, destination(p, 0, row, 0), p.w,
                     [&](uint8_t& d, uint32_t i) { m[(to + i) & (pc::memorysize - 1)] = d; });
  }
}

}  // namespace

// Generates six entry points for one mode, three clipped and three not. The pos forms pass 0, 0,
// as they take no coordinates from the caller.
#define MCGA_RAW(prefix, m)                                                                     \
  void prefix##shapecliphot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, true); } \
  void prefix##shapeclipxy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, true); }   \
  void prefix##shapeclippos(farptr s) { raw(s, place::pos, 0, 0, m, true); }                     \
  void prefix##shapehot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, false); }    \
  void prefix##shapexy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, false); }      \
  void prefix##shapepos(farptr s) { raw(s, place::pos, 0, 0, m, false); }

// Although and and or are operator tokens in C++, pasting joins their spelling, which yields names
// such as andshapexy and orshapexy.
MCGA_RAW(and, mode::andmode)
MCGA_RAW(put, mode::copymode)
MCGA_RAW(or, mode::ormode)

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

void settranslation(farptr table) {
  pc::read(table, self.translation, 256);
  noteidentity();
}

// Indexes wrap at 256: first 250 with count 10 sets 250 to 255 and then 0 to 3. The whole table is
// checked afterwards, because a partial change can also restore the identity.
void settranslationpart(uint16_t first, uint16_t count, farptr bytes) {
  for (uint16_t i = 0; i < count; ++i)
    self.translation[(first + i) & 0xFF] = pc::peek8(bytes + i);
  noteidentity();
}

uint8_t translation(uint8_t value) { return self.translation[value]; }

// Every entry is known to map to itself here, so the flag is set without a check.
void resettranslation() {
  for (int v = 0; v < 256; ++v) self.translation[v] = static_cast<uint8_t>(v);
  self.identity = true;
}

}  // namespace mcga
