// Mode, screen, windows, pixels, rectangles, spans and lines of the MCGA build.
#include "drivers/mcga/mcga.h"

#include <algorithm>
#include <cstring>

#include "drivers/mcga/raster.h"
#include "drivers/mcga/shared.h"
#include "engine/display.h"
#include "engine/divide.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace mcga {
namespace {

// The driver's data block: the screen descriptor and its row table, the
// row-table space with its mark word, and a buffer for DAC loads.
constexpr uint16_t screendescriptor = 0;
// The descriptor takes the first 30 bytes, so its row table follows at once. The mark word lands
// at 430, the space runs from 432 to 4032, and the DAC buffer ends the block at 4800 bytes.
constexpr uint16_t screenrows = 30;
constexpr uint16_t spacemark = screenrows + 2 * 200;
constexpr uint16_t spacestart = spacemark + 2;
constexpr uint16_t spaceend = spacestart + driver::rowtablespacesize;
constexpr uint16_t dacbuffer = spaceend;
constexpr uint16_t databytes = dacbuffer + 768;

// The data segment is 0 until initvideo reserves it. The current window is a host-side copy of a
// descriptor, so the drawing code reads its clip and segment here but its row table in emulated
// memory.
struct driverstate {
  uint16_t dataseg = 0;
  driver::window current{};
};
pc::modulestate<driverstate> self;

// One byte is one pixel on this adapter, so byte clips and pixel clips get the same values; the
// fields left alone stay zero.
driver::window screendescriptorvalue() {
  driver::window w{};
  w.segment = screensegment;
  w.rowtable = screenrows;
  w.cliprightbyte = 320;
  w.clipbottom = 200;
  w.bytesperrow = 320;
  w.width = 320;
  w.clipright = 320;
  return w;
}

// Needs the data segment already set. The last row offset, 320 * 199 = 63680, still fits a word.
// The mark holds the offset of the first free byte, not a count, so it starts at 432.
void writedatablock() {
  driver::window w = screendescriptorvalue();
  pc::write(farptr(self.dataseg, screendescriptor), &w, sizeof w);
  for (uint16_t y = 0; y < 200; ++y) pc::poke16(farptr(self.dataseg, screenrows + 2 * y), 320 * y);
  pc::poke16(farptr(self.dataseg, spacemark), spacestart);
}

// Clips x, y, width, height to the current window's byte clip words; false
// when nothing is left.
bool cliprect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
  const driver::window& c = self.current;
  if (w <= 0 || h <= 0) return false;
  // The left and top cuts come first because the right and bottom tests use the moved corner. With
  // a clip of 0 to 320, x = -10 and w = 30 become 0 and 20; x = -50 leaves w = -20, which the
  // final test rejects.
  if (x < c.clipleftbyte) { w -= c.clipleftbyte - x; x = c.clipleftbyte; }
  if (y < c.cliptop) { h -= c.cliptop - y; y = c.cliptop; }
  if (x + w > c.cliprightbyte) w = c.cliprightbyte - x;
  if (y + h > c.clipbottom) h = c.clipbottom - y;
  return w > 0 && h > 0;
}

// Calls f with each byte and its index in the row. The row table is read for the top row only and
// lower rows follow at bytesperrow, so rows must lie evenly spaced. The width must be positive, as
// it is cast to unsigned.
template <class F>
void eachrectbyte(int32_t x, int32_t y, int32_t w, int32_t h, F f) {
  const driver::window& c = self.current;
  for (int32_t r = 0; r < h; ++r) {
    uint16_t off = static_cast<uint16_t>(raster::rowoffset(self.dataseg, c, y) + r * c.bytesperrow + x);
    raster::eachbyte(c.segment, off, static_cast<uint32_t>(w), f);
  }
}

// Addresses rows as eachrectbyte does, but stores each row as one run. Only the low byte of the
// colour counts.
void fillbytes(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  const driver::window& c = self.current;
  for (int32_t r = 0; r < h; ++r) {
    uint16_t off = static_cast<uint16_t>(raster::rowoffset(self.dataseg, c, y) + r * c.bytesperrow + x);
    raster::fill(c.segment, off, static_cast<uint32_t>(w), static_cast<uint8_t>(colour));
  }
}

// Drawing the same rectangle twice with the same colour brings the old pixels back.
void xorbytes(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  uint8_t v = static_cast<uint8_t>(colour);
  eachrectbyte(x, y, w, h, [v](uint8_t& b, uint32_t) { b ^= v; });
}

// The two bytes of a word in turn over n bytes: the first pair stored, then
// copied onto what follows in doubling steps, each one memcpy.
void fillwords(uint8_t* p, uint32_t n, uint16_t word) {
  if (n > 0) p[0] = static_cast<uint8_t>(word);
  if (n > 1) p[1] = static_cast<uint8_t>(word >> 8);
  // The source always lies wholly before the target, so no memcpy overlaps. For n = 7 the steps
  // copy 2 bytes, then min(4, 3) = 3.
  for (uint32_t done = 2; done < n; done *= 2) std::memcpy(p + done, p, std::min(done, n - done));
}

// The patterned fillers: each row uses the low byte of the pattern word, which
// is exchanged after every row (and once first when the first row is even,
// so that even rows take the high byte).
template <class F>
void patternspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, F pixel) {
  if (rows <= 0) return;
  // This is a reference to the shared word, so the exchanges outlast the call: the bytes end up
  // swapped when firstrow + rows is even. Setting the pattern anew before each fill, as setdither
  // and setstipple do, makes the result independent of earlier calls.
  uint16_t& word = driver::pattern().pattern;
  auto exchange = [&word] { word = static_cast<uint16_t>((word >> 8) | (word << 8)); };
  if ((firstrow & 1) == 0) exchange();
  const driver::window& c = self.current;
  for (int16_t r = 0; r < rows; ++r) {
    uint8_t bits = static_cast<uint8_t>(word);
    // Both ends are drawn, so left = right is one pixel and right < left is an empty row.
    if (right[r] >= left[r]) {
      uint16_t off = static_cast<uint16_t>(raster::rowoffset(self.dataseg, c, firstrow + r) + left[r]);
      int16_t x0 = left[r];
      raster::eachbyte(c.segment, off, static_cast<uint32_t>(right[r] - left[r] + 1),
                       [&](uint8_t& b, uint32_t i) {
                         // The bit is chosen by the window column, not the position in the span,
                         // so neighbouring spans join without a seam. Column 10 tests bit 7 - 2 =
                         // 5, which is set in a pattern byte of AAh.
                         int16_t x = static_cast<int16_t>(x0 + i);
                         pixel(b, (bits >> (7 - (x & 7))) & 1);
                       });
    }
    // Empty rows exchange too, or the rows below would take the wrong byte.
    exchange();
  }
}

}  // namespace

uint16_t raster::dataseg() { return self.dataseg; }

void initvideo() {
  // Must come before the mode switch below, which replaces the mode to be saved.
  engine::display::savevideomode();
  self.dataseg = engine::memory::reservebytes("MCGA DATA", databytes).seg;
  // Everything from here to resettranslation builds on the data segment: the block is written into
  // it, and screenwindow returns an address inside it.
  writedatablock();
  self.current = screendescriptorvalue();
  driver::shared::reset(screenwindow());
  resettranslation();
  farptr equipment(pc::biosdata, pc::bda::equipment);
  // Bits 4 and 5 of the BIOS equipment word give the initial display type; 01 means a colour
  // adapter, and it is set before the BIOS is asked for a colour mode.
  pc::poke16(equipment, static_cast<uint16_t>((pc::peek16(equipment) & ~0x30) | 0x10));
  pc::regs r;
  r.ah = 0x0B;
  r.bx = 0;
  pc::intr(0x10, r);
  // Fresh registers, so nothing from the previous call reaches the mode set. Mode 13h is 320 by
  // 200 with one byte per pixel.
  r = pc::regs{};
  r.ax = 0x0013;
  pc::intr(0x10, r);
  clearscreen(0);
}

void clearscreen(uint16_t colour) {
  // Two equal bytes, as every clear of the game has, are one plain fill.
  if ((colour >> 8) == (colour & 0xFF)) return pc::fill(farptr(screensegment, 0), static_cast<uint8_t>(colour), screenbytes);
  // The low byte goes to even columns and the high byte to odd ones.
  fillwords(pc::at(farptr(screensegment, 0), screenbytes), screenbytes, colour);
}

// Hands out the live copy, so a change through the reference affects the next drawing call at
// once.
driver::window& currentwindow() { return self.current; }
farptr rowtablespace() { return farptr(self.dataseg, spacemark); }
farptr screenwindow() { return farptr(self.dataseg, screendescriptor); }

// Reserves a raster behind a 16-byte shape header, then takes a descriptor and row table from the
// row-table space. The new window is returned but not made current. The plane mask has no use
// here.
farptr windowdef(uint16_t width, uint16_t height, uint16_t) {
  // The raster and its header must lie within one segment for the row
  // offsets to reach them: larger windows are refused, not wrapped.
  uint32_t bytes = static_cast<uint32_t>(width) * height;
  if (bytes + driver::shapeheader > 0xFFFF)
    engine::exitlist::fatalerror("windowdef - WINDOW TOO LARGE\r");
  // The size is in paragraphs, and the added one covers a partly filled last paragraph: 100 bytes
  // of raster give 116 / 16 + 1 = 8.
  farptr block = engine::memory::reservememory(windowblockname, static_cast<uint16_t>((bytes + 16) / 16 + 1));
  driver::shape header{width, height, 0, 0, 0, 0, {}};
  // Only the first 12 bytes are written; the four plane bytes keep what the memory held.
  pc::write(block, &header, 12);
  farptr markword = rowtablespace();
  uint16_t mark = pc::peek16(markword);
  uint32_t need = 30 + 2 * static_cast<uint32_t>(height);
  // The mark must stay below the end, because the DAC buffer starts there. A window of 200 rows
  // needs 430 bytes, so eight fit in an empty space and a ninth is refused.
  if (mark + need >= spaceend) engine::exitlist::fatalerror("windowdef - OUT OF ROW TABLE SPACE\r");
  pc::poke16(markword, static_cast<uint16_t>(mark + need));
  driver::window w{};
  w.segment = block.seg;
  w.rowtable = static_cast<uint16_t>(mark + 30);
  w.cliprightbyte = static_cast<int16_t>(width);
  w.clipbottom = static_cast<int16_t>(height);
  w.bytesperrow = width;
  w.width = width;
  w.clipright = static_cast<int16_t>(width);
  farptr descriptor(self.dataseg, mark);
  pc::write(descriptor, &w, 4);  // plane segments and filler stay unwritten
  pc::write(descriptor + 10, &w.rowtable, 12);
  pc::write(descriptor + 24, &w.width, 6);
  // Row offsets start at 16 to skip the shape header: row 2 of a window 100 wide lies at 216.
  for (uint32_t y = 0; y < height; ++y)
    pc::poke16(farptr(self.dataseg, static_cast<uint16_t>(w.rowtable + 2 * y)),
               static_cast<uint16_t>(16 + y * width));
  return descriptor;
}

// Clears the clip area, not the whole raster; an empty clip leaves the window untouched.
void clearwindow(uint16_t colour) {
  const driver::window& c = self.current;
  int32_t w = c.cliprightbyte - c.clipleftbyte, h = c.clipbottom - c.cliptop;
  if (w <= 0 || h <= 0) return;
  fillbytes(c.clipleftbyte, c.cliptop, w, h, colour);
}

// Copies from the screen, whose rows are 320 bytes apart, into the current window without
// clipping.
void copyrect(int16_t x, int16_t y, int16_t width, int16_t height, int16_t dx) {
  const driver::window& c = self.current;
  // A shift past the window's width carries into further rows: x = 10 and dx = 650 in a window 320
  // wide give quotient 2 and remainder 20, so the target starts two rows down at column 20.
  auto place = engine::divide::idiv32(static_cast<int32_t>(x) + dx, static_cast<int16_t>(c.width));
  for (int32_t i = 0; i < height; ++i) {
    uint16_t from = static_cast<uint16_t>(320 * (y + i) + x);
    uint16_t to = static_cast<uint16_t>(raster::rowoffset(c, y + place.quot + i) + place.rem);
    for (int32_t k = 0; k < width; ++k)
      raster::byteat(c.segment, static_cast<uint16_t>(to + k)) =
          raster::byteat(screensegment, static_cast<uint16_t>(from + k));
  }
}

// Tests the pixel clip words, while the rectangles use the byte clip words, so both pairs must be
// kept in step.
void plotpixel(int16_t x, int16_t y, uint16_t colour) {
  const driver::window& c = self.current;
  if (x < c.clipleft || x >= c.clipright || y < c.cliptop || y >= c.clipbottom) return;
  plotpixelnc(x, y, colour);
}

// Makes no bounds check: a column outside the row lands in a neighbouring row, and the offset
// wraps at 64 KiB.
void plotpixelnc(int16_t x, int16_t y, uint16_t colour) {
  const driver::window& c = self.current;
  raster::byteat(c.segment, static_cast<uint16_t>(raster::rowoffset(self.dataseg, c, y) + x)) = static_cast<uint8_t>(colour);
}

// The arguments are widened to 32 bits so that cliprect can add position and size without overflow
// and change them in place.
void fillrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  int32_t X = x, Y = y, W = width, H = height;
  if (cliprect(X, Y, W, H)) fillbytes(X, Y, W, H, colour);
}

void fillrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  // The fill takes an unsigned length, so a negative width would turn into a huge run.
  if (width > 0 && height > 0) fillbytes(x, y, width, height, colour);
}

void xorrect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  int32_t X = x, Y = y, W = width, H = height;
  if (cliprect(X, Y, W, H)) xorbytes(X, Y, W, H, colour);
}

void xorrectnc(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t colour) {
  if (width > 0 && height > 0) xorbytes(x, y, width, height, colour);
}

// Fills each row from left to right inclusive, without clipping, so the caller's spans must
// already lie inside the window.
MCGA_WIDESTORES void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows,
                                uint16_t colour) {
  if (rows <= 0) return;
  const driver::window& c = self.current;
  const uint16_t segment = c.segment;
  const uint8_t b = static_cast<uint8_t>(colour);
  // The rows' words of the row table and the window's whole segment, each
  // one run of host memory when it lies below the 1 MiB: then a row is
  // checked only for running past its segment's end.
  const uint8_t* table =
      raster::run(self.dataseg, static_cast<uint16_t>(c.rowtable + 2 * firstrow), 2 * static_cast<uint32_t>(rows));
  uint8_t* const raster = raster::run(segment, 0, 0x10000);
  // Without direct host memory for both, each row goes through the row lookup and the
  // segment-aware fill instead.
  if (!table || !raster) {
    for (int16_t r = 0; r < rows; ++r)
      if (right[r] >= left[r])
        raster::fill(segment, static_cast<uint16_t>(raster::rowoffset(self.dataseg, c, firstrow + r) + left[r]),
                     static_cast<uint32_t>(right[r] - left[r] + 1), b);
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t l = left[r], n = right[r] - l + 1;
    if (n <= 0) continue;
    const uint16_t off = static_cast<uint16_t>(raster::loadword<uint16_t>(table + 2 * r) + l);
    // A span may end exactly at the segment's end: offset FFF0h with 16 bytes passes, with 17 it
    // takes the other path.
    if (off + n <= 0x10000) raster::storefill(raster + off, b, static_cast<uint32_t>(n));
    else raster::fill(segment, off, static_cast<uint32_t>(n), b);
  }
}

// A set pattern bit takes the shared second colour, a clear bit the colour passed in.
void ditherspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  uint8_t first = static_cast<uint8_t>(colour), second = driver::pattern().second;
  patternspans(left, right, firstrow, rows, [=](uint8_t& b, int bit) { b = bit ? second : first; });
}

// Pixels under clear pattern bits keep what was there.
void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  uint8_t v = static_cast<uint8_t>(colour);
  patternspans(left, right, firstrow, rows, [=](uint8_t& b, int bit) {
    if (bit) b = v;
  });
}

void setdither(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
               uint16_t secondcolour, uint16_t pattern) {
  // Pattern and second colour stay set after the call, so a later ditherspans can go on using
  // them.
  driver::pattern() = {pattern, static_cast<uint8_t>(secondcolour)};
  ditherspans(left, right, firstrow, rows, colour);
}

void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern) {
  // The second colour is left as the last setdither stored it.
  driver::pattern().pattern = pattern;
  stipplespans(left, right, firstrow, rows, colour);
}

void plotline(const engine::polygon::edgerecord* e) {
  using namespace engine::polygon;
  // The coordinates are 16.16 fixed point, and adding 8000h rounds to the nearest pixel. An x of
  // 5.75 becomes 00064000h: column 6, with 4000h left as the running fraction.
  uint32_t x = static_cast<uint32_t>(e->x) + 0x8000, y = static_cast<uint32_t>(e->y) + 0x8000;
  int16_t px = static_cast<int16_t>(x >> 16);
  int16_t py = static_cast<int16_t>(y >> 16);
  // The kinds that go down one row per pixel start from the unrounded row: a y of 3.75 gives rawy
  // 3 but py 4.
  int16_t rawy = static_cast<int16_t>(static_cast<uint32_t>(e->y) >> 16);
  uint16_t xf = static_cast<uint16_t>(x), yf = static_cast<uint16_t>(y);
  uint8_t colour = static_cast<uint8_t>(e->colour);
  int16_t n = e->count;
  // Nothing is clipped here, so the edge record must already lie within the window.
  auto put = [&](int16_t cx, int16_t cy) { plotpixelnc(cx, cy, colour); };
  switch (e->kind) {
    case horizontalswapped:
    case horizontal:
      for (int16_t i = 0; i < n; ++i) put(static_cast<int16_t>(px + i), py);
      break;
    case vertical:
      for (int16_t i = 0; i < n; ++i) put(px, static_cast<int16_t>(rawy + i));
      break;
    case diagonalleft:
      for (int16_t i = 0; i < n; ++i) put(static_cast<int16_t>(px - i), static_cast<int16_t>(rawy + i));
      break;
    case diagonalright:
      for (int16_t i = 0; i < n; ++i) put(static_cast<int16_t>(px + i), static_cast<int16_t>(rawy + i));
      break;
    case steepleft:
    case steepright:
      for (int16_t i = 0; i < n; ++i) {
        put(px, static_cast<int16_t>(rawy + i));
        if (e->kind == steepleft) {
          // A borrow from the fraction moves one column left. With a fraction of 4000h and a step
          // of 8000h, the first row borrows and leaves C000h, the second does not.
          if (e->step > xf) --px;
          xf = static_cast<uint16_t>(xf - e->step);
        } else {
          // A carry out of 16 bits moves one column right; the test comes before the sum is cut
          // back to a word.
          if (static_cast<uint32_t>(xf) + e->step > 0xFFFF) ++px;
          xf = static_cast<uint16_t>(xf + e->step);
        }
      }
      break;
    case flatleft:
    case flatright:
      // One column per pixel, with the row moving on a carry. Rows only ever go down, so the two
      // kinds differ in horizontal direction alone.
      for (int16_t i = 0; i < n; ++i) {
        put(px, py);
        px = static_cast<int16_t>(px + (e->kind == flatleft ? -1 : 1));
        if (static_cast<uint32_t>(yf) + e->step > 0xFFFF) ++py;
        yf = static_cast<uint16_t>(yf + e->step);
      }
      break;
    case singlepoint:
      put(px, py);
      break;
    default:
      break;
  }
}

void setdacblock(uint16_t first, uint16_t count, const uint8_t* rgb) {
  // The cap of 256 colours keeps the copy inside the 768-byte buffer: a count of 300 would need
  // 900 bytes and is cut to 768. The copy is needed because the BIOS reads the colours through an
  // emulated far pointer.
  uint16_t bytes = static_cast<uint16_t>(std::min<uint32_t>(3u * count, 768));
  pc::write(farptr(self.dataseg, dacbuffer), rgb, bytes);
  setdacblockfar(first, static_cast<uint16_t>(bytes / 3), farptr(self.dataseg, dacbuffer));
}

// Passes the count on uncapped; the table must hold three bytes per colour.
void setdacblockfar(uint16_t first, uint16_t count, farptr rgb) {
  pc::regs r;
  r.ax = 0x1012;
  r.bx = first;
  r.cx = count;
  r.es = rgb.seg;
  r.dx = rgb.off;
  pc::intr(0x10, r);
}

void setfontcolours(uint16_t foreground, uint16_t background) {
  // The mask FFh matches pixels of one byte.
  driver::shared::setfontcoloursmasked(foreground, background, 0xFF);
}

// Does nothing on this build, so a call leaves the colours as they are.
void loadcolourmap(farptr, char) {}

}  // namespace mcga
