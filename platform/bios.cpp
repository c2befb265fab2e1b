// The BIOS of the machine: the vector table at boot, the data area, the timer
// tick handler the game chains to, and the system services of interrupt 15h.
#include "platform/machinestate.h"

namespace pc {
namespace {

constexpr uint32_t ticksperday = 0x1800B0;

void ignoreinterrupt(regs&) {}

void biostimer(regs&) {
  farptr ticks(biosdata, bda::ticks);
  uint32_t count = peek32(ticks) + 1;
  if (count >= ticksperday) {
    count = 0;
    poke8(farptr(biosdata, bda::midnight), 1);
  }
  poke32(ticks, count);
  regs user;
  intr(0x1C, user);
  outb(0x20, 0x20);
}

// Only the pointing-device reset is asked for; it reports success.
void biossystem(regs& r) {
  if (r.ax == 0xC201) {
    r.ah = 0;
    r.bh = 0;
    r.carry = false;
  } else {
    r.ah = 0x86;  // function not supported
    r.carry = true;
  }
}

}  // namespace

void biosmouse(regs& r);
void bioskeyboard(regs& r);
void bioskeyservice(regs& r);

void bootbios(machine& m) {
  for (int n = 0; n < 256; ++n) setvector(static_cast<uint8_t>(n), ignoreinterrupt);
  setvector(0x08, biostimer);
  setvector(0x09, bioskeyboard);
  setvector(0x15, biossystem);
  setvector(0x16, bioskeyservice);
  setvector(0x33, biosmouse);
  farptr data(biosdata, 0);
  poke16(data + bda::equipment, 0x1021);  // a floppy, 80x25 colour display, a game port
  poke16(data + bda::keyboardhead, bda::keyboardbuffer);
  poke16(data + bda::keyboardtail, bda::keyboardbuffer);
  poke16(data + bda::crtport, 0x3D4);
  m.timer.periodstart = m.host->now();
}

}  // namespace pc
