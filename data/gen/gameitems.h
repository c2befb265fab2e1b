// The race's items of the game resource "game" besides the ground's planes
// and walls: its texts and the windscreen's cracks (data/src/game).
#pragma once

#include <vector>

#include "resources.h"

namespace datagen::gameitems {

std::vector<resources::item> raceitems(const context& c);

}  // namespace datagen::gameitems
