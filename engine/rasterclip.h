// What the rasterizer's edge set-up and its polygon body share: the rows of
// the span tables, the 16.16 fixed point of the edges, and the window's clip
// rectangle in their terms.
#pragma once

#include <algorithm>
#include <cstdint>

#include "drivers/mcga/driver.h"

namespace engine::polygon {

constexpr int tablerows = 480;
constexpr int32_t one = 65536;
constexpr int32_t half = 32768;

// The clip rectangle in the rasterizer's terms: the last row and column inside.
struct cliprect {
  int32_t top, bottom, left, right;  // T, B, L, R (inclusive)
};

inline cliprect windowclip() {
  const driver::window& w = driver::current->currentwindow();
  // The span tables hold 480 rows; rows past them are never inside.
  return {w.cliptop, std::min<int32_t>(w.clipbottom, tablerows) - 1, w.clipleft, w.clipright - 1};
}

inline int32_t rnd(int64_t v) { return static_cast<int32_t>((v + half) >> 16); }

}  // namespace engine::polygon
