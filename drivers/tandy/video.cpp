// Mode 9 set-up, the screen and windows, and the dither tables of
// 256-colour pictures in the Tandy build.
#include "drivers/tandy/tandy.h"

#include "drivers/cga/multipixel.h"
#include "drivers/mcga/shared.h"
#include "engine/display.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace tandy {
namespace {

struct tandystate {
  uint16_t dataseg = 0;
  driver::window current{};
  uint8_t dither[4][256] = {};
};
pc::modulestate<tandystate> self;

}  // namespace

// The equipment word names a 40-column colour display before the mode set;
// the border stays black. The material colours become colour words here,
// the build's own start-up step before any 3D drawing.
void initvideo() {
  clearscreen(0);
  engine::display::savevideomode();
  self = tandystate{};
  self.dataseg = multipixel::reservedata("TDY DATA", 2, banks);
  self.current = multipixel::screenvalue(2);
  driver::shared::reset(screenwindow());
  materialwords();
  farptr equipment(pc::biosdata, pc::bda::equipment);
  pc::poke16(equipment, static_cast<uint16_t>((pc::peek16(equipment) & ~0x30) | 0x10));
  pc::regs r;
  r.ax = 0x0009;
  pc::intr(0x10, r);
  r = pc::regs{};
  r.ah = 0x0B;
  r.bx = 0;
  pc::intr(0x10, r);
}

void clearscreen(uint16_t colour) { multipixel::clearscreen(banks, colour); }
driver::window& currentwindow() { return self.current; }
farptr rowtablespace() { return farptr(self.dataseg, multipixel::spacemark); }
farptr screenwindow() { return farptr(self.dataseg, multipixel::screendescriptor); }
farptr windowdef(uint16_t width, uint16_t height, uint16_t) {
  return multipixel::windowdef(windowblockname, width, height);
}

void setcolourmap(farptr map) {
  for (int v = 0; v < 256; ++v) {
    uint8_t m = pc::peek8(map + v);
    self.dither[0][v] = m & 0xF0;
    self.dither[1][v] = m & 0x0F;
    self.dither[2][v] = static_cast<uint8_t>((m & 0x0F) << 4);
    self.dither[3][v] = m >> 4;
  }
}

uint8_t dithertable(int table, uint8_t value) { return self.dither[table & 3][value]; }

}  // namespace tandy
