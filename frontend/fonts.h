// The game's second font: "fontn.fnt", the small font of the tables,
// descriptions and labels of the screens, next to the dialogs' default font.
#pragma once

#include "platform/memory.h"

namespace frontend::fonts {

// Loaded with retry on the first call (start-up makes that call) and kept.
pc::farptr smallfont();
// Makes it the current font; usedefaultfont of the toolkit goes back.
void usesmallfont();

}  // namespace frontend::fonts
