// The race camera. Its simulation half: the chase camera of each car, which
// trails it towards its next waypoint, and the TV camera nearest to it, both
// stepped once a tick and kept in the simstate, so a replay, a rewind and a
// snapshot show the same camera path. Its drawing half turns the chosen view
// into an eye point and the camera's angles for each frame.
#pragma once

#include <cstdint>

#include "engine/fixmath.h"

namespace race::camera {

constexpr int16_t chaseheight = 270;    // above the car
constexpr int16_t chasedistance = 450;  // trailing distance
constexpr int16_t farthestcamera = 10000;

// One tick of both cars' chase cameras and TV camera choice.
void updatecamera();

// One car's step: which 0 player, 1 opponent.
void updatechase(int which);
void updatetvcamera(int which);

// The orbit and TV settings, kept from race to race.
struct orbitsettings {
  int16_t distance = 210;  // 120..1500 in steps of 30
  int16_t yaw = 464;       // offset from the car's heading
  int16_t pitch = 80;      // -256 < pitch <= 240
  int16_t tvheight = 0;    // 0..900
};
orbitsettings& orbit();

// Where a view looks from and how it is turned.
struct eyeview {
  engine::fixmath::vector3 eye;  // world units
  int16_t roll, pitch, yaw;
};
// The view (0 cockpit, 1 chase, 2 orbit, 3 TV) of a car (0 player, 1
// opponent). A track without camera points shows its TV view from the
// chase camera.
eyeview viewof(uint8_t view, int which);

}  // namespace race::camera
