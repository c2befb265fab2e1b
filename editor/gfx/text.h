// Text in the layer's own 8 x 16 font, drawn with a transparent background.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/gfx/screen.h"

namespace quarvel::gfx {

// Draws the characters left to right from x, y (the top of the cell).
void drawtext(int x, int y, std::string_view text, colour c);

// Sixteen rows of the character's glyph, bit 7 the leftmost pixel; blank
// for characters the font has no picture of.
const uint8_t* glyph(unsigned char character);

}  // namespace quarvel::gfx
