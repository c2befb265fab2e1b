// Mode set-up, windows, the two video pages with their flipping, and
// clearing, in the EGA build.
#include <algorithm>
#include <cstdio>

#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"
#include "drivers/mcga/shared.h"
#include "engine/display.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "platform/machine.h"
#include "platform/modulestate.h"
#include "platform/video.h"

namespace ega {
namespace {

using namespace planar;

// The driver's data block: the row-table space with its mark word (the page
// descriptors at its bottom), then the palette handed to the BIOS.
constexpr uint16_t spacemark = 0;
// The first two bytes hold the mark itself, so free space begins at offset 2.
constexpr uint16_t spacestart = spacemark + 2;
// The space ends where the palette begins. Both takespace and setvideopages refuse a block that
// would exactly reach this offset, so the last byte before the palette stays unused.
constexpr uint16_t spaceend = spacestart + driver::rowtablespacesize;
constexpr uint16_t palettebuffer = spaceend;
constexpr uint16_t palettebytes = 17;
constexpr uint16_t databytes = palettebuffer + palettebytes;

// Colours 8 to 15 are the bright ones; the overscan stays black.
constexpr uint8_t palette[palettebytes] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10,
                                           0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x00};

// The page entries are far pointers to window descriptors in the data block, null until
// setvideopages fills them. displayed and drawpage are indexes into them and move independently: a
// flip changes the first, drawhidden and drawvisible the second.
struct driverstate {
  uint16_t dataseg = 0;
  driver::window current{};
  farptr pages[maxpages]{};
  uint16_t displayed = 0;  // the page on view
  uint16_t drawpage = 0;   // the page drawhidden or drawvisible made current
};
pc::modulestate<driverstate> self;

// The mark lives in the data block, not in self, so dataseg must be reserved before anything asks
// for it.
farptr markword() { return farptr(self.dataseg, spacemark); }

// Takes n bytes of the row-table space at its mark; false when they would
// reach its end.
bool takespace(uint32_t n, uint16_t& at) {
  // The sum is formed in 32 bits, so a large request cannot wrap past 0xFFFF and seem to fit.
  uint32_t mark = pc::peek16(markword());
  if (mark + n >= spaceend) return false;
  at = static_cast<uint16_t>(mark);
  pc::poke16(markword(), static_cast<uint16_t>(mark + n));
  return true;
}

// Stores one word per row, the offset of its first byte. With first 16 and 20 bytes per row, row 3
// gets 16 + 60 = 76.
void writerowtable(uint16_t rowtable, uint16_t first, uint16_t height, uint16_t bytesperrow) {
  for (uint32_t y = 0; y < height; ++y)
    pc::poke16(farptr(self.dataseg, static_cast<uint16_t>(rowtable + 2 * y)),
               static_cast<uint16_t>(first + y * bytesperrow));
}

// BIOS function 1002h reads sixteen palette registers and the overscan colour from ES:DX, so the
// table is first copied into the data block, where a real-mode address can reach it.
void biospalette() {
  pc::write(farptr(self.dataseg, palettebuffer), palette, palettebytes);
  pc::regs r;
  r.ax = 0x1002;
  r.es = self.dataseg;
  r.dx = palettebuffer;
  pc::intr(0x10, r);
}

// Bits 4 and 5 of the equipment word tell the BIOS which display to assume. They are set to 01,
// colour with 40 columns, before mode 0Dh (320x200, sixteen colours) is asked for.
void setmode0d() {
  farptr equipment(pc::biosdata, pc::bda::equipment);
  pc::poke16(equipment, static_cast<uint16_t>((pc::peek16(equipment) & ~0x30) | 0x10));
  pc::regs r;
  r.ax = 0x000D;
  pc::intr(0x10, r);
}

// The start address of the displayed page; the low register stays 0, since
// every page begins on a 256-byte boundary. The BIOS data word keeps the
// page's start as the BIOS itself would, so its teletype writes on the page
// on view.
void show() {
  // The descriptor's first word is the page's start in video memory. Before the pages are set up
  // the pointer is null and nothing is sent.
  farptr page = self.pages[self.displayed];
  if (page.isnull()) return;
  uint16_t start = pc::peek16(page);
  crtc(starthigh, static_cast<uint8_t>(start >> 8));
  pc::poke16(farptr(pc::biosdata, pc::bda::pagestart), static_cast<uint16_t>(start & 0xFF00));
  pc::present();
}

// The index is recorded even when the page has no descriptor yet; the current window then stays as
// it was.
void makecurrent(uint16_t page) {
  self.drawpage = page;
  if (!self.pages[page].isnull()) driver::shared::setwindow(self.pages[page]);
}

}  // namespace

uint16_t planar::dataseg() { return self.dataseg; }

// The BIOS data area supplies the port, which differs between colour and monochrome set-ups. One
// word write sends the index in the low byte and the value in the high byte: index 0x0C with value
// 0x20 goes out as 0x200C.
void planar::crtc(uint8_t index, uint8_t value) {
  pc::outw(pc::peek16(farptr(pc::biosdata, pc::bda::crtport)), static_cast<uint16_t>(index | value << 8));
}

// The order matters: the old video mode is saved before the new one is set, and the data block and
// its mark must exist before biospalette and setvideopages use them.
void initvideo() {
  engine::display::savevideomode();
  // Starting from a fresh state drops page pointers into an earlier data block and puts page 0 on
  // view.
  self = driverstate{};
  self.dataseg = engine::memory::reservebytes("EGA DATA", databytes).seg;
  pc::poke16(markword(), spacestart);
  resetdithertables();
  // With set/reset and rotation off and the bit mask full, the bytes written by clearscreen reach
  // the planes unaltered.
  for (auto [index, value] : {std::pair<uint8_t, uint8_t>{mode, 0x00}, {enablesetreset, 0x00}, {bitmask, 0xFF},
                              {datarotate, 0x00}}) {
    pc::outb(graphicsport, index);
    pc::outb(graphicsport + 1, value);
  }
  clearscreen(0);
  setmode0d();
  biospalette();
  setvideopages(320, 200, 2);
  driver::shared::reset(self.pages[0]);
  driver::shared::setwindow(self.pages[0]);
}

// Page descriptors with their row tables are laid from the bottom of the row-table space, whatever
// the mark says, so a second call rewrites the same places.
void setvideopages(uint16_t width, uint16_t height, uint16_t count) {
  if (count > maxpages) engine::exitlist::fatalerror("TOO MANY VIDEO PAGES");
  // Rounds up to whole bytes: 320 pixels take 40 bytes, 321 take 41.
  uint16_t bytesperrow = static_cast<uint16_t>((width + 7u) / 8);
  uint32_t need = driver::windowrowbytes(0) + 2u * height;
  uint32_t at = spacestart;
  uint16_t video = 0;
  for (uint16_t i = 0; i < count; ++i, at += need) {
    if (at + need >= spaceend) engine::exitlist::fatalerror("VIDEO PAGE %c OUT OF ROW TABLE SPACE", '0' + i);
    self.pages[i] = farptr(self.dataseg, static_cast<uint16_t>(at));
    // The mark is only ever raised here, so later windows are placed above the page descriptors
    // and a repeated call does not give back space already taken.
    pc::poke16(markword(), static_cast<uint16_t>(std::max<uint32_t>(pc::peek16(markword()), at + need)));
    driver::window w{};
    w.displaystart = video;
    // The four planes of a video page share one segment; the map mask, not the address, selects
    // among them.
    w.segment = w.plane1 = w.plane2 = w.plane3 = screensegment;
    w.rowtable = static_cast<uint16_t>(at + sizeof(driver::window));
    w.width = static_cast<uint16_t>(bytesperrow * 8);
    w.clipright = static_cast<int16_t>(w.width);
    w.bytesperrow = bytesperrow;
    w.cliprightbyte = static_cast<int16_t>(bytesperrow);
    w.clipbottom = static_cast<int16_t>(height);
    pc::write(self.pages[i], &w, sizeof w);
    writerowtable(w.rowtable, video, height, bytesperrow);
    // The next page starts at the next multiple of 256, because show sends only the high byte of
    // the start. A 320x200 page takes 8000 bytes, so the second one begins at 8192 (0x2000).
    video = static_cast<uint16_t>((video + static_cast<uint32_t>(height) * bytesperrow + 255) & ~0xFFu);
  }
  // The CRTC counts the row pitch in units of two bytes: 320 pixels give 20, which is 40 bytes.
  crtc(offset, static_cast<uint8_t>(width / 16));
  drawvisible();
}

// Clears the whole of each plane and so all video pages at once. The colour's low byte goes to
// even addresses and its high byte to odd ones, so a plain colour 5 must come as 0x0505, while
// 0x0102 gives stripes eight pixels wide in colours 2 and 1. The bit mask must already be 0xFF.
void clearscreen(uint16_t colour) {
  pc::egaadapter& vga = pc::ega();
  graphics(mode, 2);
  setmapmask(0x0F);
  auto low = static_cast<uint8_t>(colour), high = static_cast<uint8_t>(colour >> 8);
  if (low == high) {
    vga.store(0, pc::egaadapter::planebytes, low);
  } else {
    for (uint32_t i = 0; i < pc::egaadapter::planebytes; i += 2) {
      vga.write(static_cast<uint16_t>(i), low);
      vga.write(static_cast<uint16_t>(i + 1), high);
    }
  }
  graphics(mode, 0);
}

driver::window& currentwindow() { return self.current; }
// This points at the mark word itself, not at the first free byte.
farptr rowtablespace() { return markword(); }

// Builds a window in memory: one block holding a shape header and the rasters of the chosen
// planes, plus a descriptor and row table in the data block. The result is the descriptor's
// address; the window is not made current.
farptr windowdef(uint16_t width, uint16_t height, uint16_t planemask) {
  uint16_t bytesperrow = width / 8;
  uint32_t block = static_cast<uint32_t>(bytesperrow) * height;
  // Each plane's raster follows the 16-byte header in a segment of its own:
  // larger windows are refused, not wrapped. Without plane 0 the descriptor
  // would not name its block, so it could be neither clipped nor released.
  if (block + driver::shapeheader > 0x10000) engine::exitlist::fatalerror("windowdef - WINDOW TOO LARGE\r");
  uint8_t planes = planemask & 0x0F;
  if (!(planes & 1)) engine::exitlist::fatalerror("windowdef - NO PLANE 0 IN THE PLANE MASK\r");
  // Each raster is padded to a multiple of 16 so that the next plane can start on a segment
  // boundary. A block of 100 bytes gets 12 of filler, one of 96 gets none.
  uint32_t filler = (16 - block % 16) % 16, padded = block + filler;
  uint32_t count = static_cast<uint32_t>(__builtin_popcount(planes));
  // The header's 16 bytes are added to the padded planes, and one paragraph is spare. Four planes
  // of 2000 bytes give 8016 / 16 + 1 = 502.
  auto paragraphs = static_cast<uint16_t>((padded * count + 16) / 16 + 1);
  uint16_t segment = engine::memory::reservememory(windowblockname, paragraphs).seg;
  driver::shape header{bytesperrow, height, 0, 0, 0, 0, {}};
  driver::window w{};
  uint16_t below = 0;
  // Chosen planes are packed without gaps: mask 0x05 puts plane 2 directly after plane 0. A plane
  // left out keeps segment 0, the value by which clearwindow skips it.
  for (int p = 0; p < 4; ++p) {
    if (!(planes >> p & 1)) continue;
    header.planes[below] = static_cast<uint8_t>(1 << p);
    // Each segment starts 16 bytes before its plane's raster, so offset 16 is the first raster
    // byte in every plane and one row table serves them all.
    uint16_t planeseg = static_cast<uint16_t>(segment + padded / 16 * below++);
    if (p == 0) w.segment = planeseg;
    if (p == 1) w.plane1 = planeseg;
    if (p == 2) w.plane2 = planeseg;
    if (p == 3) w.plane3 = planeseg;
  }
  // The filler is at most 15 and fits the high nibble, beside the plane bit in the low one. Four
  // planes with 12 bytes of filler give 0xC8.
  header.planes[3] = static_cast<uint8_t>(header.planes[3] | filler << 4);
  pc::write(farptr(segment, 0), &header, sizeof header);
  uint16_t at = 0;
  if (!takespace(driver::windowrowbytes(0) + 2u * height, at)) engine::exitlist::fatalerror("OUT OF ROW TABLE SPACE");
  w.rowtable = static_cast<uint16_t>(at + sizeof(driver::window));
  w.width = width;
  w.clipright = static_cast<int16_t>(width);
  w.cliprightbyte = static_cast<int16_t>(bytesperrow);
  w.bytesperrow = bytesperrow;
  w.clipbottom = static_cast<int16_t>(height);
  w.filler = static_cast<uint16_t>(filler);
  pc::write(farptr(self.dataseg, at), &w, sizeof w);
  writerowtable(w.rowtable, driver::shapeheader, height, bytesperrow);
  return farptr(self.dataseg, at);
}

// Clears the clip rectangle in whole bytes, with the right byte column and the bottom row
// excluded. An empty rectangle leaves everything untouched.
void clearwindow(uint16_t colour) {
  const driver::window& c = self.current;
  int32_t columns = c.cliprightbyte - c.clipleftbyte, rows = c.clipbottom - c.cliptop;
  if (columns <= 0 || rows <= 0) return;
  // The row table is consulted for the top row only; the rows below are reached by adding the
  // bytes per row.
  uint16_t first = static_cast<uint16_t>(rowoffset(c, c.cliptop) + c.clipleftbyte);
  if (onscreen(c)) {
    pc::egaadapter& vga = pc::ega();
    graphics(mode, 2);
    setmapmask(0x0F);
    for (int32_t r = 0; r < rows; ++r)
      vga.store(static_cast<uint16_t>(first + r * c.bytesperrow), static_cast<uint32_t>(columns),
                static_cast<uint8_t>(colour));
    graphics(mode, 0);
    return;
  }
  // Memory has no map mask or write modes, so each plane present is filled separately with its own
  // byte for the colour.
  for (int p = 0; p < 4; ++p) {
    uint16_t segment = planesegment(c, p);
    if (segment == 0) continue;
    uint8_t fill = planefill(colournibble(colour), p);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t i = 0; i < columns; ++i)
        planebyte(segment, static_cast<uint16_t>(first + r * c.bytesperrow + i)) = fill;
  }
}

// Pages 0 and 1 alternate: with 0 on view, drawing goes to 1, and the other way round.
void drawhidden() { makecurrent(static_cast<uint16_t>(1 - (self.displayed & 1))); }
void drawvisible() { makecurrent(self.displayed); }

// Only the view changes. Drawing stays on the same page, which is now visible, until drawhidden is
// called again.
void flippage() {
  self.displayed = static_cast<uint16_t>((self.displayed & 1) ^ 1);
  show();
}

void showpage() { show(); }
uint16_t displayedpage() { return self.displayed; }
uint16_t drawpageindex() { return self.drawpage; }
// An index out of range gives a null pointer, as does a page not yet set up.
farptr videopage(uint16_t index) { return index < maxpages ? self.pages[index] : farptr{}; }

}  // namespace ega
