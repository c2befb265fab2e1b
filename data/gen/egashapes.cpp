#include "egashapes.h"

#include <array>
#include <limits>

namespace datagen::egashapes {
namespace {

// The 16 colours as the 200-line monitor shows them, in 6-bit levels:
// red, green and blue bits and intensity, the dark yellow shown as brown.
std::array<int, 3> shown(int colour) {
  int i = (colour >> 3 & 1) * 21;
  std::array<int, 3> rgb = {(colour >> 2 & 1) * 42 + i, (colour >> 1 & 1) * 42 + i, (colour & 1) * 42 + i};
  if (colour == 6) rgb[1] = 21;
  return rgb;
}

// The pair whose mix comes nearest; pairs of far-apart colours pay for the
// grain they show, so that a colour the 16 have exactly stays solid.
uint8_t nearestpair(int r, int g, int b) {
  int best = std::numeric_limits<int>::max();
  uint8_t pair = 0;
  for (int x = 0; x < 16; ++x)
    for (int y = x; y < 16; ++y) {
      auto p = shown(x), q = shown(y);
      int dr = p[0] + q[0] - 2 * r, dg = p[1] + q[1] - 2 * g, db = p[2] + q[2] - 2 * b;
      int gr = p[0] - q[0], gg = p[1] - q[1], gb = p[2] - q[2];
      int cost = dr * dr + dg * dg + db * db + (gr * gr + gg * gg + gb * gb) / 2;
      if (cost < best) {
        best = cost;
        pair = static_cast<uint8_t>(x << 4 | y);
      }
    }
  return pair;
}

uint16_t word(const bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}  // namespace

bytes colourmap(const bytes& rgb768) {
  bytes map(256);
  for (size_t i = 0; i < 256; ++i) map[i] = nearestpair(rgb768[3 * i], rgb768[3 * i + 1], rgb768[3 * i + 2]);
  map[255] = 0xFF;
  return map;
}

bytes convert(const bytes& item, const bytes& map, bool bycolumns) {
  size_t w = word(item, 0), h = word(item, 2), bytesperrow = (w + 7) / 8;
  auto posy = static_cast<int16_t>(word(item, 10));
  bytes out(item.begin(), item.begin() + 12);
  setle16(out, 0, static_cast<uint16_t>(bytesperrow));
  out.insert(out.end(), {0x01, 0x02, static_cast<uint8_t>(bycolumns ? 0xF4 : 0x04), 0x08});
  bytes blocks(4 * bytesperrow * h, 0);
  for (size_t r = 0; r < h; ++r)
    for (size_t j = 0; j < w; ++j) {
      uint8_t pair = map[item[16 + r * w + j]];
      uint8_t colour = ((j + r + static_cast<size_t>(posy)) & 1) ? (pair & 15) : (pair >> 4);
      size_t at = bycolumns ? (j / 8) * h + r : r * bytesperrow + j / 8;
      for (size_t p = 0; p < 4; ++p)
        if (colour >> p & 1) blocks[p * bytesperrow * h + at] |= static_cast<uint8_t>(0x80 >> (j % 8));
    }
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

}  // namespace datagen::egashapes
