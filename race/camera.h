// The simulation half of the race camera: the chase camera of each car,
// which trails it towards its next waypoint, and the TV camera nearest to it.
// Both are stepped once a tick and kept in the simstate, so a replay, a
// rewind and a snapshot show the same camera path.
#pragma once

#include <cstdint>

namespace race::camera {

constexpr int16_t chaseheight = 270;    // above the car
constexpr int16_t chasedistance = 450;  // trailing distance
constexpr int16_t farthestcamera = 10000;

// One tick of both cars' chase cameras and TV camera choice.
void updatecamera();

// One car's step: which 0 player, 1 opponent.
void updatechase(int which);
void updatetvcamera(int which);

}  // namespace race::camera
