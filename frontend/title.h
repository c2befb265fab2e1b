// The title sequence: the production and title pictures, the 3D intro and
// the credits, under the title song. Any key cuts it short; Esc during the
// two pictures asks whether to leave the game.
#pragma once

#include <cstdint>

#include "engine/keyboard.h"
#include "platform/memory.h"

namespace frontend::title {

using engine::keyboard::keycode;

// The key that ended the pictures (27 for Esc), 1 when a key ended the
// intro or the credits, 0 when everything ran to its end.
keycode titlesequence();
// The two pictures of "zrtitl", each dissolved in and shown 4 seconds.
keycode showtitlepictures(pc::farptr pictures);
// The credits of "cred" over the pictures of "zrcred": 1 when a key ended
// them, else 0.
int16_t showcredits(pc::farptr pictures);

}  // namespace frontend::title
