/*
 * Switches video modes through BIOS interrupt 0x10 and the Hercules ports, and reads window and
 * font records straight from emulated memory. savevideomode has to run before the first mode
 * change, since restorevideomode puts back what it recorded. herculesgraphics leaves a flag that
 * later steers restoretextmode to the Hercules or the colour path. Draw state, window release and
 * text measuring go through driver::current, so a driver must be selected first.
 */
#include "engine/display.h"

#include <cstddef>
#include <stdexcept>

#include "engine/exitlist.h"
#include "engine/memory.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace engine::display {

const driver::entries& driverentries() {
  if (driver::current == nullptr) throw std::logic_error("no display driver selected");
  return *driver::current;
}

namespace {

constexpr uint16_t statusport = 0x3DA;
constexpr uint8_t retrace = 0x08;
constexpr uint16_t herculesconfig = 0x3BF;
constexpr uint16_t herculesmode = 0x3B8;
constexpr uint16_t crtindex = 0x3B4;
constexpr uint16_t crtdata = 0x3B5;
constexpr uint8_t graphicsregisters[12] = {0x35, 0x28, 0x2C, 0x07, 0x79, 0x02, 0x64, 0x6E, 0x02, 0x02, 0x00, 0x00};
constexpr uint8_t textregisters[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

struct displaystate {
  uint8_t savedmode = 0;  // 0: nothing saved yet
  uint8_t savedequipment = 0;
  uint8_t hercules = 0;
};
pc::modulestate<displaystate> self;

const pc::farptr equipment(pc::biosdata, pc::bda::equipment);

void setdisplaybits(uint8_t bits) {
  // Only bits 4 and 5, the initial display type, change: 0x6D with bits 0b11 becomes 0x4D | 0x30 =
  // 0x7D.
  pc::poke8(equipment, static_cast<uint8_t>((pc::peek8(equipment) & ~0x30) | (bits << 4)));
}

void setmode(uint8_t mode) {
  pc::regs r;
  r.ah = 0x00;
  r.al = mode;
  pc::intr(0x10, r);
}

void borderzero() {
  pc::regs r;
  r.ah = 0x0B;
  r.bx = 0;
  pc::intr(0x10, r);
}

void clearscreenzero() {
  // A mode can be restored before a driver is selected; the clear is then skipped.
  if (driver::current != nullptr) driver::current->clearscreen(0);
}

void herculesregisters(const uint8_t* values) {
  for (uint8_t i = 0; i < 12; ++i) {
    pc::outb(crtindex, i);
    pc::outb(crtdata, values[i]);
  }
}

void clearherculesmemory() { pc::fill(pc::farptr(0xB800, 0), 0, 0x8000); }

uint8_t glyphwidth(uint16_t segment, uint8_t code, bool& hasglyph) {
  // The font holds one word per character code, the glyph's offset in the font segment; 0 marks a
  // character without a glyph, which adds no width.
  uint16_t glyph = pc::peek16(pc::farptr(segment, static_cast<uint16_t>(offsetof(driver::font, glyph) + 2 * code)));
  hasglyph = glyph != 0;
  if (!hasglyph) return 0;
  if (pc::peek8(pc::farptr(segment, offsetof(driver::font, proportional)))) return pc::peek8(pc::farptr(segment, glyph));
  return static_cast<uint8_t>(pc::peek16(pc::farptr(segment, offsetof(driver::font, advance))));
}

}  // namespace

void savevideomode() {
  if (self.savedmode != 0) return;
  pc::regs r;
  r.ah = 0x0F;
  pc::intr(0x10, r);
  self.savedmode = r.al;
  self.savedequipment = pc::peek8(equipment);
  exitlist::addexitroutine(restorevideomode);
}

void restorevideomode() {
  // The BIOS consults the equipment byte while setting a mode, so it goes back first; the second
  // write makes the saved value final whatever the mode set did to it.
  pc::poke8(equipment, self.savedequipment);
  setmode(self.savedmode);
  pc::poke8(equipment, self.savedequipment);
  if ((self.savedequipment & 0x30) == 0x30) clearscreenzero();
  borderzero();
}

void herculesgraphics() {
  self.hercules = 1;
  setdisplaybits(0b10);
  setmode(4);
  pc::outb(herculesconfig, 3);
  // Bit 3 of the mode port enables video: it stays off while registers and memory change, and 0x8A
  // turns it on.
  pc::outb(herculesmode, 2);
  herculesregisters(graphicsregisters);
  clearherculesmemory();
  pc::outb(herculesmode, 0x8A);
}

void restoretextmode() {
  if (!self.hercules) {
    colourtextmode();
    return;
  }
  setdisplaybits(0b11);
  pc::outb(herculesconfig, 3);
  pc::outb(herculesmode, 0x20);
  herculesregisters(textregisters);
  clearherculesmemory();
  pc::outb(herculesmode, 0x28);
  setmode(7);
}

void colourtextmode() {
  clearscreenzero();
  setdisplaybits(0b01);
  setmode(3);
  borderzero();
}

// The first loop sits out a retrace already under way, so a caller gets a whole one and not its
// remainder.
void waitretrace() {
  while (pc::inb(statusport) & retrace) pc::idle();
  while (!(pc::inb(statusport) & retrace)) pc::idle();
}

uint16_t retracebit() { return pc::inb(statusport) & retrace; }

void getdrawstate(drawstate* s) { *s = driver::current->currentwindow(); }
void setdrawstate(const drawstate* s) { driver::current->currentwindow() = *s; }

driver::farptr windowblock(driver::farptr window) {
  driver::window w;
  pc::read(window, &w, sizeof w);
  return pc::farptr(w.segment, w.displaystart);
}

void releasewindow(driver::farptr window) {
  driver::window w;
  pc::read(window, &w, sizeof w);
  uint16_t height = pc::peek16(pc::farptr(w.segment, w.displaystart) + 2);
  pc::farptr markword = driver::current->rowtablespace();
  uint16_t mark = pc::peek16(markword);
  // Row tables stack up, so the newest window's must end at the mark: one at offset 0x100 with
  // 0x40 row bytes needs a mark of 0x140, which then drops to 0x100.
  if (window.seg != markword.seg || static_cast<uint32_t>(window.off) + driver::windowrowbytes(height) != mark)
    exitlist::fatalerror("Window Released Out of Order\r\n");
  pc::poke16(markword, window.off);
  memory::freememory(pc::farptr(w.segment, 0));
}

uint16_t textwidth(const char* text) { return textwidthn(text, 0xFFFF); }

uint16_t textwidthn(const char* text, uint16_t n) {
  uint16_t segment = driver::current->fontsegment();
  uint16_t width = 0, counted = 0;
  // Characters without a glyph are passed over without using up n.
  for (; *text && counted < n; ++text) {
    bool hasglyph = false;
    width = static_cast<uint16_t>(width + glyphwidth(segment, static_cast<uint8_t>(*text), hasglyph));
    if (hasglyph) ++counted;
  }
  return width;
}

}  // namespace engine::display
