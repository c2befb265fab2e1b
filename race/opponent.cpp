#include "race/opponent.h"

#include <algorithm>

namespace race::opponent {

namespace {

struct opponentstate {
  uint8_t speedtable[speedtablebytes] = {200};
};
opponentstate self;

}  // namespace

const uint8_t* speedtable() { return self.speedtable; }

void setspeedtable(const uint8_t* bytes) { std::copy_n(bytes, speedtablebytes, self.speedtable); }

}  // namespace race::opponent
