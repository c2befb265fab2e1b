// The CGA tests' fixture: the CGA build on a fresh machine, seen through the
// per-pixel model of four pixels of two bits a byte in two banks.
#pragma once

#include "drivers/cga/cga.h"
#include "tests/support/multipixelfixture.h"

namespace cgatest {

using namespace multipixeltest;

class Cga : public drawing {
 protected:
  Cga() : drawing(cga::select, 2) {}
};

// A solid colour: the 2-bit value over the byte, in both bytes of the word.
constexpr uint16_t solid(int colour) { return static_cast<uint16_t>(colour * 0x5555); }

}  // namespace cgatest
