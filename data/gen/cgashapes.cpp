#include "cgashapes.h"

#include <array>
#include <limits>

namespace datagen::cgashapes {
namespace {

// Palette 1 on black at normal intensity, in 6-bit levels: black, cyan,
// magenta, light grey.
constexpr std::array<std::array<int, 3>, 4> shown = {{{0, 0, 0}, {0, 42, 42}, {42, 0, 42}, {42, 42, 42}}};

// The cells tried: every choice of four colours with repeats, laid out so
// that equal colours stand diagonally (a checkerboard where there are two).
std::array<uint8_t, 4> cell(int a, int b, int c, int d) {
  if (a == b && c == d) return {static_cast<uint8_t>(a), static_cast<uint8_t>(c), static_cast<uint8_t>(c), static_cast<uint8_t>(a)};
  if (b == c) return {static_cast<uint8_t>(b), static_cast<uint8_t>(a), static_cast<uint8_t>(d), static_cast<uint8_t>(b)};
  return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
}

// The cell whose mix comes nearest; cells of far-apart colours pay for the
// grain they show, so that a colour the four have exactly stays solid.
uint8_t nearestcell(int r, int g, int b) {
  int best = std::numeric_limits<int>::max();
  uint8_t chosen = 0;
  for (int p = 0; p < 4; ++p)
    for (int q = p; q < 4; ++q)
      for (int s = q; s < 4; ++s)
        for (int t = s; t < 4; ++t) {
          std::array<uint8_t, 4> colours = cell(p, q, s, t);
          int cost = 0;
          for (int k = 0; k < 3; ++k) {
            int sum = 0, low = 63, high = 0;
            for (uint8_t c : colours) {
              sum += shown[c][k];
              low = std::min(low, shown[c][k]);
              high = std::max(high, shown[c][k]);
            }
            int target = k == 0 ? r : k == 1 ? g : b;
            cost += (sum - 4 * target) * (sum - 4 * target) + 2 * (high - low) * (high - low);
          }
          if (cost < best) {
            best = cost;
            chosen = static_cast<uint8_t>(colours[0] << 6 | colours[1] << 4 | colours[2] << 2 | colours[3]);
          }
        }
  return chosen;
}

uint16_t word(const bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}  // namespace

bytes colourmap(const bytes& rgb768) {
  bytes map(256);
  for (size_t i = 0; i < 256; ++i) map[i] = nearestcell(rgb768[3 * i], rgb768[3 * i + 1], rgb768[3 * i + 2]);
  map[255] = 0xFF;
  return map;
}

bytes convert(const bytes& item, const bytes& map) {
  size_t w = word(item, 0), h = word(item, 2), bytesperrow = w / 4;
  auto posy = static_cast<int16_t>(word(item, 10));
  bytes out(item.begin(), item.begin() + 12);
  setle16(out, 0, static_cast<uint16_t>(bytesperrow));
  out.insert(out.end(), 4, 0);
  for (size_t r = 0; r < h; ++r) {
    int odd = (r + static_cast<size_t>(posy)) & 1;
    for (size_t j = 0; j < bytesperrow; ++j) {
      uint8_t b = 0;
      for (size_t t = 0; t < 4; ++t) {
        int position = 2 * odd + static_cast<int>(t & 1);
        uint8_t colour = (map[item[16 + r * w + 4 * j + t]] >> (6 - 2 * position)) & 3;
        b |= static_cast<uint8_t>(colour << (6 - 2 * t));
      }
      out.push_back(b);
    }
  }
  return out;
}

}  // namespace datagen::cgashapes
