// The screen, windows, pixels, rectangles, spans and lines of the builds of
// several pixels a byte. Fills of areas take the colour word's high byte on
// even rows and its low byte on odd rows, counted in the current window;
// single pixels take the low bits of its low byte.
#include "drivers/cga/multipixel.h"

#include <algorithm>

#include "drivers/cga/format.h"
#include "drivers/mcga/shared.h"
#include "engine/divide.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/polygon.h"

namespace multipixel {
namespace {

// Draws into the current window by masked writes to bytes that hold several pixels. Each row's
// start is looked up in the window's row table in the data block, so banked screen rows and
// consecutive window rows go through the same code. Rectangles and spans are split into bytes with
// a mask for the pixels covered, and a callback combines the colour with each byte; single pixels
// and sloped lines go through putbits. Spans, lines and the nc entries do no clipping, so their
// callers must keep them inside the window. reservedata has to run first, since it fills the
// screen's row table and sets the mark from which windowdef takes space.
const driver::window& now() { return driver::current->currentwindow(); }

// Colour 1234h gives 12h on even rows and 34h on odd ones.
uint8_t rowbyte(uint16_t colour, int32_t row) {
  return static_cast<uint8_t>((row & 1) ? colour : colour >> 8);
}

// Cuts the rectangle to the clip rectangle, whose left and right edges are
// the byte clip words in pixels; false when nothing is left.
bool cliprect(const format& f, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
  const driver::window& c = now();
  if (w <= 0 || h <= 0) return false;
  // Both edges become pixels, the right one exclusive: with a shift of 2, clip byte 10 is pixel
  // 40.
  int32_t left = c.clipleftbyte << f.shift, right = c.cliprightbyte << f.shift;
  // The size shrinks before the corner moves. A rectangle wholly to the left ends with a negative
  // width, which the last test rejects: x -5 and width 3 against edge 0 leave -2.
  if (x < left) { w -= left - x; x = left; }
  if (y < c.cliptop) { h -= c.cliptop - y; y = c.cliptop; }
  if (x + w > right) w = right - x;
  if (y + h > c.clipbottom) h = c.clipbottom - y;
  return w > 0 && h > 0;
}

// Runs combine on every byte the rectangle touches, with the row's colour byte and the mask of
// covered pixels. Width must be at least 1, because the span's right end is inclusive.
template <class F>
void eachrectbyte(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour, F combine) {
  const format f = currentformat();
  const driver::window& c = now();
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  for (int32_t row = y; row < y + h; ++row) {
    uint8_t v = rowbyte(colour, row);
    spanbytes(f, raster, rowoffset(seg, c, row), x, x + w - 1,
              [&](uint8_t& d, uint8_t mask, uint16_t) { combine(d, v, mask); });
  }
}

void fill(uint8_t& d, uint8_t v, uint8_t mask) { merge(d, v, mask); }
// Touches just the masked bits, so the same rectangle drawn twice restores what was there.
void exclusive(uint8_t& d, uint8_t v, uint8_t mask) { d ^= static_cast<uint8_t>(v & mask); }

// The bits are a whole colour byte, of which the pixel's mask picks the part at its own place; the
// caller need not shift the colour.
void putbits(int32_t x, int32_t y, uint8_t bits) {
  const format f = currentformat();
  const driver::window& c = now();
  merge(segmentbytes(c.segment)[static_cast<uint16_t>(rowoffset(dataseg(), c, y) + f.column(x))], bits, f.pixelmask(x));
}

}  // namespace

driver::window screenvalue(uint16_t pixelsperbyte) {
  driver::window w{};
  auto rowbytes = static_cast<uint16_t>(320 / pixelsperbyte);
  w.segment = screensegment;
  w.rowtable = screenrows;
  // The byte clip words and the pixel clip words describe the same edge in two units, 80 or 160
  // bytes against 320 pixels; clipping here uses the byte ones.
  w.cliprightbyte = static_cast<int16_t>(rowbytes);
  w.clipbottom = 200;
  w.bytesperrow = rowbytes;
  w.width = 320;
  w.clipright = 320;
  return w;
}

uint16_t reservedata(const char* name, uint16_t pixelsperbyte, uint16_t banks) {
  uint16_t seg = engine::memory::reservebytes(name, databytes).seg;
  driver::window w = screenvalue(pixelsperbyte);
  pc::write(farptr(seg, screendescriptor), &w, sizeof w);
  // With two banks and 80 bytes a row, row 5 is the third row of bank 1: 2000h + 2 * 80 = 8352.
  for (uint16_t y = 0; y < 200; ++y)
    pc::poke16(farptr(seg, static_cast<uint16_t>(screenrows + 2 * y)),
               static_cast<uint16_t>((y % banks) * bankbytes + (y / banks) * w.bytesperrow));
  // The mark holds the offset of the next free byte, at first the start of the space.
  pc::poke16(farptr(seg, spacemark), spacestart);
  return seg;
}

// Here the colour's two bytes alternate along the row, low byte at even addresses, unlike the area
// fills, which alternate by row. The bytes of each bank past its rows are left alone.
void clearscreen(uint16_t banks, uint16_t colour) {
  const segmentbytes screen(screensegment);
  for (uint16_t b = 0; b < banks; ++b)
    for (uint16_t i = 0; i < bankused; ++i)
      screen[static_cast<uint16_t>(b * bankbytes + i)] = static_cast<uint8_t>(i & 1 ? colour >> 8 : colour);
}

farptr windowdef(const char* blockname, uint16_t width, uint16_t height) {
  const format f = currentformat();
  auto bytesperrow = static_cast<uint16_t>(width >> f.shift);
  // The raster and its header must lie within one segment for the row
  // offsets to reach them: larger windows are refused, not wrapped.
  uint32_t bytes = static_cast<uint32_t>(bytesperrow) * height;
  if (bytes + driver::shapeheader > 0xFFFF) engine::exitlist::fatalerror("windowdef - WINDOW TOO LARGE\r");
  // The extra paragraph covers the rounding down: 4001 raster bytes and the 16 of the header need
  // 4017, and 252 paragraphs give 4032.
  farptr block = engine::memory::reservememory(blockname, static_cast<uint16_t>((bytes + 16) / 16 + 1));
  driver::shape header{bytesperrow, height, 0, 0, 0, 0, {}};
  pc::write(block, &header, 12);
  farptr markword = driver::current->rowtablespace();
  uint16_t mark = pc::peek16(markword);
  // The sum is taken in 32 bits so that a tall window can't wrap past the test, and the mark moves
  // on after the test has passed.
  if (mark + static_cast<uint32_t>(driver::windowrowbytes(height)) >= spaceend)
    engine::exitlist::fatalerror("windowdef - OUT OF ROW TABLE SPACE\r");
  pc::poke16(markword, static_cast<uint16_t>(mark + driver::windowrowbytes(height)));
  driver::window w{};
  w.segment = block.seg;
  // The row table follows directly on the window's 30-byte descriptor.
  w.rowtable = static_cast<uint16_t>(mark + 30);
  w.cliprightbyte = static_cast<int16_t>(bytesperrow);
  w.clipbottom = static_cast<int16_t>(height);
  w.bytesperrow = bytesperrow;
  w.width = width;
  w.clipright = static_cast<int16_t>(width);
  farptr descriptor(markword.seg, mark);
  pc::write(descriptor, &w, 4);  // plane segments and filler stay unwritten
  pc::write(descriptor + 10, &w.rowtable, 12);
  pc::write(descriptor + 24, &w.width, 6);
  // Row offsets start after the 16-byte header: row 3 of a window with 40 bytes a row is at 16 +
  // 120 = 136.
  for (uint32_t y = 0; y < height; ++y)
    pc::poke16(farptr(markword.seg, static_cast<uint16_t>(w.rowtable + 2 * y)),
               static_cast<uint16_t>(16 + y * bytesperrow));
  return descriptor;
}

// Clears the clip rectangle, not the whole window. Its side edges lie on byte boundaries, so whole
// bytes are stored without masks.
void clearwindow(uint16_t colour) {
  const driver::window& c = now();
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  for (int32_t row = c.cliptop; row < c.clipbottom; ++row) {
    uint8_t v = rowbyte(colour, row);
    uint16_t start = rowoffset(seg, c, row);
    for (int32_t b = c.clipleftbyte; b < c.cliprightbyte; ++b) raster[static_cast<uint16_t>(start + b)] = v;
  }
}

// From the screen into the current window, in whole bytes; a shift of part
// of a byte moves the pixels right, carrying into the next byte.
void copyrect(int16_t x, int16_t y, int16_t width, int16_t height, int16_t dx) {
  const format f = currentformat();
  const driver::window& c = now();
  const uint16_t seg = dataseg();
  driver::window screen;
  pc::read(driver::shared::screenwindow(), &screen, sizeof screen);
  // A place beyond the window's width runs on into later rows: x 300 moved by 40 in a window 320
  // wide gives quotient 1 and remainder 20, so one row down at pixel 20.
  auto place = engine::divide::idiv32(static_cast<int32_t>(x) + dx, static_cast<int16_t>(c.width));
  // Copying starts at the byte holding x, not at x itself, so the column is that byte's plus the
  // whole bytes moved. At four pixels a byte, x 1 moved by 3 stays in column 0 with a shift of 6
  // bits, which brings pixel 1 to pixel 4.
  int32_t column = f.column(x) + f.column(place.rem - x);
  int32_t shift = f.bits * f.within(dx);
  int32_t bytes = width >> f.shift;
  const segmentbytes from(screen.segment), to(c.segment);
  for (int32_t i = 0; i < height; ++i) {
    auto source = static_cast<uint16_t>(rowoffset(seg, screen, y + i) + f.column(x));
    auto target = static_cast<uint16_t>(rowoffset(seg, c, y + place.quot + i) + column);
    uint8_t carry = 0;
    for (int32_t k = 0; k < bytes; ++k) {
      uint8_t b = from[static_cast<uint16_t>(source + k)];
      // The target byte is replaced whole, so pixels vacated at the left become 0, and the carry
      // left after the last byte is dropped. With a shift of 2, 1Bh stores 06h and carries C0h.
      to[static_cast<uint16_t>(target + k)] = static_cast<uint8_t>(carry | b >> shift);
      carry = shift ? static_cast<uint8_t>(b << (8 - shift)) : 0;
    }
  }
}

void plotpixel(int16_t x, int16_t y, uint16_t colour) {
  const driver::window& c = now();
  int32_t column = currentformat().column(x);
  // Comparing byte columns is enough, as the clip's side edges fall between bytes.
  if (column < c.clipleftbyte || column >= c.cliprightbyte || y < c.cliptop || y >= c.clipbottom) return;
  plotpixelnc(x, y, colour);
}

void plotpixelnc(int16_t x, int16_t y, uint16_t colour) { putbits(x, y, currentformat().placed(x, colour)); }

void fillrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  // Widened to 32 bits so that sums of corner and size can't overflow while clipping.
  int32_t X = x, Y = y, W = width, H = height;
  if (cliprect(currentformat(), X, Y, W, H)) eachrectbyte(X, Y, W, H, colour, fill);
}

void fillrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  // An empty size must be stopped here, since the inclusive right end would otherwise lie left of
  // x.
  if (width > 0 && height > 0) eachrectbyte(x, y, width, height, colour, fill);
}

void xorrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  int32_t X = x, Y = y, W = width, H = height;
  if (cliprect(currentformat(), X, Y, W, H)) eachrectbyte(X, Y, W, H, colour, exclusive);
}

void xorrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  if (width > 0 && height > 0) eachrectbyte(x, y, width, height, colour, exclusive);
}

// At four pixels a byte, pattern A5h covers two bytes; offset 1 takes its low half, 0101, and
// gives the mask 33h.
uint8_t patternmask(uint8_t pattern, uint16_t offset) {
  const format f = currentformat();
  uint16_t part = offset % (8 / f.pixels);  // which byte of the 8 pixels a pattern byte covers
  uint8_t mask = 0;
  for (uint16_t i = 0; i < f.pixels; ++i)
    if (pattern & (0x80 >> (part * f.pixels + i))) mask |= static_cast<uint8_t>(f.value << (8 - f.bits * (i + 1)));
  return mask;
}

// Both ends of a span are inclusive, so equal ends draw one pixel, and a row whose right end lies
// before its left is skipped. The arrays are indexed from 0, whatever the first row is.
template <class F>
void eachspan(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, F row) {
  const format f = currentformat();
  const driver::window& c = now();
  const uint16_t seg = dataseg();
  const segmentbytes raster(c.segment);
  for (int16_t r = 0; r < rows; ++r) {
    if (right[r] < left[r]) continue;
    int32_t y = firstrow + r;
    spanbytes(f, raster, rowoffset(seg, c, y), left[r], right[r],
              [&](uint8_t& d, uint8_t mask, uint16_t offset) { row(y, d, mask, offset); });
  }
}

void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                bool byrow) {
  eachspan(left, right, firstrow, rows, [&](int32_t y, uint8_t& d, uint8_t mask, uint16_t) {
    merge(d, byrow ? rowbyte(colour, y) : static_cast<uint8_t>(colour), mask);
  });
}

// The byte order is the reverse of rowbyte's: 55AAh gives AAh on even rows and 55h on odd ones.
uint8_t rowpattern(int32_t y) {
  uint16_t word = driver::pattern().pattern;
  return static_cast<uint8_t>((y & 1) ? word >> 8 : word);
}

void ditherspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  uint8_t second = driver::pattern().second, first = static_cast<uint8_t>(colour);
  eachspan(left, right, firstrow, rows, [&](int32_t y, uint8_t& d, uint8_t mask, uint16_t offset) {
    // Set pattern bits take the second colour and clear ones the first: with 55h first, AAh second
    // and bits 33h the byte is 66h.
    uint8_t bits = patternmask(rowpattern(y), offset);
    merge(d, static_cast<uint8_t>((second & bits) | (first & ~bits)), mask);
  });
}

void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                  bool byrow) {
  eachspan(left, right, firstrow, rows, [&](int32_t y, uint8_t& d, uint8_t mask, uint16_t offset) {
    uint8_t v = byrow ? rowbyte(colour, y) : static_cast<uint8_t>(colour);
    // Where the pattern is clear the mask is too, so those pixels keep what was on the window.
    merge(d, v, static_cast<uint8_t>(mask & patternmask(rowpattern(y), offset)));
  });
}

void setdither(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
               uint16_t secondcolour, uint16_t pattern) {
  // Both values stay stored, so later calls of ditherspans use them until they are set again.
  driver::pattern() = {pattern, static_cast<uint8_t>(secondcolour)};
  ditherspans(left, right, firstrow, rows, colour);
}

void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern, bool byrow) {
  // The stored second colour is left as it was.
  driver::pattern().pattern = pattern;
  stipplespans(left, right, firstrow, rows, colour, byrow);
}

// The cases of the edge record: each pixel takes the colour byte's bits at
// its own place; the single pixel is a plotted one at the start's whole
// parts, not rounded.
void plotline(const engine::polygon::edgerecord* e) {
  using namespace engine::polygon;
  const format f = currentformat();
  const driver::window& c = now();
  uint8_t colour = static_cast<uint8_t>(e->colour);
  // Coordinates are 16.16 fixed point, and adding half rounds them: AC000h, or 10.75, becomes
  // B4000h, pixel 11 with fraction 4000h.
  uint32_t x = static_cast<uint32_t>(e->x) + 0x8000, y = static_cast<uint32_t>(e->y) + 0x8000;
  auto px = static_cast<int16_t>(x >> 16), py = static_cast<int16_t>(y >> 16);
  // Kinds that go down one row a pixel start from this unrounded row; the horizontal and flat
  // kinds start from the rounded one.
  auto rawy = static_cast<int16_t>(static_cast<uint32_t>(e->y) >> 16);
  auto xf = static_cast<uint16_t>(x), yf = static_cast<uint16_t>(y);
  int16_t n = e->count;
  auto put = [&](int32_t cx, int32_t cy) { putbits(cx, cy, colour); };
  switch (e->kind) {
    case horizontalswapped:
    case horizontal:
      // A count of 0 would put the inclusive end before the start; the loops of the other kinds
      // simply don't run then.
      if (n > 0) spanbytes(f, segmentbytes(c.segment), rowoffset(dataseg(), c, py), px, px + n - 1,
                           [&](uint8_t& d, uint8_t mask, uint16_t) { merge(d, colour, mask); });
      break;
    case vertical:
      for (int16_t i = 0; i < n; ++i) put(px, rawy + i);
      break;
    case diagonalleft:
      for (int16_t i = 0; i < n; ++i) put(px - i, rawy + i);
      break;
    case diagonalright:
      for (int16_t i = 0; i < n; ++i) put(px + i, rawy + i);
      break;
    case steepleft:
    case steepright:
      for (int16_t i = 0; i < n; ++i) {
        put(px, rawy + i);
        if (e->kind == steepleft) {
          // A borrow from the fraction moves one column left: fraction 2000h less step 3000h wraps
          // to F000h. The test must come before the subtraction.
          if (e->step > xf) --px;
          xf = static_cast<uint16_t>(xf - e->step);
        } else {
          // Here a carry moves one column right: F000h plus 3000h leaves 2000h.
          if (static_cast<uint32_t>(xf) + e->step > 0xFFFF) ++px;
          xf = static_cast<uint16_t>(xf + e->step);
        }
      }
      break;
    case flatleft:
    case flatright:
      for (int16_t i = 0; i < n; ++i) {
        put(px, py);
        px = static_cast<int16_t>(px + (e->kind == flatleft ? -1 : 1));
        // The row goes down on a carry for both flat kinds; they differ just in the direction of
        // x.
        if (static_cast<uint32_t>(yf) + e->step > 0xFFFF) ++py;
        yf = static_cast<uint16_t>(yf + e->step);
      }
      break;
    case singlepoint:
      plotpixelnc(static_cast<int16_t>(static_cast<uint32_t>(e->x) >> 16), rawy, e->colour);
      break;
    default:
      break;
  }
}

}  // namespace multipixel
