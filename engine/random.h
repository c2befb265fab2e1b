// The game's random generator: a six-byte additive generator whose whole
// state can be saved and put back, so a replay runs exactly as the race did.
// Beside it: the mixers that stir it from the machine's timing, the
// divide-error trap and a small drivetrain routine.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

namespace engine::random {

constexpr int statebytes = 6;

void setrandomstate(const uint8_t* bytes);  // six bytes in
void getrandomstate(uint8_t* bytes);        // six bytes out
uint16_t randombyte();                      // one step; 0 to 255
void randomizeseed();                       // stirs the state from the display timing
int16_t randomvalue();                      // 0 to 32767 (or -32768), not reproducible

// The divide-error trap: a faulting division yields quotient 0 and the
// program goes on (see engine/divide.h).
void installdividetrap();
void removedividetrap();
bool dividetrapinstalled();
void dividetrap(pc::regs& r);  // the interrupt 0 service routine

// With keep 0 the high word of the unsigned product a * b, else speed; never
// below minimum (unsigned).
uint16_t clampenginespeed(uint16_t speed, uint16_t a, uint16_t b, uint16_t keep, uint16_t minimum);

}  // namespace engine::random
