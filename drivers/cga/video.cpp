// Mode 4 set-up, the screen and windows, the span fillers and the font
// colours of the CGA build; its colour-map tables for 256-colour pictures.
#include "drivers/cga/cga.h"

#include "drivers/cga/multipixel.h"
#include "drivers/mcga/shared.h"
#include "engine/display.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace cga {
namespace {

struct cgastate {
  uint16_t dataseg = 0;
  driver::window current{};
  uint8_t colourmaps[4][256] = {};  // by cell position: each colour over the byte
  uint8_t planar[256] = {};
};
pc::modulestate<cgastate> self;

void bios(uint16_t ax, uint16_t bx) {
  pc::regs r;
  r.ax = ax;
  r.bx = bx;
  pc::intr(0x10, r);
}

uint8_t repeated(uint8_t colour) { return static_cast<uint8_t>((colour & 3) * 0x55); }

}  // namespace

// The equipment word names a 40-column colour display before the mode set;
// the BIOS then picks palette 1 (cyan, magenta, white) on background 0.
void initvideo() {
  clearscreen(0);
  engine::display::savevideomode();
  self = cgastate{};
  self.dataseg = multipixel::reservedata("CGA DATA", 4, banks);
  self.current = multipixel::screenvalue(4);
  driver::shared::reset(screenwindow());
  farptr equipment(pc::biosdata, pc::bda::equipment);
  pc::poke16(equipment, static_cast<uint16_t>((pc::peek16(equipment) & ~0x30) | 0x10));
  bios(0x0004, 0);
  bios(0x0B00, 0x0101);
  bios(0x0B00, 0x0000);
}

void clearscreen(uint16_t colour) { multipixel::clearscreen(banks, colour); }
driver::window& currentwindow() { return self.current; }
farptr rowtablespace() { return farptr(self.dataseg, multipixel::spacemark); }
farptr screenwindow() { return farptr(self.dataseg, multipixel::screendescriptor); }
farptr windowdef(uint16_t width, uint16_t height, uint16_t) {
  return multipixel::windowdef(windowblockname, width, height);
}
void clearwindow(uint16_t colour) { multipixel::clearwindow(colour); }

void solidspans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  multipixel::solidspans(left, right, firstrow, rows, colour, true);
}

void stipplespans(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour) {
  multipixel::stipplespans(left, right, firstrow, rows, colour, true);
}

void setstipple(const int16_t* left, const int16_t* right, int16_t firstrow, int16_t rows, uint16_t colour,
                uint16_t pattern) {
  multipixel::setstipple(left, right, firstrow, rows, colour, pattern, true);
}

void setfontcolours(uint16_t foreground, uint16_t background) {
  driver::shared::setfontcoloursmasked(foreground, background, 0x03);
}

void setcolourmap(farptr map) {
  for (int v = 0; v < 256; ++v) {
    uint8_t cell = pc::peek8(map + v);
    for (int k = 0; k < 4; ++k) self.colourmaps[k][v] = repeated(static_cast<uint8_t>(cell >> (6 - 2 * k)));
  }
}

// The first 16 map bytes serve the EGA colours: the left pixel of a pair
// keeps its even-column colours, the right one its odd-column colours.
void setcgamap(farptr map) {
  for (int i = 0; i < 256; ++i)
    self.planar[i] = static_cast<uint8_t>((pc::peek8(map + (i >> 4)) & 0xCC) | (pc::peek8(map + (i & 15)) & 0x33));
}

uint8_t colourmaptable(int position, uint8_t value) { return self.colourmaps[position & 3][value]; }
uint8_t planartable(uint8_t pair) { return self.planar[pair]; }

}  // namespace cga
