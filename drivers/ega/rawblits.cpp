// The raw shape blits of the EGA build: AND, COPY and OR of an EGA shape at
// the hot, xy and pos placings, clipped to whole byte columns or not. At a
// shift s (x mod 8) a shape row touches one byte more than its width: the
// spill byte takes its last s pixels. Planes named all-zero or all-one in the
// plane bytes are drawn as constant boxes before the data blocks.
#include <algorithm>

#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"

namespace ega {
namespace {

using namespace planar;

// Which vertical edges of the shape's box the clip cut.
enum class cut : uint8_t { none, left, right, both };

// A blit after placing and clipping: rows of drawn bytes from the source
// offset start (within each block) to the destination offset first.
struct job {
  int32_t rows = 0, drawn = 0;
  int shift = 0;
  cut edges = cut::none;
  uint32_t start = 0, sourcestep = 0, blocksize = 0;
  uint16_t first = 0, step = 0;
  driver::shape header{};
  uint32_t data = 0;

  bool carried() const { return edges == cut::left || edges == cut::both; }
  bool spills() const { return shift != 0 && (edges == cut::none || edges == cut::left); }
  int32_t bytes() const { return std::max<int32_t>(0, drawn + (spills() ? 1 : 0)); }
  uint16_t destination(int32_t row, int32_t j) const { return static_cast<uint16_t>(first + row * step + j); }

  // The box's pixels in destination byte j of a row.
  uint8_t mask(int32_t j) const {
    if (shift == 0) return 0xFF;
    if (j == drawn) return static_cast<uint8_t>(0xFF << (8 - shift));
    if (j == 0 && !carried()) return static_cast<uint8_t>(0xFF >> shift);
    return 0xFF;
  }
  // The source bits that fall into destination byte j of a row of block k.
  uint8_t value(const source& src, int k, int32_t row, int32_t j) const {
    uint32_t at = data + k * blocksize + start + static_cast<uint32_t>(row) * sourcestep;
    if (shift == 0) return src(at + j);
    uint8_t high = (j > 0 || carried()) ? static_cast<uint8_t>(src(at + j - 1) << (8 - shift)) : 0;
    uint8_t low = j < drawn ? static_cast<uint8_t>(src(at + j) >> shift) : 0;
    return high | low;
  }
};

// Places and clips; false when nothing is drawn.
bool prepare(farptr shape, place how, int16_t x, int16_t y, bool clip, job& b) {
  placed p = placeshape(shape, how, x, y);
  const driver::window& c = currentwindow();
  int32_t width = p.header.width, height = p.header.height;
  if (width == 0 || height == 0) return false;
  int32_t u = bytecolumn(p.x), top = p.y;
  b.header = p.header;
  b.data = p.data;
  b.shift = p.x & 7;
  b.rows = height;
  b.drawn = width;
  if (clip) {
    if (top < c.cliptop) {
      b.rows = top + height - c.cliptop;
      b.start = static_cast<uint32_t>(c.cliptop - top) * width;
      top = c.cliptop;
    }
    b.rows = std::min<int32_t>(b.rows, c.clipbottom - top);
    if (b.rows <= 0) return false;
    int32_t left = c.clipleftbyte, right = c.cliprightbyte;
    if (u >= left) {
      int32_t over = u + width - right;
      if (over >= 0) {  // also at 0: a spill byte would lie in the right column
        b.edges = cut::right;
        b.drawn = width - over;
        if (b.drawn <= 0) return false;
      }
    } else {
      int32_t visible = u + width - left;
      if (visible < 0) return false;
      b.start += static_cast<uint32_t>(left - u);
      b.edges = cut::left;
      if (visible >= right - left) {
        visible = right - left;
        b.edges = cut::both;
      }
      b.drawn = visible;
      u = left;
    }
    if (b.drawn + b.shift <= 0) return false;
  }
  b.sourcestep = static_cast<uint32_t>(width);
  b.blocksize = blockbytes(p.header);
  b.first = static_cast<uint16_t>(rowoffset(c, top) + u);
  b.step = c.bytesperrow;
  return true;
}

uint8_t zeroplanes(const job& b) { return b.header.planes[0] >> 4; }
uint8_t oneplanes(const job& b) { return b.header.planes[1] >> 4; }
uint8_t blockplanes(const job& b, int k) { return b.header.planes[k] & 0x0F; }

// The constant planes a mode draws: AND and COPY clear the all-zero ones,
// COPY and OR set the all-one ones (AND with 1 and OR with 0 change nothing).
template <class F>
void eachconstant(const job& b, blitmode m, F box) {
  for (int p = 0; p < 4; ++p)
    if (m != blitmode::ormode && (zeroplanes(b) >> p & 1)) box(p, false);
  for (int p = 0; p < 4; ++p)
    if (m != blitmode::andmode && (oneplanes(b) >> p & 1)) box(p, true);
}

void inmemory(const job& b, blitmode m) {
  const driver::window& c = currentwindow();
  const source src;
  eachconstant(b, m, [&](int p, bool set) {
    uint16_t segment = planesegment(c, p);
    if (segment == 0) return;
    for (int32_t r = 0; r < b.rows; ++r)
      for (int32_t j = 0; j < b.bytes(); ++j) {
        uint8_t& d = planebyte(segment, b.destination(r, j));
        d = set ? (d | b.mask(j)) : (d & ~b.mask(j));
      }
  });
  struct pair {
    uint16_t segment;
    int block;
  } pairs[4];
  int count = 0;
  for (int k = 0; k < listedblocks(b.header); ++k)
    for (int p = 0; p < 4 && count < 4; ++p)
      if ((blockplanes(b, k) >> p & 1) && planesegment(c, p) != 0) pairs[count++] = {planesegment(c, p), k};
  for (int i = count - 1; i >= 0; --i)
    for (int32_t r = 0; r < b.rows; ++r)
      for (int32_t j = 0; j < b.bytes(); ++j) {
        uint8_t& d = planebyte(pairs[i].segment, b.destination(r, j));
        d = merged(d, b.value(src, pairs[i].block, r, j), b.mask(j), m);
      }
}

// Constant boxes on a video page, plane by plane: each byte is read through
// the read map (loading the latches) and written back with the box's bits
// cleared or set, so that the function select leaves the rest alone.
void constantsonscreen(const job& b, blitmode m) {
  pc::egaadapter& vga = pc::ega();
  eachconstant(b, m, [&](int p, bool set) {
    graphics(readmap, static_cast<uint8_t>(p));
    setmapmask(static_cast<uint8_t>(1 << p));
    for (int32_t r = 0; r < b.rows; ++r)
      for (int32_t j = 0; j < b.bytes(); ++j) {
        uint16_t at = b.destination(r, j);
        uint8_t d = vga.read(at);
        vga.write(at, set ? (d | b.mask(j)) : (d & ~b.mask(j)));
      }
  });
}

// The byte to write after a latch-loading read of d so that the function
// select gives the mode's result under the mask and keeps d elsewhere.
uint8_t composed(uint8_t d, uint8_t value, uint8_t mask, blitmode m) {
  if (m == blitmode::andmode) return value | static_cast<uint8_t>(~mask);
  if (m == blitmode::ormode) return value & mask;
  return merged(d, value, mask, m);
}

// On the page on view the shape is built up row by row, every plane of a row
// before the next row.
void ondisplayedpage(const job& b, blitmode m) {
  pc::egaadapter& vga = pc::ega();
  const source src;
  graphics(datarotate, functionof(m));
  constantsonscreen(b, m);
  for (int32_t r = 0; r < b.rows; ++r)
    for (int k = 0; k < listedblocks(b.header); ++k)
      for (int p = 0; p < 4; ++p) {
        if (!(blockplanes(b, k) >> p & 1)) continue;
        setmapmask(static_cast<uint8_t>(1 << p));
        if (b.shift != 0) graphics(readmap, static_cast<uint8_t>(p));
        for (int32_t j = 0; j < b.bytes(); ++j) {
          uint16_t at = b.destination(r, j);
          uint8_t v = b.value(src, k, r, j);
          if (b.shift == 0) {
            if (m != blitmode::copymode) vga.read(at);
            vga.write(at, v);
          } else {
            vga.write(at, composed(vga.read(at), v, b.mask(j), m));
          }
        }
      }
  graphics(datarotate, replace);
}

// On the hidden page a block is written once for all the planes it feeds,
// the bit mask keeping the pixels outside the box.
void onhiddenpage(const job& b, blitmode m) {
  pc::egaadapter& vga = pc::ega();
  const source src;
  graphics(datarotate, functionof(m));
  constantsonscreen(b, m);
  for (int k = listedblocks(b.header) - 1; k >= 0; --k) {
    setmapmask(blockplanes(b, k));
    for (int32_t r = 0; r < b.rows; ++r)
      for (int32_t j = 0; j < b.bytes(); ++j) {
        uint16_t at = b.destination(r, j);
        if (b.shift != 0) graphics(bitmask, b.mask(j));
        if (b.shift != 0 || m != blitmode::copymode) vga.read(at);
        vga.write(at, b.value(src, k, r, j));
      }
  }
  graphics(bitmask, 0xFF);
  graphics(datarotate, replace);
}

void raw(farptr shape, place how, int16_t x, int16_t y, blitmode m, bool clip) {
  job b;
  if (!prepare(shape, how, x, y, clip, b)) return;
  if (!onscreen(currentwindow())) inmemory(b, m);
  else if (drawpageindex() == displayedpage()) ondisplayedpage(b, m);
  else onhiddenpage(b, m);
}

}  // namespace

#define EGA_RAW(prefix, m)                                                                        \
  void prefix##shapecliphot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, true); } \
  void prefix##shapeclipxy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, true); }   \
  void prefix##shapeclippos(farptr s) { raw(s, place::pos, 0, 0, m, true); }                     \
  void prefix##shapehot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, false); }    \
  void prefix##shapexy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, false); }      \
  void prefix##shapepos(farptr s) { raw(s, place::pos, 0, 0, m, false); }

EGA_RAW(and, blitmode::andmode)
EGA_RAW(put, blitmode::copymode)
EGA_RAW(or, blitmode::ormode)

}  // namespace ega
