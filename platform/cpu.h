// The processor as the game sees it: registers for BIOS and DOS calls, the
// interrupt vector table in low memory, the interrupt flag, I/O ports, and the
// safe points at which pending hardware interrupts are delivered.
#pragma once

#include <cstdint>
#include <string>

#include "platform/memory.h"

namespace pc {

// The registers a software interrupt takes and returns.
struct regs {
  union {
    uint16_t ax = 0;
    struct { uint8_t al, ah; };
  };
  union {
    uint16_t bx = 0;
    struct { uint8_t bl, bh; };
  };
  union {
    uint16_t cx = 0;
    struct { uint8_t cl, ch; };
  };
  union {
    uint16_t dx = 0;
    struct { uint8_t dl, dh; };
  };
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;
  bool zero = false;
};

// An interrupt service routine or a far routine written in C++. Each gets a
// code address (segment:offset) when registered, so that vectors in the
// interrupt table can name it and "does vector n still point at my handler"
// is a plain comparison of far pointers.
using isr = void (*)(regs&);
farptr codeaddress(isr routine);     // registers on first use; stable afterwards
isr routineat(farptr address);       // nullptr when nothing lives there

farptr getvector(uint8_t n);
void setvector(uint8_t n, farptr handler);
inline void setvector(uint8_t n, isr handler) { setvector(n, codeaddress(handler)); }

// Software interrupt: calls whatever vector n points at. A safe point.
void intr(uint8_t n, regs& r);
// Calls a handler as an interrupt would (the chaining of an old vector).
void callhandler(farptr handler, regs& r);

// Interrupt flag (CLI/STI) and the saved-flags idiom.
void cli();
void sti();
bool interruptsenabled();
struct interruptguard {  // pushf; cli ... popf
  interruptguard();
  ~interruptguard();
  interruptguard(const interruptguard&) = delete;
  interruptguard& operator=(const interruptguard&) = delete;
 private:
  bool wasenabled;
};

// I/O ports. A port read is a safe point. A 16-bit output reaches an 8-bit
// device as the bus splits it: the low byte at the port, the high byte at the
// next one (an index register and its data register in one instruction).
uint8_t inb(uint16_t port);
void outb(uint16_t port, uint8_t value);
void outw(uint16_t port, uint16_t value);

// Deliver pending hardware interrupts (timer, keyboard) if the interrupt flag
// and the controller's mask allow. Every busy-wait must call idle() instead,
// which also lets time pass: in real time it sleeps until the next interrupt
// is due, in virtual time it advances the clock to it.
void safepoint();
void idle();

// Whether the running code is on the program's own stack; false while an
// emulated DOS or BIOS service runs interrupt handlers on its own stack.
bool onprogramstack();

// Program termination. The game never calls exit(): terminate() unwinds to
// the program entry, which returns the code to the host.
struct programexit {
  int code;
};
[[noreturn]] void terminate(int code);

}  // namespace pc
