// One race, replay or demo from its loading to its end: the timer records
// the input in the background while the loop simulates every recorded tick,
// draws a frame (the 3D view, the dashboard, the replay panel) as often as
// the machine allows, and handles the keys; catching up on ticks before each
// frame keeps the race in real time however slow the drawing is.
#pragma once

#include <cstdint>

#include "engine/keyboard.h"

namespace race::raceloop {

using engine::keyboard::keycode;

// racemode (racetimer::flags().racemode): what the front end does after the
// race. Bit 1 marks a race that is not judged, bit 2 the replay view after
// a race, whose menu leads back to the results.
constexpr uint8_t replayfile = 0, liverace = 1, continuedrace = 3, replayview = 4;
constexpr uint8_t unjudged = 2, fromresults = 4;

// Runs the race the game setup, racemode, the demo flag and the recorded
// length describe. Afterwards the race statistics, the inputlog and
// racemode tell what happened.
void runrace();

// The keys of the waiting and driving states, and those the replay panel
// does not use itself: 1 when the key was used.
int16_t racekey(keycode key);

// Mouse steering keeps the mouse between x 15 and 305 and starts it in the
// middle; without it the mouse has the whole screen.
void setracemouse(uint8_t on);

// The waiting car's start: the race clock, the recording and the simulation
// begin at the line.
void startrace();

// The switches the player changes during the race.
struct switches {
  uint8_t dashboard = 0;
  uint8_t panel = 1;
};
switches& current();

}  // namespace race::raceloop
