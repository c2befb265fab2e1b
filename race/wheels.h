// A car's motion for one tick is carried by its four wheel points: each is
// moved, dropped, held on the surface under it, stopped by walls and sprung.
#pragma once

#include <cstdint>

#include "race/simstate.h"

namespace race::wheels {

constexpr int16_t springlimit = 384;

// The wheel's spring after contact at height h above the surface (h < 0:
// below it); returns the vertical correction for the wheel point.
int16_t updatewheelspring(carstate* car, int16_t h, int wheel);

}  // namespace race::wheels
