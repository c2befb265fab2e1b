// Pixels and rectangles of the EGA build, and the copy of a rectangle from
// the page on view. On a video page a solid colour goes to all four planes
// at once in write mode 2, the bit mask keeping the pixels outside; in a
// window in memory each plane's bits are set or cleared by the colour's bit.
#include <algorithm>

#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"

namespace ega {
namespace {

using namespace planar;

// What a rectangle entry does to the bits under its mask in one plane.
uint8_t applied(uint8_t d, uint8_t mask, bool bit, uint8_t function) {
  switch (function) {
    case andlatch: return bit ? d : static_cast<uint8_t>(d & ~mask);
    case orlatch: return bit ? static_cast<uint8_t>(d | mask) : d;
    case xorlatch: return bit ? static_cast<uint8_t>(d ^ mask) : d;
    default: return bit ? static_cast<uint8_t>(d | mask) : static_cast<uint8_t>(d & ~mask);
  }
}

void rectangle(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour, uint8_t function) {
  if (width <= 0 || height <= 0) return;
  const driver::window& c = currentwindow();
  int32_t last = x + width - 1, n = bytecolumn(last) - bytecolumn(x);
  uint8_t first = firstmask(x), end = lastmask(last);
  auto at = [&](int32_t row, int32_t column) {
    return static_cast<uint16_t>(rowoffset(c, y) + row * c.bytesperrow + bytecolumn(x) + column);
  };
  if (!onscreen(c)) {
    for (int p = 0; p < 4; ++p) {
      uint16_t segment = planesegment(c, p);
      if (segment == 0) continue;
      bool bit = colour >> p & 1;
      for (int32_t r = 0; r < height; ++r)
        for (int32_t i = 0; i <= n; ++i) {
          uint8_t mask = n == 0 ? (first & end) : i == 0 ? first : i == n ? end : 0xFF;
          uint8_t& d = planebyte(segment, at(r, i));
          d = applied(d, mask, bit, function);
        }
    }
    return;
  }
  pc::egaadapter& vga = pc::ega();
  auto value = static_cast<uint8_t>(colour);
  auto column = [&](int32_t i, uint8_t mask) {
    graphics(bitmask, mask);
    for (int32_t r = 0; r < height; ++r) {
      vga.read(at(r, i));
      vga.write(at(r, i), value);
    }
  };
  graphics(mode, 2);
  if (function != replace) graphics(datarotate, function);
  setmapmask(0xFF);
  if (n == 0) {
    column(0, first & end);
  } else {
    column(0, first);
    column(n, end);
    graphics(bitmask, 0xFF);
    for (int32_t r = 0; r < height; ++r)
      for (int32_t i = 1; i < n; ++i) {
        vga.read(at(r, i));
        vga.write(at(r, i), value);
      }
  }
  graphics(bitmask, 0xFF);
  if (function != replace) graphics(datarotate, replace);
  graphics(mode, 0);
}

// The clipped entries cut to the pixels of the clip byte columns and rows.
void clippedrectangle(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour, uint8_t function) {
  if (width <= 0 || height <= 0) return;
  const driver::window& c = currentwindow();
  int32_t left = 8 * c.clipleftbyte, right = 8 * c.cliprightbyte;
  if (x < left) {
    width -= left - x;
    x = left;
  }
  if (y < c.cliptop) {
    height -= c.cliptop - y;
    y = c.cliptop;
  }
  width = std::min<int32_t>(width, right - x);
  height = std::min<int32_t>(height, c.clipbottom - y);
  rectangle(x, y, width, height, colour, function);
}

}  // namespace

void plotpixel(int16_t x, int16_t y, uint16_t colour) {
  const driver::window& c = currentwindow();
  if (y < c.cliptop || y >= c.clipbottom || bytecolumn(x) < c.clipleftbyte || bytecolumn(x) >= c.cliprightbyte)
    return;
  plotpixelnc(x, y, colour);
}

void plotpixelnc(int16_t x, int16_t y, uint16_t colour) {
  const driver::window& c = currentwindow();
  auto at = static_cast<uint16_t>(rowoffset(c, y) + bytecolumn(x));
  if (!onscreen(c)) {
    for (int p = 0; p < 4; ++p)
      if (uint16_t segment = planesegment(c, p)) {
        uint8_t& d = planebyte(segment, at);
        d = applied(d, pixelbit(x), colour >> p & 1, replace);
      }
    return;
  }
  pc::egaadapter& vga = pc::ega();
  setmapmask(0xFF);
  graphics(bitmask, pixelbit(x));
  graphics(mode, 2);
  vga.read(at);
  vga.write(at, static_cast<uint8_t>(colour));
  graphics(bitmask, 0xFF);
  graphics(mode, 0);
}

void fillrect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { clippedrectangle(x, y, w, h, c, replace); }
void fillrectnc(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { rectangle(x, y, w, h, c, replace); }
void andrect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { clippedrectangle(x, y, w, h, c, andlatch); }
void andrectnc(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { rectangle(x, y, w, h, c, andlatch); }
void orrect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { clippedrectangle(x, y, w, h, c, orlatch); }
void orrectnc(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { rectangle(x, y, w, h, c, orlatch); }
void xorrect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { clippedrectangle(x, y, w, h, c, xorlatch); }
void xorrectnc(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t c) { rectangle(x, y, w, h, c, xorlatch); }

// Write mode 1: each read loads the four planes' bytes into the latches and
// the write stores them, so a whole byte column of every plane moves at once.
// Both windows must be video pages.
void copyrect(int16_t x, int16_t y, int16_t width, int16_t height, int16_t dx) {
  const driver::window& c = currentwindow();
  farptr shown = videopage(displayedpage());
  if (!onscreen(c) || shown.isnull()) return;
  driver::window from;
  pc::read(shown, &from, sizeof from);
  pc::egaadapter& vga = pc::ega();
  int32_t columns = width >> 3;
  auto source = static_cast<uint16_t>(rowoffset(from, y) + bytecolumn(x));
  auto destination = static_cast<uint16_t>(rowoffset(c, y) + bytecolumn(x) + (dx >> 3));
  setmapmask(0x0F);
  graphics(mode, 1);
  for (int32_t r = 0; r < height; ++r)
    for (int32_t i = 0; i < columns; ++i) {
      vga.read(static_cast<uint16_t>(source + r * from.bytesperrow + i));
      vga.write(static_cast<uint16_t>(destination + r * c.bytesperrow + i), 0);
    }
  graphics(mode, 0);
}

}  // namespace ega
