// What a race, a replay or the demo holds while it runs: the cars' shapes,
// data and engine sounds, the opponent's route, the LED font, the dashboard
// and the replay panel, the game resource with the track model, the race's
// sprites, the scenery, the track pieces and, in the one-page builds, the
// off-screen page. Loaded in one order and freed in the reverse one, so the
// memory manager stacks the blocks and finds them in its cache next time.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace race::raceresources {

// 0 when everything is loaded; 1 when memory is too small, and the caller
// frees what was loaded with freerace. A missing file keeps the player in
// the disk-error box until it can be read.
int16_t loadrace();
// Frees whatever loadrace loaded, also after a shortage part of the way.
void freerace();

// The in-race sprites: explosions and the messages' arrows.
void loadgamesprites();
void freegamesprites();

// What the simulation alone needs, in the order loadrace loads it: both
// cars' data with the opponent's route, then the game resource with the
// track model. The race harness and the data generator load replays so.
void loadcardata();
void opengameresource();
void closegameresource();

pc::farptr gameresource();
pc::farptr ledfont();
bool loaded();

}  // namespace race::raceresources
