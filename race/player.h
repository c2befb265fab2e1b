// The player's part of a simulation tick: the car driven by the tick's
// inputbyte, and the course tracking that follows it along the track path:
// penalties for cut corners, the wrong way, the direction hint, laps and the
// finish.
#pragma once

#include <cstdint>

namespace race::player {

// Course states of the simstate.
constexpr uint8_t oncourse = 0, offpath = 1, wrongway = 2;
// Direction hints.
constexpr uint8_t nohint = 0, leftarrow = 1, rightarrow = 2, wrongwayhint = 3;

// trackprogress steps: the search passed the start entry; the car is on no
// path entry or outside the grid.
constexpr int16_t passedstart = -1, offtrack = -2;
constexpr int maxpending = 132;  // alternatives pending in one search

void updateplayercar(uint8_t input);

// 0 when the car is still on the element it was last found on (steps 0);
// else 1 with the entry found and the links from `entry` to it less one.
uint8_t trackprogress(int16_t& entry, int16_t& steps);

// The first waypoint of the race (route place, waypoint counter).
void firstwaypoint();

// Read by the race messages: ticks the penalty message still shows, and the
// last penalty in ticks.
uint8_t penaltytimer();
uint16_t lastpenalty();
void clearpenalty();

}  // namespace race::player
