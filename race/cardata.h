// The two cars' constants, loaded from their "simd" items with a drag table
// each, and a car's state at the start of a race.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "race/simstate.h"

namespace race {

constexpr int playercar = 0;
constexpr int opponentcar = 1;
constexpr int carnamebytes = 32;

cardata& car(int which);  // playercar or opponentcar

// Where the two 64-word drag tables live (the trakdata block).
void setdragtables(pc::farptr player, pc::farptr opponent);

// Copies the car's "simd" item into car(which), builds its drag table and
// copies its name: the player's long name ("gnam"), the opponent's short
// name ("gsna"). A missing item is fatal.
void loadcarsim(pc::farptr carresource, int which);
const char* playercarname();
const char* opponentshortname();

// A car standing at (x, y, z) in position units, facing yaw, gear 1.
void initcar(carstate& c, const cardata& d, uint8_t automatic, int32_t x, int32_t y, int32_t z, int16_t yaw);

}  // namespace race
