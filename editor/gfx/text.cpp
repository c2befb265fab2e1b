/*
 * Draws text glyph by glyph, setting a pixel for each set bit and leaving the background alone;
 * setpixel clips at the edges.
 */
#include "editor/gfx/text.h"

namespace quarvel::gfx {

void drawtext(int x, int y, std::string_view text, colour c) {
  for (char character : text) {
    const uint8_t* rows = glyph(static_cast<unsigned char>(character));
    for (int row = 0; row < cellheight; ++row)
      for (int bit = 0; bit < cellwidth; ++bit)
        if (rows[row] & (0x80 >> bit)) setpixel(x + bit, y + row, c);
    x += cellwidth;
  }
}

}  // namespace quarvel::gfx
