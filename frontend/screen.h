// What the front end's screens share: the 320 by 200 picture window each
// screen draws into before it reveals it, the colours they name, and the
// size and place of a picture of a shape file.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/keyboard.h"
#include "platform/memory.h"

namespace frontend::screen {

// A new 320 by 200 off-screen window, made the toolkit's picture window.
pc::farptr openpicturewindow();
// Released (windows go newest first); the picture window is forgotten.
void closepicturewindow(pc::farptr window);

// The build's value of logical colour 1..15, and of a screen element.
uint16_t logical(int colour);
uint16_t element(int index);

// A picture's header, and its width in pixels.
driver::shape header(pc::farptr shape);
int16_t pixelwidth(pc::farptr shape);

// A text of a resource, copied out (cut at 255 characters): a key of three
// characters is the language's text, one of four an item of that name.
std::string text(pc::farptr resource, const char* key);

}  // namespace frontend::screen
