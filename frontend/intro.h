// The title's 3D intro: a computer-driven car laps a little circuit round
// the game's logo under a field of stars; the camera rides in the car, then
// watches it from the logo, and at last climbs away to show the logo whole.
#pragma once

#include <cstdint>

namespace frontend::intro {

constexpr int starcount = 100;
struct star {
  int16_t x, y, z;
};
// Three random bytes a star: x and z within 16384 of the origin, y from
// 5000 down.
void makestars(star (&stars)[starcount]);

// 23 seconds of simulation ticks: 1 when a key ended it, else 0.
int16_t introanimation();

}  // namespace frontend::intro
