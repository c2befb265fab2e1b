/*
 * Draws stored pictures on the screen: copyimage clips the rectangle first, because image's at has
 * no bounds check, then writes each pixel by the chosen mode, calling blend for alpha.
 */
#include "editor/gfx/image.h"

#include <algorithm>

namespace quarvel::gfx {

colour blend(colour over, colour under) {
  uint32_t alpha = over >> 24;
  auto mix = [&](int shift) {
    uint32_t a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
    // The added 127 rounds to nearest: 101 over 0 at alpha 128 is 12928 / 255, and comes out as
    // 51, not 50.
    return ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
  };
  return 0xFF000000 | mix(16) | mix(8) | mix(0);
}

void copyimage(const image& source, int sx, int sy, int w, int h, int x, int y, copymode mode) {
  // Clip against the picture, then against the screen, moving both origins.
  int left = std::max({0, -sx, -x}), top = std::max({0, -sy, -y});
  int right = std::min({w, source.width - sx, screenwidth - x});
  int bottom = std::min({h, source.height - sy, screenheight - y});
  // A rectangle that misses the picture or the screen leaves bottom <= top or right <= left, so
  // nothing is drawn.
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      colour c = source.at(sx + column, sy + row);
      int px = x + column, py = y + row;
      switch (mode) {
        case copymode::opaque: setpixel(px, py, c); break;
        case copymode::transparent:
          if (c != maskcolour) setpixel(px, py, c);
          break;
        case copymode::alpha:
          if ((c >> 24) != 0) setpixel(px, py, blend(c, pixel(px, py)));
          break;
      }
    }
  }
}

}  // namespace quarvel::gfx
