/*
 * Takes over the timer interrupt, sets its rate and keeps two counters from it. Each interrupt
 * goes through countslowtick, which passes one in slowtickreload on to the BIOS handler; then,
 * unless paused, it counts a fast tick and runs the routine list. Deadlines and waits are built on
 * counter reads made with interrupts off. inittimer must come first, and restoretimer puts the old
 * vector back.
 */
#include "engine/timer.h"

#include <array>

#include "engine/exitlist.h"
#include "platform/modulestate.h"

namespace engine::timer {

namespace {

constexpr uint16_t piccommand = 0x20;
constexpr uint16_t picmask = 0x21;
constexpr uint8_t endofinterrupt = 0x20;
constexpr uint8_t timerandkeyboardirqs = 0x03;
constexpr uint16_t pitchannel0 = 0x40;
constexpr uint16_t pitcontrol = 0x43;
constexpr uint8_t pitchannel2squarewave = 0xB6;
constexpr uint16_t speakerport = 0x61;
constexpr uint8_t speakergate = 0x03;
constexpr uint8_t timervector = 8;

struct timerstate {
  uint32_t fasttick = 0;
  uint32_t slowtick = 0;
  uint16_t countdown = 0;
  uint16_t reload = 0;
  bool chain = false;
  uint16_t paused = 0;
  bool listrunning = false;
  // The last slot always stays empty and ends the list.
  std::array<routine, timerslots + 1> list{};
  pc::farptr oldvector;
  uint32_t fastdeadline = 0;
  uint32_t slowdeadline = 0;
  uint32_t lastdelta = 0;
};
pc::modulestate<timerstate> self;

void sendendofinterrupt() { pc::outb(piccommand, endofinterrupt); }

void speakeroff() {
  pc::outb(speakerport, static_cast<uint8_t>(pc::inb(speakerport) & ~speakergate));
}

void maskirqs() {
  pc::outb(picmask, static_cast<uint8_t>(pc::inb(picmask) | timerandkeyboardirqs));
}
void unmaskirqs() {
  pc::outb(picmask, static_cast<uint8_t>(pc::inb(picmask) & ~timerandkeyboardirqs));
}

// Channel 0 takes the low byte first. A count of 0 stands for 65536, the BIOS rate of about 18.2 a
// second.
void setpitcount(uint16_t count) {
  pc::outb(pitchannel0, static_cast<uint8_t>(count));
  pc::outb(pitchannel0, static_cast<uint8_t>(count >> 8));
}

bool installed() { return pc::getvector(timervector) == pc::codeaddress(timerinterrupt); }

// A tick read is a safe point; the 32-bit value is read with interrupts off.
uint32_t readcounter(const uint32_t& counter) {
  pc::safepoint();
  pc::interruptguard guard;
  return counter;
}

// Deadlines compare unsigned: a deadline past the counter's wrap is reached
// only after the wrap.
bool reached(uint32_t counter, uint32_t deadline) { return counter >= deadline; }

// With a reload of 5, four interrupts are only acknowledged and the fifth counts a slow tick. Each
// path needs its one end of interrupt, or no further timer interrupt would come.
void countslowtick(pc::regs& r) {
  if (--self.countdown != 0) {
    sendendofinterrupt();
    return;
  }
  ++self.slowtick;
  self.countdown = self.reload;
  // The BIOS handler sends the end of interrupt itself.
  if (self.chain) {
    pc::callhandler(self.oldvector, r);
  } else {
    sendendofinterrupt();
  }
}

// Runs the list unless an earlier interrupt's pass over it is still running.
void runlist() {
  {
    // The timer interrupt is already acknowledged here, so the next one can break into a slow
    // routine. The test and the set must not be split, or two passes could start.
    pc::interruptguard guard;
    if (self.listrunning) return;
    self.listrunning = true;
  }
  for (routine r : self.list) {
    if (r == nullptr) break;
    r();
  }
  self.listrunning = false;
}

}  // namespace

void inittimer() {
  self.reload = slowtickreload;
  self.countdown = slowtickreload;
  self.chain = true;
  {
    pc::interruptguard guard;
    self.listrunning = false;
    self.list[0] = nullptr;
  }
  speakeroff();
  pc::outb(pitcontrol, pitchannel2squarewave);
  maskirqs();
  {
    pc::interruptguard guard;
    // On a second call the vector is already ours; saving it would make countslowtick chain into
    // timerinterrupt itself.
    if (!installed()) {
      self.oldvector = pc::getvector(timervector);
      pc::setvector(timervector, timerinterrupt);
    }
  }
  unmaskirqs();
  setpitcount(pitcount);
  exitlist::addexitroutine(restoretimer);
}

void restoretimer() {
  if (!installed()) return;
  maskirqs();
  {
    pc::interruptguard guard;
    pc::setvector(timervector, self.oldvector);
  }
  unmaskirqs();
  setpitcount(0);
  speakeroff();
}

void timerinterrupt(pc::regs& r) {
  pc::sti();
  countslowtick(r);
  if (self.paused != 0) {
    self.listrunning = false;
    return;
  }
  ++self.fasttick;
  runlist();
}

void addtimerroutine(routine r) {
  for (int slot = 0; slot < timerslots; ++slot) {
    if (self.list[slot] == nullptr) {
      // The new end is written before the slot is filled, so an interrupt in between still finds a
      // terminated list.
      self.list[slot + 1] = nullptr;
      self.list[slot] = r;
      return;
    }
  }
  exitlist::fatalerror("NO ROOM LEFT ON TIMER INTERRUPT ROUTINE LIST\r");
}

void removetimerroutine(routine r) {
  for (int slot = 0; slot < timerslots && self.list[slot] != nullptr; ++slot) {
    if (self.list[slot] != r) continue;
    // Only the first match goes and the rest close up: a, b, c without a becomes b, c. With
    // interrupts off, no pass can start on a half-moved list.
    pc::interruptguard guard;
    for (int next = slot; next < timerslots; ++next) self.list[next] = self.list[next + 1];
    self.list[timerslots] = nullptr;
    return;
  }
}

bool onprogramstack() { return pc::onprogramstack(); }

uint16_t timerpaused() { return self.paused; }
void settimerpaused(uint16_t paused) { self.paused = paused; }

uint32_t readticks() { return readcounter(self.fasttick); }
// Unsigned subtraction stays right across the counter's wrap: from FFFFFFF0h to 10h is 32 ticks.
uint32_t ticksince(uint32_t t) { return readticks() - t; }

// One stored reading serves all callers, so each call starts the interval that the next call
// measures, whoever makes it.
uint32_t tickdelta() {
  uint32_t now = readticks();
  uint32_t delta = now - self.lastdelta;
  self.lastdelta = now;
  return delta;
}

void resetticks() {
  pc::interruptguard guard;
  self.fasttick = 0;
}

void setdeadline(int32_t n) { self.fastdeadline = readticks() + static_cast<uint32_t>(n); }
bool deadlinepassed() { return reached(readticks(), self.fastdeadline); }
void waitdeadline() {
  while (!deadlinepassed()) pc::idle();
}
// Keeps its own end and leaves setdeadline's alone: called at tick 1000 with 20, it returns once
// 1020 is read. Fast ticks stand still while the timer is paused, so this wait makes no headway
// then; waitslowticks does.
void waitticks(int32_t n) {
  uint32_t end = readticks() + static_cast<uint32_t>(n);
  while (!reached(readticks(), end)) pc::idle();
}

uint32_t readslowticks() { return readcounter(self.slowtick); }
void setslowdeadline(int32_t n) {
  self.slowdeadline = readslowticks() + static_cast<uint32_t>(n);
}
bool slowdeadlinepassed() { return reached(readslowticks(), self.slowdeadline); }
void waitslowdeadline() {
  while (!slowdeadlinepassed()) pc::idle();
}
void waitslowticks(int32_t n) {
  uint32_t end = readslowticks() + static_cast<uint32_t>(n);
  while (!reached(readslowticks(), end)) pc::idle();
}

}  // namespace engine::timer
