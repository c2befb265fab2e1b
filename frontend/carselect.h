// The car selection: every car whose files are in the game folder, one at a
// time, as a turning 3D model with its speed graph and description, and
// buttons for done, the next and the previous car, the gearbox and the paint.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/gamesetup.h"
#include "platform/memory.h"

namespace frontend::carselect {

constexpr size_t maxcars = 32;

// Chooses a car for the player (opponent 0) or for computer driver 1 to 6,
// whose portrait stays at the right: the car id, paint set and gearbox are
// read and written through the references. The opponent selection hands
// over its open "misc" resource. No car files: nothing changes.
void selectcar(char (&id)[gamesetup::carid], uint8_t& paintset, uint8_t& gearbox, int opponent,
               pc::farptr misc = {});

}  // namespace frontend::carselect
