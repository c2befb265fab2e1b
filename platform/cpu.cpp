// The processor's side of the machine: the registry of C++ routines with code
// addresses, the vector table, the interrupt flag, port dispatch and the safe
// points at which pending hardware interrupts are delivered.
#include "platform/cpu.h"

#include <cstdio>
#include <vector>

#include "platform/machinestate.h"

namespace pc {
namespace {

// Routines live at made-up addresses in the ROM segment; the registry is
// shared by all machines because routines are the program's, not the PC's.
constexpr uint16_t codesegment = 0xF000;
constexpr uint16_t firstoffset = 0x1000;
constexpr uint16_t routinespacing = 4;

std::vector<isr>& registry() {
  static std::vector<isr> routines;
  return routines;
}

// The IRQ to deliver next: requested, unmasked, and of higher priority than
// every IRQ in service (IRQ 0 is the highest), as the controller decides.
int nextirq(const picstate& pic) {
  for (int irq = 0; irq < 8; ++irq) {
    uint8_t bit = static_cast<uint8_t>(1u << irq);
    if (pic.inservice & bit) return -1;
    if ((pic.request & bit) && !(pic.mask & bit)) return irq;
  }
  return -1;
}

// IRET restores the flags the interrupt pushed, even on an unwinding exit.
struct flagsrestore {
  explicit flagsrestore(machine& m) : m(m), saved(m.interruptflag) {}
  ~flagsrestore() { m.interruptflag = saved; }
  machine& m;
  bool saved;
};

}  // namespace

farptr codeaddress(isr routine) {
  auto& routines = registry();
  size_t index = 0;
  while (index < routines.size() && routines[index] != routine) ++index;
  if (index == routines.size()) {
    if (index >= (0x10000u - firstoffset) / routinespacing) throw memoryfault("too many routines");
    routines.push_back(routine);
  }
  return farptr(codesegment, static_cast<uint16_t>(firstoffset + index * routinespacing));
}

isr routineat(farptr address) {
  if (address.seg != codesegment || address.off < firstoffset) return nullptr;
  uint32_t delta = address.off - firstoffset;
  if (delta % routinespacing) return nullptr;
  auto& routines = registry();
  return delta / routinespacing < routines.size() ? routines[delta / routinespacing] : nullptr;
}

farptr getvector(uint8_t n) { return peekfar(farptr(0, static_cast<uint16_t>(n * 4))); }
void setvector(uint8_t n, farptr handler) { pokefar(farptr(0, static_cast<uint16_t>(n * 4)), handler); }

void callhandler(farptr handler, regs& r) {
  isr routine = routineat(handler);
  if (!routine) {
    char message[80];
    std::snprintf(message, sizeof message, "call to %04X:%04X, where no routine lives", handler.seg,
                  handler.off);
    throw memoryfault(message);
  }
  machine& m = current();
  flagsrestore restore(m);
  m.interruptflag = false;
  routine(r);
}

void intr(uint8_t n, regs& r) {
  safepoint();
  callhandler(getvector(n), r);
}

void cli() { current().interruptflag = false; }
void sti() { current().interruptflag = true; }
bool interruptsenabled() { return current().interruptflag; }

interruptguard::interruptguard() : wasenabled(interruptsenabled()) { cli(); }
interruptguard::~interruptguard() { current().interruptflag = wasenabled; }

uint8_t inb(uint16_t port) {
  safepoint();
  machine& m = current();
  switch (port) {
    case 0x20: case 0x21: return picin(m, port);
    case 0x40: case 0x41: case 0x42: case 0x43: return timerin(m, port);
    case 0x60: case 0x61: return keyboardin(m, port);
    case 0x201: return gameportin(m);
    case 0x330: case 0x331: return midiin(m, port);
    case 0x388: case 0x389: return fmin(m, port);
    default: return videoin(m, port);
  }
}

void outb(uint16_t port, uint8_t value) {
  machine& m = current();
  switch (port) {
    case 0x20: case 0x21: picout(m, port, value); break;
    case 0x40: case 0x41: case 0x42: case 0x43: timerout(m, port, value); break;
    case 0x61: timerout(m, port, value); break;
    case 0x201: gameportout(m); break;
    case 0x330: case 0x331: midiout(m, port, value); break;
    case 0x388: case 0x389: fmout(m, port, value); break;
    default: videoout(m, port, value); break;
  }
}

void outw(uint16_t port, uint16_t value) {
  outb(port, static_cast<uint8_t>(value));
  outb(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void safepoint() {
  machine& m = current();
  m.host->poll();
  timerupdate(m);
  keyboardupdate(m);
  audioupdate(m, false);
  while (m.interruptflag) {
    int irq = nextirq(m.pic);
    if (irq < 0) break;
    uint8_t bit = static_cast<uint8_t>(1u << irq);
    m.pic.request &= static_cast<uint8_t>(~bit);
    m.pic.inservice |= bit;
    regs r;
    callhandler(getvector(static_cast<uint8_t>(8 + irq)), r);
    timerupdate(m);
    keyboardupdate(m);
  }
}

void idle() {
  machine& m = current();
  m.host->waituntil(timernextdue(m));
  safepoint();
}

bool onprogramstack() { return current().foreignstack == 0; }

void terminate(int code) { throw programexit{code}; }

void raiseirq(machine& m, int irq) { m.pic.request |= static_cast<uint8_t>(1u << irq); }

void picout(machine& m, uint16_t port, uint8_t value) {
  if (port == 0x21) {
    m.pic.mask = value;
  } else if (value == 0x20) {  // non-specific EOI: ends the highest-priority IRQ in service
    for (int irq = 0; irq < 8; ++irq) {
      uint8_t bit = static_cast<uint8_t>(1u << irq);
      if (m.pic.inservice & bit) {
        m.pic.inservice &= static_cast<uint8_t>(~bit);
        break;
      }
    }
  }
}

uint8_t picin(machine& m, uint16_t port) { return port == 0x21 ? m.pic.mask : m.pic.request; }

}  // namespace pc
