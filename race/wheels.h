// A car's motion for one tick is carried by its four wheel points: each is
// moved, dropped, held on the surface under it, stopped by walls and sprung.
#pragma once

#include <cstdint>

#include "engine/fixmath.h"
#include "race/ground.h"
#include "race/simstate.h"

namespace race::wheels {

constexpr int16_t springlimit = 384;

// Moves one car for one tick on its four wheel points, then tests its body
// against the ground, the other car and the track's solid parts; computer 1
// for the opponent. Returns the new yaw.
int16_t updatecarmotion(carstate* car, const cardata* data, carstate* other, const cardata* otherdata,
                        uint8_t computer);

// The wheel's spring after contact at height h above the surface (h < 0:
// below it); returns the vertical correction for the wheel point.
int16_t updatewheelspring(carstate* car, int16_t h, int wheel);

// The rotation by (a, b, c): about z by a, then x by b, then y by c, for row
// vectors (a car's orientation is the rotation by (-roll, -pitch, -yaw)).
void rotation(int16_t a, int16_t b, int16_t c, engine::fixmath::matrix3& m);
void carrotation(const carstate& car, engine::fixmath::matrix3& m);
// Its inverse as the game builds it: about y by yaw, then x by pitch, then z
// by roll.
void inverserotation(int16_t roll, int16_t pitch, int16_t yaw, engine::fixmath::matrix3& m);

// A motion vector of the car (normally (0, 0, distance)) in world
// directions: turned by -extraturn about the vertical axis and by the car's
// orientation r, or with a plane carried along that plane.
engine::fixmath::vector3 transformtosurface(const engine::fixmath::vector3& v, const ground::planrecord* plane,
                                            int16_t extraturn, const carstate& car,
                                            const engine::fixmath::matrix3& r);

// A position coordinate held inside the grid: 60 to 29 x 1024 + 963 world
// units and 63/64.
int32_t holdinsidegrid(int32_t v);

// Yaw, pitch and roll from the wheel points (0 front left, 1 front right,
// 2 rear right, 3 rear left) relative to the car's position.
struct attitude {
  int16_t yaw, pitch, roll;
};
attitude attitudefromwheels(const engine::fixmath::vector3 p[4]);

}  // namespace race::wheels
