// When a car crashes, sinks, finishes or stops and what follows: the race
// event of a car, the race statistics' event ticks, the explosion of a car or
// a knocked-down sign into debris, and the car-to-car collision.
#pragma once

#include <cstdint>

#include "race/simstate.h"

namespace race::collisions {

// Race events; only the first of each car counts.
constexpr uint8_t crash = 1, sink = 2, finish = 3, abandon = 4, crashstop = 5;

// car 0 player, 1 opponent.
void carevent(uint8_t type, uint8_t car);
// owner 0 or 1 a car, sign number + 2 a direction sign.
void startexplosion(uint8_t owner, int16_t heading, int16_t speed);
// Moves the flying debris; 1 while a piece still flies.
uint8_t updatedebris();
// A collision box (half width, height, half length, radius) placed at a
// point (world units) with its angles.
struct collisionbox {
  int16_t halfwidth, height, halflength, radius;
};
struct placedbox {
  int16_t x, y, z;
  int16_t roll, pitch, yaw;
};
constexpr collisionbox solidpointbox{1, 10, 1, 10};
constexpr collisionbox signbox{5, 40, 5, 10};
constexpr collisionbox gatepostbox{6, 121, 6, 9};
// 1 when a bottom corner of either box lies inside the other.
uint8_t carsoverlap(const collisionbox& a, const placedbox& pa, const collisionbox& b, const placedbox& pb);

// The checks at the end of a car's motion step, at its new place (position
// units) and angles: the roof against the ground, the other car, the track's
// solid points, the direction signs and the start gate. True when the step
// ends here: the car keeps its previous place and attitude.
bool bodychecks(carstate& car, const cardata& data, carstate& other, const cardata& otherdata, uint8_t computer,
                const int32_t position[3], int16_t yaw, int16_t pitch, int16_t roll);

// Pushes two touching cars apart; 1 when the collision is hard.
uint8_t collidecars(carstate* car, carstate* other);

// The race statistics as the latest race event left them, for the results.
const racestats& resultstats();

}  // namespace race::collisions
