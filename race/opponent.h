// The computer opponent: its speed table and route, and the driver that
// follows the route.
#pragma once

#include <cstdint>

namespace race::opponent {

constexpr int speedtablebytes = 16;

// The first 16 bytes of the opponent's "sped" item: target speeds by a
// lane's speed class plus the piece's surface; byte 0 also sets the drive
// force (200 full force).
const uint8_t* speedtable();
void setspeedtable(const uint8_t* bytes);

}  // namespace race::opponent
