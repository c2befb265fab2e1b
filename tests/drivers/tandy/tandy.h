// The Tandy tests' fixture: the Tandy build on a fresh machine, seen through
// the per-pixel model of two pixels of four bits a byte in four banks.
#pragma once

#include "drivers/tandy/tandy.h"
#include "tests/support/multipixelfixture.h"

namespace tandytest {

using namespace multipixeltest;

class Tandy : public drawing {
 protected:
  Tandy() : drawing(tandy::select, 4) {}
};

// A colour word: the colour in all four nibbles.
constexpr uint16_t word(int colour) { return static_cast<uint16_t>(colour * 0x1111); }

}  // namespace tandytest
