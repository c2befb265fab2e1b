// In-memory pictures and their three ways onto the screen: opaque, skipping
// the mask colour, and blended by each pixel's alpha.
#pragma once

#include <vector>

#include "editor/gfx/screen.h"

namespace quarvel::gfx {

struct image {
  int width = 0, height = 0;
  std::vector<colour> pixels;  // row by row

  image() = default;
  // A new picture, every pixel the mask colour.
  image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, maskcolour) {}
  void set(int x, int y, colour c) { pixels[static_cast<size_t>(y) * width + x] = c; }
  colour at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class copymode { opaque, transparent, alpha };

// Copies the rectangle sx, sy, w, h of the picture to the screen at x, y;
// the parts outside the picture or the screen are left out.
void copyimage(const image& source, int sx, int sy, int w, int h, int x, int y, copymode mode);

// The blend of one pixel over another by the upper one's alpha; the result
// is opaque.
colour blend(colour over, colour under);

}  // namespace quarvel::gfx
