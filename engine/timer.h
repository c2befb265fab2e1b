// The game's 100 Hz timer: the interrupt 8 routine with its list of up to five
// routines run on every interrupt, the fast tick (100 Hz) and the slow tick
// (every 5th interrupt, 20 Hz), and the waits and deadlines built on them.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

namespace engine::timer {

// A routine of the timer list: no arguments, nothing returned.
using routine = void (*)();

constexpr int timerslots = 5;
// PIT channel 0 count for 1 193 182 / 11 932 = about 100 interrupts a second.
constexpr uint16_t pitcount = 11932;
constexpr uint16_t slowtickreload = 5;

// Points interrupt 8 at timerinterrupt (keeping the vector it replaces unless
// it is ours already), sets the PIT to 100 Hz, empties the timer list and adds
// restoretimer to the exit list.
void inittimer();
// Puts back the saved vector and the BIOS rate, provided interrupt 8 still
// points at timerinterrupt.
void restoretimer();
// The interrupt 8 service routine.
void timerinterrupt(pc::regs& r);

// The sixth routine ends the program with a fatal error. Adding a routine
// twice makes it run twice.
void addtimerroutine(routine r);
// Removes the routine's first entry; a routine not listed is ignored.
void removetimerroutine(routine r);

// Whether the code runs on the program's own stack: the list routines use it
// to do nothing when the interrupt arrived inside another program's handler.
bool onprogramstack();

// While nonzero the fast tick stands still and the list does not run; the
// slow tick and the chaining of the BIOS handler go on.
uint16_t timerpaused();
void settimerpaused(uint16_t paused);

// Fast ticks.
uint32_t readticks();
uint32_t ticksince(uint32_t t);
// Ticks since the previous call (the first call counts from 0).
uint32_t tickdelta();
void resetticks();
void setdeadline(int32_t n);
void waitdeadline();
bool deadlinepassed();
void waitticks(int32_t n);

// Slow ticks.
uint32_t readslowticks();
void setslowdeadline(int32_t n);
void waitslowdeadline();
bool slowdeadlinepassed();
void waitslowticks(int32_t n);

}  // namespace engine::timer
