// The span fillers and the line routine of the EGA build, which the polygon
// rasterizer reaches through its far pointers. Spans come clipped; a row's
// pattern byte for the dithered and stippled fills is taken by exchanging
// the two bytes of the pattern word as the rows go by.
#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"
#include "engine/polygon.h"

namespace ega {
namespace {

using namespace planar;

// Calls f(offset, mask) for each byte of the span from l to h (included).
template <class F>
void eachspanbyte(const driver::window& c, int32_t row, int32_t l, int32_t h, F f) {
  auto base = static_cast<uint16_t>(rowoffset(c, row));
  int32_t first = bytecolumn(l), last = bytecolumn(h);
  for (int32_t i = first; i <= last; ++i) {
    uint8_t mask = 0xFF;
    if (i == first) mask &= firstmask(l);
    if (i == last) mask &= lastmask(h);
    f(static_cast<uint16_t>(base + i), mask);
  }
}

void setbits(uint8_t& d, uint8_t mask, bool bit) { d = bit ? (d | mask) : static_cast<uint8_t>(d & ~mask); }

// One pass of a span in a window in memory, from plane 3 down: the colour's
// bits under the mask.
void planespan(const driver::window& c, int32_t row, int32_t l, int32_t h, uint8_t colour, uint8_t pattern) {
  for (int p = 3; p >= 0; --p) {
    uint16_t segment = planesegment(c, p);
    if (segment == 0) continue;
    eachspanbyte(c, row, l, h, [&](uint16_t at, uint8_t mask) {
      setbits(planebyte(segment, at), mask & pattern, colour >> p & 1);
    });
  }
}

// In write mode 2 a byte is read (for the latches) and the colour written
// under the bit mask.
void screenbyte(pc::egaadapter& vga, uint16_t at, uint8_t mask, uint8_t colour) {
  graphics(bitmask, mask);
  vga.read(at);
  vga.write(at, colour);
}

// A solid span on a video page: its edge bytes under their masks, the bytes
// between stored as one run under the full bit mask.
void solidrow(pc::egaadapter& vga, const driver::window& c, int32_t row, int32_t l, int32_t h, uint8_t colour) {
  auto base = static_cast<uint16_t>(rowoffset(c, row));
  int32_t first = bytecolumn(l), last = bytecolumn(h);
  if (first == last) {
    screenbyte(vga, static_cast<uint16_t>(base + first), firstmask(l) & lastmask(h), colour);
    return;
  }
  screenbyte(vga, static_cast<uint16_t>(base + first), firstmask(l), colour);
  graphics(bitmask, 0xFF);
  vga.store(static_cast<uint16_t>(base + first + 1), static_cast<uint32_t>(last - first - 1), colour);
  screenbyte(vga, static_cast<uint16_t>(base + last), lastmask(h), colour);
}

enum class fill : uint8_t { solid, dither, stipple };

void spans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour, fill kind) {
  if (rows <= 0) return;
  const driver::window& c = currentwindow();
  uint16_t& word = driver::pattern().pattern;
  auto exchange = [&word] { word = static_cast<uint16_t>(word >> 8 | word << 8); };
  auto first = static_cast<uint8_t>(colour), second = driver::pattern().second;
  bool screen = onscreen(c);
  if (screen) {
    setmapmask(0x0F);
    graphics(mode, 2);
  }
  if (kind != fill::solid && (firstrow & 1) == 0) exchange();
  for (int16_t r = 0; r < rows; ++r) {
    int32_t row = firstrow + r, l = left[r], h = right[r];
    auto pattern = kind == fill::solid ? uint8_t{0xFF} : static_cast<uint8_t>(word);
    if (h < l) {
      // nothing in this row
    } else if (!screen) {
      if (kind == fill::dither) {
        planespan(c, row, l, h, second, pattern);
        planespan(c, row, l, h, first, static_cast<uint8_t>(~pattern));
      } else {
        planespan(c, row, l, h, first, pattern);
      }
    } else if (kind == fill::solid) {
      solidrow(pc::ega(), c, row, l, h, first);
    } else {
      pc::egaadapter& vga = pc::ega();
      eachspanbyte(c, row, l, h, [&](uint16_t at, uint8_t mask) {
        if (kind == fill::dither) {
          screenbyte(vga, at, mask, first);
          screenbyte(vga, at, mask & pattern, second);
        } else {
          screenbyte(vga, at, mask & pattern, first);
        }
      });
    }
    if (kind != fill::solid) exchange();
  }
  if (screen) {
    graphics(bitmask, 0xFF);
    graphics(mode, 0);
  }
}

// One pixel of a line: on a video page under the bit mask in write mode 2
// (set up by the caller), in a window in memory plane 3 down to plane 0.
void linepixel(const driver::window& c, int32_t x, int32_t y, uint8_t colour) {
  auto at = static_cast<uint16_t>(rowoffset(c, y) + bytecolumn(x));
  if (onscreen(c)) {
    screenbyte(pc::ega(), at, pixelbit(x), colour);
    return;
  }
  for (int p = 3; p >= 0; --p)
    if (uint16_t segment = planesegment(c, p)) setbits(planebyte(segment, at), pixelbit(x), colour >> p & 1);
}

}  // namespace

void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  spans(left, right, firstrow, rows, colour, fill::solid);
}

void ditherspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  spans(left, right, firstrow, rows, colour, fill::dither);
}

void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  spans(left, right, firstrow, rows, colour, fill::stipple);
}

void setdither(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
               uint16_t secondcolour, uint16_t pattern) {
  driver::pattern() = {pattern, static_cast<uint8_t>(secondcolour)};
  ditherspans(left, right, firstrow, rows, colour);
}

void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern) {
  driver::pattern().pattern = pattern;
  stipplespans(left, right, firstrow, rows, colour);
}

void plotline(const engine::polygon::edgerecord* e) {
  using namespace engine::polygon;
  uint32_t x = static_cast<uint32_t>(e->x) + 0x8000, y = static_cast<uint32_t>(e->y) + 0x8000;
  auto px = static_cast<int16_t>(x >> 16), py = static_cast<int16_t>(y >> 16);
  auto xf = static_cast<uint16_t>(x), yf = static_cast<uint16_t>(y);
  auto colour = static_cast<uint8_t>(e->colour);
  if (e->kind == horizontal || e->kind == horizontalswapped) {
    fillrectnc(px, py, e->count, 1, colour);
    return;
  }
  if (e->kind == singlepoint) {
    plotpixelnc(px, py, colour);
    return;
  }
  if (e->kind > flatright) return;
  const driver::window& c = currentwindow();
  bool screen = onscreen(c);
  // In a window in memory the vertical case starts at the whole part of y,
  // not the rounded one.
  if (!screen && e->kind == vertical) py = static_cast<int16_t>(static_cast<uint32_t>(e->y) >> 16);
  if (screen) {
    setmapmask(0x0F);
    graphics(mode, 2);
  }
  for (int16_t i = 0; i < e->count; ++i) {
    linepixel(c, px, py, colour);
    switch (e->kind) {
      case vertical: ++py; break;
      case diagonalleft: --px, ++py; break;
      case diagonalright: ++px, ++py; break;
      case steepleft:
        if (e->step > xf) --px;
        xf = static_cast<uint16_t>(xf - e->step);
        ++py;
        break;
      case steepright:
        if (static_cast<uint32_t>(xf) + e->step > 0xFFFF) ++px;
        xf = static_cast<uint16_t>(xf + e->step);
        ++py;
        break;
      default:  // flat, left or right
        px = static_cast<int16_t>(px + (e->kind == flatleft ? -1 : 1));
        if (static_cast<uint32_t>(yf) + e->step > 0xFFFF) ++py;
        yf = static_cast<uint16_t>(yf + e->step);
        break;
    }
  }
  if (screen) {
    graphics(mode, 0);
    graphics(bitmask, 0xFF);
  }
}

}  // namespace ega
