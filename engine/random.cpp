/*
 * Keeps two generators: a six-byte one whose state callers can save and restore, and a private
 * multiplicative one that they can't. randomizeseed steps both by a count measured on the display,
 * and randomvalue adds an output of each to the timer ticks. The remaining code points interrupt 0
 * at a routine that zeroes ax, keeping the old vector for removal, and picks an engine speed with
 * a lower bound.
 */
#include "engine/random.h"

#include <algorithm>
#include <cstring>

#include "engine/display.h"
#include "engine/exitlist.h"
#include "engine/timer.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace engine::random {
namespace {

constexpr uint8_t dividevector = 0;
constexpr int maxpolls = 12000;
constexpr int replacedpolls = 1024;
constexpr int stirsteps = 255;

struct generatorstate {
  uint8_t s[statebytes] = {};
  uint32_t runtimeseed = 1;  // the run time's generator, as after start
  pc::farptr saveddivide;
  bool trapinstalled = false;
};
pc::modulestate<generatorstate> self;

// The run time's pseudo-random function: 0 to 32767.
int16_t runtimerandom() {
  // Unsigned arithmetic wraps as intended. From the seed 1 the state becomes 0x015A4E36, whose
  // upper half gives 346.
  self.runtimeseed = self.runtimeseed * 0x015A4E35u + 1;
  return static_cast<int16_t>((self.runtimeseed >> 16) & 0x7FFF);
}

int countretracepolls() {
  const uint16_t first = display::retracebit();
  int polls = 0;
  while (polls < maxpolls && display::retracebit() == first) ++polls;
  return polls;
}

}  // namespace

void setrandomstate(const uint8_t* bytes) { std::memcpy(self.s, bytes, statebytes); }
void getrandomstate(uint8_t* bytes) { std::memcpy(bytes, self.s, statebytes); }

uint16_t randombyte() {
  uint8_t* s = self.s;
  // Going down from s4, each byte adds a neighbour that is already updated, except s5. Six ones
  // become 6, 5, 4, 3, 2, 1 before the increment.
  for (int i = 4; i >= 0; --i) s[i] = static_cast<uint8_t>(s[i] + s[i + 1]);
  // The six bytes as one 48-bit counter, s5 lowest.
  for (int i = 5; i >= 0 && ++s[i] == 0; --i) {
  }
  return s[0];
}

void randomizeseed() {
  int polls = countretracepolls();
  // Any byte serves; the BIOS tick count's low byte is at hand.
  if (polls == replacedpolls) polls = pc::peek8(pc::farptr(pc::biosdata, pc::bda::ticks));
  for (int i = 0; i < polls; ++i) {
    runtimerandom();
    randombyte();
  }
  for (int i = 0; i < stirsteps; ++i) {
    randombyte();
    runtimerandom();
  }
}

// This also advances the six-byte state, so a call shifts the sequence that randombyte gives
// afterwards. The sum is taken modulo 65536 and a negative reading is negated: 0x9000 becomes
// 0x7000.
int16_t randomvalue() {
  const uint16_t sum = static_cast<uint16_t>(runtimerandom() + randombyte() +
                                             static_cast<uint16_t>(timer::readticks()));
  const int16_t value = static_cast<int16_t>(sum);
  return value < 0 ? static_cast<int16_t>(-static_cast<uint16_t>(value)) : value;
}

void dividetrap(pc::regs& r) { r.ax = 0; }

void installdividetrap() {
  const pc::farptr trap = pc::codeaddress(dividetrap);
  const pc::farptr previous = pc::getvector(dividevector);
  // On a second install the vector is already the trap; saving it would lose the real handler.
  if (previous != trap) self.saveddivide = previous;
  self.trapinstalled = true;
  pc::setvector(dividevector, trap);
  exitlist::addexitroutine(removedividetrap);  // a fatal end puts it back too
}

void removedividetrap() {
  if (!self.trapinstalled) return;
  pc::setvector(dividevector, self.saveddivide);
  self.trapinstalled = false;
}

bool dividetrapinstalled() { return pc::getvector(dividevector) == pc::codeaddress(dividetrap); }

uint16_t clampenginespeed(uint16_t speed, uint16_t a, uint16_t b, uint16_t keep, uint16_t minimum) {
  // Widening a first keeps the product unsigned in 32 bits: 32768 * 3000 gives 1500.
  const uint16_t value = keep == 0 ? static_cast<uint16_t>((uint32_t{a} * b) >> 16) : speed;
  return std::max(value, minimum);
}

}  // namespace engine::random
