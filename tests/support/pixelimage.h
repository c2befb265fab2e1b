// The pixels of a window as tests compare them: one value a pixel, row by
// row; a failing comparison prints the picture.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace testsupport {

struct image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  friend bool operator==(const image&, const image&) = default;
};

// A hex digit a pixel (its low nibble): enough to see what differs.
inline void PrintTo(const image& img, std::ostream* os) {
  *os << img.width << "x" << img.height;
  for (int y = 0; y < img.height; ++y) {
    *os << "\n  ";
    for (int x = 0; x < img.width; ++x) *os << "0123456789abcdef"[img.at(x, y) & 15];
  }
}

}  // namespace testsupport
