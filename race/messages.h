// Over the 3D view: the race's short texts and turn arrows, and in the
// cockpit what a crash does to the windscreen, cracks spreading after an
// explosion or a band closing over the view as the car sinks. Each returns
// the screen rectangle it changed.
#pragma once

#include <cstdint>

#include "race/dirtyrects.h"

namespace race::messages {

using dirtyrects::screenrect;

// The game resource (texts, "crak" and "cinf"), the arrows "left" and
// "righ" of the race's sprite set and the LED font of the race clock.
void setresources(pc::farptr gameresource, pc::farptr leftarrow, pc::farptr rightarrow, pc::farptr ledfont);

screenrect drawmessages();
screenrect drawcracks(uint16_t ticks, int16_t top, int16_t height);
screenrect drawcrashband(uint16_t ticks, int16_t top, int16_t height);

// Step 9 of the race view: the followed car's crash effects in the cockpit,
// the race clock while the clock runs, then the messages.
void drawoverlays(const screenrect& view);

}  // namespace race::messages
