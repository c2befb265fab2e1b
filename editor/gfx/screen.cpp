/*
 * Keeps the picture in memory and draws into it; the back end sees it when the screen is opened or
 * when the last of the nested locks is released. Drawing itself does not check for a lock.
 */
#include "editor/gfx/screen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editor/gfx/backend.h"

namespace quarvel::gfx {

namespace {

struct screenstate {
  std::vector<colour> pixels = std::vector<colour>(screenwidth * screenheight, 0xFF000000);
  int locks = 0;
};
screenstate state;

bool inside(int x, int y) { return x >= 0 && y >= 0 && x < screenwidth && y < screenheight; }

}  // namespace

void openscreen() {
  state = screenstate{};
  currentbackend().open();
  currentbackend().present(state.pixels);
}

void setcaption(const std::string& caption) { currentbackend().setcaption(caption); }

void lockscreen() { ++state.locks; }

void unlockscreen() {
  // With two locks held the first unlock only counts down to 1 and the second presents; an unlock
  // without a lock does nothing.
  if (state.locks > 0 && --state.locks == 0) currentbackend().present(state.pixels);
}

void setpixel(int x, int y, colour c) {
  if (inside(x, y)) state.pixels[static_cast<size_t>(y * screenwidth + x)] = c;
}

colour pixel(int x, int y) {
  return inside(x, y) ? state.pixels[static_cast<size_t>(y * screenwidth + x)] : 0;
}

// Bresenham's line: error decides after each pixel whether to step in x, in y or in both. From 0,0
// to 3,1 it sets 0,0, 1,0, 2,1 and 3,1.
void drawline(int x1, int y1, int x2, int y2, colour c) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int stepx = x1 < x2 ? 1 : -1, stepy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    setpixel(x1, y1, c);
    if (x1 == x2 && y1 == y2) return;
    int twice = 2 * error;
    if (twice >= dy) error += dy, x1 += stepx;
    if (twice <= dx) error += dx, y1 += stepy;
  }
}

void outlinebox(int x1, int y1, int x2, int y2, colour c) {
  drawline(x1, y1, x2, y1, c);
  drawline(x1, y2, x2, y2, c);
  drawline(x1, y1, x1, y2, c);
  drawline(x2, y1, x2, y2, c);
}

void fillbox(int x1, int y1, int x2, int y2, colour c) {
  // Sorting and clamping the corners lets the loops write without a test for each pixel; a box
  // wholly outside gives an empty range.
  int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), screenwidth - 1);
  int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), screenheight - 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) state.pixels[static_cast<size_t>(y * screenwidth + x)] = c;
}

std::span<const colour> screenpixels() { return state.pixels; }

}  // namespace quarvel::gfx
