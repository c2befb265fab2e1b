// Controls into motion: gears, throttle and brake, engine and drive speed;
// the player's steering wheel; and the grip that decides how much of the
// steering the tyres carry.
#pragma once

#include <cstdint>

#include "race/simstate.h"

namespace race::drivetrain {

// Steer bits of an inputbyte shifted right by 2.
constexpr uint8_t steerright = 1;
constexpr uint8_t steerleft = 2;

constexpr int16_t steerlimit = 240;

// One tick of gears, throttle and brake, engine, drive and road speed. The
// control byte: 1 throttle, 2 brake (0 or 3 neither), 10h shift up and 20h
// shift down for a manual gearbox; computer 1 for the opponent.
void updatedrivetrain(uint8_t control, uint8_t computer, carstate* car, const cardata* data);
// The player's steering wheel under the steer bits (inputbyte >> 2 & 3).
void updatesteering(uint8_t steerbits);
// How much of the steering the tyres carry: sliding, spinning and the
// front wheels' steer offset. Returns the steer offset.
int16_t updategrip(carstate* car, const cardata* data, uint8_t player);

// The steering table's step s for a road speed (row roadspeed / 4096) at 20
// or 10 ticks a second; the row reads (0, +s, -s, 0) for no steer, right,
// left and both.
int16_t steeringstep(uint16_t rate, uint16_t roadspeed);
int16_t steertablestep(uint16_t rate, uint16_t roadspeed, uint8_t steerbits);

// One tick of the steering wheel: angle a under the steer bits, turning back
// four times as fast and centring itself when let go at speed.
int16_t steerangle(int16_t a, uint8_t steerbits, uint16_t roadspeed, uint16_t rate);

// The steer bit (04h right, 08h left, or 0) that moves angle s towards the
// analog target t without passing it.
uint8_t steerbittowards(int16_t s, int16_t t, uint16_t roadspeed, uint16_t rate);

// Drive speed plus force: never below 0, and a fast car is held at 62720.
uint16_t adddrivespeed(uint16_t drivespeed, int16_t force);

// The drive force through the car's mass: (25 F, divided unsigned as a
// 32-bit number by the mass divisor) >> 1, arithmetic on the low 16 bits.
int16_t forcebymass(int16_t force, uint16_t massdivisor);

// The opponent's force reduced by its speed table's first byte (200: none).
int16_t opponentforce(int16_t force, uint8_t speedbyte);

}  // namespace race::drivetrain
